// System sounds: WAV and AIFF PCM decoded by us into 16-bit samples, broken or foreign files refused with
// a reason, and plays reaching GStreamer (a fakesink here) through SystemSound.
#include <gtest/gtest.h>

#include <glib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "DisplayTestLoop.h"
#include "platform/display/PcmSound.h"
#include "platform/display/SoundPlayer.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/SystemSound.h"
#include "support/TempHome.h"

namespace {

using platform::display::PcmSound;
using platform::display::SoundPlayer;

// Takes the lowest `bytes` bytes of the value, lowest first, and drops the rest: `le(0x1234, 2)`
// gives the bytes 34 12.
std::string le(std::uint32_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += char((value >> (8 * i)) & 0xff);
  return out;
}
// Same as `le` with the highest of the kept bytes first: `be(0x1234, 2)` gives 12 34.
std::string be(std::uint32_t value, int bytes) {
  std::string out;
  for (int i = bytes - 1; i >= 0; --i) out += char((value >> (8 * i)) & 0xff);
  return out;
}

// Builds a WAV whose header fields follow from the arguments without any check, so the refusal
// cases can ask for impossible formats. The plain layout puts the format fields at bytes 20 to 35,
// the data chunk's header at 36 and the samples at 44; the tests that cut a file short count on
// these offsets.
std::string wav(int format, int channels, int rate, int bits, const std::string& data, bool extensible = false) {
  std::string fmt = le(extensible ? 0xFFFE : format, 2) + le(channels, 2) + le(rate, 4) +
                    le(rate * channels * bits / 8, 4) + le(channels * bits / 8, 2) + le(bits, 2);
  // The format tag above is then only a marker, and the real format stands in the first two bytes
  // of the 16-byte sub-format. The 22 counts what follows it: 2 for the bits, 4 for the channel
  // mask, 16 for the sub-format.
  if (extensible) fmt += le(22, 2) + le(bits, 2) + le(0, 4) + le(format, 2) + std::string(14, '\x01');
  std::string body = "WAVE" + std::string("fmt ") + le(std::uint32_t(fmt.size()), 4) + fmt + "data" +
                     le(std::uint32_t(data.size()), 4) + data;
  return "RIFF" + le(std::uint32_t(body.size()), 4) + body;
}

// 44100 as an 80-bit extended number.
const std::string kRate44100 = std::string("\x40\x0E\xAC\x44\x00\x00\x00\x00\x00\x00", 10);

// Builds an AIFF, or an AIFC once a compression type is given, with the rate fixed at 44100. The
// frame count divides by the bytes per frame, so channels must not be 0 and a frame must fill at
// least one byte.
std::string aiff(int channels, int bits, const std::string& data, const std::string& compression = "") {
  std::string comm = be(channels, 2) + be(std::uint32_t(data.size() / (channels * bits / 8)), 4) + be(bits, 2) + kRate44100;
  if (!compression.empty()) comm += compression + "\x00\x00";
  // The sound chunk's length is 8 more than the data because two 4-byte fields, offset and block
  // size, come before the samples.
  std::string body = std::string(compression.empty() ? "AIFF" : "AIFC") + "COMM" + be(std::uint32_t(comm.size()), 4) + comm +
                     "SSND" + be(std::uint32_t(data.size() + 8), 4) + be(0, 4) + be(0, 4) + data;
  return "FORM" + be(std::uint32_t(body.size()), 4) + body;
}

TEST(PcmSoundTest, DecodesPcmOfEveryWidthAndByteOrderToSixteenBits) {
  struct Case {
    const char* name;
    std::string file;
    int channels, rate;
    std::vector<std::int16_t> samples;
  };
  // Wider samples keep their top 16 bits: 24-bit 00 34 12 becomes 0x1234. Eight-bit WAV is centred
  // on 0x80, so 80 FF 00 becomes 0, 32512, -32768, while 8-bit AIFF is already signed. Three bytes
  // of 16-bit mono give one sample and the odd byte is dropped. Strings holding zero bytes are
  // given their length, or they would end at the first zero.
  const std::vector<Case> cases = {
      {"wav 16-bit stereo", wav(1, 2, 22050, 16, le(0x1234, 2) + le(0xFFFE, 2)), 2, 22050, {0x1234, -2}},
      {"wav 8-bit unsigned", wav(1, 1, 8000, 8, std::string("\x80\xFF\x00", 3)), 1, 8000, {0, 127 << 8, -128 << 8}},
      {"wav 24-bit", wav(1, 1, 48000, 24, std::string("\x00\x34\x12", 3)), 1, 48000, {0x1234}},
      {"wav extensible 32-bit", wav(1, 1, 44100, 32, std::string("\x00\x00\xCD\xAB", 4), true), 1, 44100, {std::int16_t(0xABCD)}},
      {"wav odd trailing byte", wav(1, 1, 8000, 16, std::string("\x01\x00\x02", 3)), 1, 8000, {1}},
      {"aiff 16-bit", aiff(1, 16, std::string("\x12\x34\xFF\xFE", 4)), 1, 44100, {0x1234, -2}},
      {"aiff 8-bit signed", aiff(1, 8, std::string("\x7F\x80", 2)), 1, 44100, {127 << 8, -128 << 8}},
      {"aifc little endian", aiff(1, 16, std::string("\x34\x12", 2), "sowt"), 1, 44100, {0x1234}},
      {"aifc none", aiff(2, 16, std::string("\x00\x01\x00\x02", 4), "NONE"), 2, 44100, {1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PcmSound sound;
    std::string error;
    ASSERT_TRUE(PcmSound::decode(c.file, &sound, &error)) << error;
    EXPECT_EQ(sound.channels, c.channels);
    EXPECT_EQ(sound.sampleRate, c.rate);
    EXPECT_EQ(sound.samples, c.samples);
  }
}

TEST(PcmSoundTest, TheBundlesNoticeSoundDecodes) {
  for (const char* name : {"birdsound.wav"}) {
    SCOPED_TRACE(name);
    std::string path = platform::foundation::Paths::resourcePath(name);
    // An empty path means the resource was not found, which is told apart here from a file that
    // fails to decode.
    ASSERT_FALSE(path.empty());
    PcmSound sound;
    std::string error;
    ASSERT_TRUE(PcmSound::decodeFile(path, &sound, &error)) << error;
    EXPECT_GT(sound.frames(), 1000u);
  }
}

TEST(PcmSoundTest, ForeignBrokenAndAbsurdFilesAreRefusedWithAReason) {
  std::string good = wav(1, 1, 8000, 16, le(1, 2));
  // Leaves 4 of the 16 format bytes that the chunk's header still announces.
  std::string truncatedFormat = good.substr(0, 24);
  // Ends exactly where the format chunk does, before the data chunk's header.
  std::string noData = wav(1, 1, 8000, 16, "").substr(0, 36);
  // In the last case the length runs far past the end of the file, and added to the chunk's start
  // in 32 bits it would wrap: 20 + 0xFFFFFFF0 comes to 4.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"empty", ""},
      {"text", "just some text that is not a sound"},
      {"compressed wav", wav(0x11, 1, 8000, 4, std::string(16, '\0'))},
      {"float wav", wav(3, 1, 8000, 32, std::string(16, '\0'))},
      {"no channels", wav(1, 0, 8000, 16, le(1, 2))},
      {"a thousand channels", wav(1, 1000, 8000, 16, le(1, 2))},
      {"rate zero", wav(1, 1, 0, 16, le(1, 2))},
      {"12-bit samples", wav(1, 1, 8000, 12, le(1, 2))},
      {"truncated format chunk", truncatedFormat},
      {"no data chunk", noData},
      {"compressed aifc", aiff(1, 16, le(1, 2), "ima4")},
      {"aiff without common chunk", std::string("FORM") + be(4, 4) + "AIFF"},
      {"huge chunk length", std::string("RIFF") + le(100, 4) + "WAVEfmt " + le(0xFFFFFFF0u, 4) + std::string(16, '\0')},
  };
  for (const auto& [name, file] : cases) {
    SCOPED_TRACE(name);
    PcmSound sound;
    // Fresh for each case, so a reason left by an earlier refusal cannot satisfy the check below.
    std::string error;
    EXPECT_FALSE(PcmSound::decode(file, &sound, &error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(PcmSoundTest, FilesBeyondTheLimitAreNotRead) {
  veltrin::testing::TempHome home;
  std::string path = home.path() + "/big.wav";
  {
    // The inner block closes the stream, so the bytes are on disk before the file is resized.
    std::ofstream file(path, std::ios::binary);
    file << wav(1, 1, 8000, 16, le(1, 2));
  }
  // Grows a well-formed WAV to one byte over the limit. Its header stays valid, so the size is
  // what must cause the refusal, and the exact message confirms it.
  std::filesystem::resize_file(path, PcmSound::kMaxFileBytes + 1);
  PcmSound sound;
  std::string error;
  EXPECT_FALSE(PcmSound::decodeFile(path, &sound, &error));
  EXPECT_EQ(error, "file too large");
  EXPECT_FALSE(PcmSound::decodeFile(home.path() + "/missing.wav", &sound, &error));
}

TEST(SoundPlayerTest, SystemSoundsPlayThroughGStreamerAndBrokenOnesPlayNothing) {
  veltrin::testing::TempHome home;
  ASSERT_TRUE(SoundPlayer::install());
  SoundPlayer::setSink("fakesink");
  std::vector<std::pair<std::string, bool>> finished;
  // The handler holds `finished` by reference, so it has to be replaced before this test returns.
  SoundPlayer::setFinishedHandler([&](const std::string& path, bool played) { finished.push_back({path, played}); });

  std::string bird = platform::foundation::Paths::resourcePath("birdsound.wav");
  std::string broken = home.path() + "/broken.wav";
  {
    std::ofstream file(broken, std::ios::binary);
    // Cut inside the format chunk, with 10 of its 16 bytes left.
    file << wav(1, 1, 8000, 16, le(1, 2)).substr(0, 30);
  }
  platform::ui::SystemSound::SoundID good = 0, bad = 0;
  ASSERT_EQ(platform::ui::SystemSound::createSystemSoundID(bird, good), platform::ui::SystemSound::kNoError);
  // Creating an ID succeeds for the broken file too; that it cannot be decoded shows only when it
  // is played.
  ASSERT_EQ(platform::ui::SystemSound::createSystemSoundID(broken, bad), platform::ui::SystemSound::kNoError);
  // The broken sound goes first, so the count of 1 below shows both that it never started and that
  // it did not keep the good one from starting.
  platform::ui::SystemSound::playSystemSound(bad);
  platform::ui::SystemSound::playSystemSound(good);
  EXPECT_EQ(SoundPlayer::playingCount(), 1);

  veltrin::testing::pumpUntil([&] { return !finished.empty(); });
  // Exactly one entry: the broken sound reports no finish at all, not one with `played` false. It
  // must stop the test on failure, as `finished[0]` is read next.
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0].first, bird);
  EXPECT_TRUE(finished[0].second);
  EXPECT_EQ(SoundPlayer::playingCount(), 0);
  // Both requests are recorded, including the one that played nothing. The count needs a list that
  // was empty at the start, which is why the test clears it when done.
  EXPECT_EQ(platform::ui::SystemSound::playedSounds().size(), 2u);

  SoundPlayer::uninstall();
  // Drops the reference to the local `finished`; the player's settings are static and outlast this
  // test.
  SoundPlayer::setFinishedHandler({});
  platform::ui::SystemSound::disposeSystemSoundID(good);
  platform::ui::SystemSound::disposeSystemSoundID(bad);
  platform::ui::SystemSound::clearPlayedSounds();
}

}  // namespace
