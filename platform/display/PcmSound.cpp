/*
 * Turns the bytes of a WAV or AIFF/AIFC file into 16-bit samples. decodeFile reads the file and
 * passes it to decode, which picks the reader by the letters in the header. Both readers walk the
 * chunks with forEachChunk, note the format and where the sound lies, and call finish only after
 * the walk, so the chunks may come in either order. finish must accept the channel count before
 * convert divides by the frame size.
 */
#include "platform/display/PcmSound.h"

#include <cmath>
#include <cstring>
#include <fstream>

namespace platform::display {

namespace {

constexpr int kMaxChannels = 8;
// Rates in samples a second; finish accepts both ends of the range.
constexpr int kMinRate = 1000, kMaxRate = 384000;

// These readers check no bounds: the caller makes sure the bytes are there. The highest byte is
// made unsigned before its shift, since 0x80 or more shifted by 24 does not fit an int. Little
// endian, 10 27 00 00 reads as 10000.
std::uint32_t le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }
std::uint16_t le16(const unsigned char* p) { return std::uint16_t(p[0] | p[1] << 8); }
std::uint32_t be32(const unsigned char* p) { return std::uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }
std::uint16_t be16(const unsigned char* p) { return std::uint16_t(p[0] << 8 | p[1]); }

// Returns false so that a caller can refuse and give the reason in one statement. A null `error`
// drops the reason.
bool fail(std::string* error, const char* reason) {
  if (error) *error = reason;
  return false;
}

// Converts `count` samples of `bits` each (8 unsigned in WAV, signed otherwise) to 16-bit.
bool convert(const unsigned char* data, std::size_t bytes, int bits, bool bigEndian, bool unsigned8, PcmSound* sound,
             std::string* error) {
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return fail(error, "unsupported sample size");
  std::size_t width = std::size_t(bits / 8);
  std::size_t frameBytes = width * std::size_t(sound->channels);
  // The division drops an incomplete frame at the end: 10 bytes of 16-bit stereo make 2 frames of
  // 4 bytes, and the last 2 bytes are left out.
  std::size_t frames = bytes / frameBytes;
  sound->samples.resize(frames * std::size_t(sound->channels));
  for (std::size_t i = 0; i < sound->samples.size(); ++i) {
    const unsigned char* p = data + i * width;
    std::int32_t value = 0;
    if (bits == 8) {
      // Unsigned samples have their silence at 128: 128 becomes 0, 255 becomes 32512 and 0 becomes
      // -32768.
      value = unsigned8 ? (int(p[0]) - 128) << 8 : int(std::int8_t(p[0])) << 8;
    } else {
      // The top two bytes carry the 16 bits we keep.
      const unsigned char* top = bigEndian ? p : p + width - 2;
      // Lower bytes are cut off, not rounded. The 24-bit little-endian bytes 56 34 12 are read
      // from the second one on and give 0x1234.
      value = bigEndian ? std::int16_t(be16(top)) : std::int16_t(le16(top));
    }
    sound->samples[i] = std::int16_t(value);
  }
  return true;
}

// Checks the format the header gave and converts the samples found.
bool finish(int channels, double rate, const unsigned char* data, std::size_t dataBytes, int bits, bool bigEndian,
            bool unsigned8, PcmSound* sound, std::string* error) {
  // Null means that no sound chunk was met. A chunk that is there but empty passes and gives a
  // sound with no samples.
  if (!data) return fail(error, "no sound data");
  if (channels < 1 || channels > kMaxChannels) return fail(error, "unsupported channel count");
  // This also refuses the 0 that `extended` returns for an exponent out of its range, and negative
  // rates.
  if (!(rate >= kMinRate && rate <= kMaxRate)) return fail(error, "unsupported sample rate");
  // convert reads the channel count from `sound`, so it is set first. When convert then refuses
  // the sample size, channels and rate stay set without samples: the result to go by is the
  // returned bool.
  sound->channels = channels;
  sound->sampleRate = int(std::lround(rate));
  return convert(data, dataBytes, bits, bigEndian, unsigned8, sound, error);
}

// Visits the chunks after the 12-byte file header: their four-letter id, the length they declare, their
// body and the bytes that are really left. A chunk that claims more than is left is the last one visited.
// Stops early when `visit` returns false.
template <typename Visit>
bool forEachChunk(const unsigned char* d, std::size_t size, bool bigEndian, Visit visit) {
  for (std::size_t at = 12; at + 8 <= size;) {
    std::uint32_t length = bigEndian ? be32(d + at + 4) : le32(d + at + 4);
    std::size_t available = size - at - 8;
    if (!visit(d + at, length, d + at + 8, available)) return false;
    // Ending here still returns true; whether a cut-off chunk is acceptable is for `visit` to
    // decide.
    if (length > available) break;
    // Chunks start at even offsets, and the padding byte is not counted in the length. A chunk at
    // 12 with length 5 is followed by one at 12 + 8 + 5 + 1 = 26.
    at += 8 + std::size_t(length) + (length & 1);
  }
  return true;
}

bool decodeWav(const unsigned char* d, std::size_t size, PcmSound* sound, std::string* error) {
  int format = -1, bits = 0, channels = 0;
  std::uint32_t rate = 0;
  const unsigned char* data = nullptr;
  std::size_t dataBytes = 0;
  bool read = forEachChunk(d, size, false, [&](const unsigned char* id, std::uint32_t length,
                                               const unsigned char* body, std::size_t available) {
    if (!std::memcmp(id, "fmt ", 4)) {
      // The fields read below end at byte 16, so both the declared length and the bytes really
      // left must cover them before the first read.
      if (length < 16 || length > available) return fail(error, "truncated format chunk");
      format = le16(body);
      channels = le16(body + 2);
      rate = le32(body + 4);
      bits = le16(body + 14);
      if (format == 0xFFFE) {
        // Extensible: the sub-format's first two bytes give the real format.
        if (length < 40) return fail(error, "truncated format chunk");
        format = le16(body + 24);
      }
    } else if (!std::memcmp(id, "data", 4)) {
      // Only the place is noted; it points into the caller's bytes, which must outlive the
      // conversion. A later data chunk replaces an earlier one.
      data = body;
      dataBytes = std::min<std::size_t>(length, available);  // a short last chunk plays what is there
    }
    return true;
  });
  // The visitor has already set the reason; going on could overwrite it with a less exact one.
  if (!read) return false;
  if (format < 0) return fail(error, "no format chunk");
  if (format != 1) return fail(error, "not PCM");
  return finish(channels, rate, data, dataBytes, bits, false, true, sound, error);
}

// The sample rate as AIFF writes it: an 80-bit IEEE extended number.
double extended(const unsigned char* p) {
  // The bias of 16383 is taken off the 15-bit exponent. For 44100 the bytes begin 40 0E AC 44: the
  // exponent is 16398 - 16383 = 15, and the mantissa, 0xAC44 shifted up by 48 bits, is scaled by 2
  // to the power 15 - 63 = -48, which gives 44100.
  int exponent = ((p[0] & 0x7f) << 8 | p[1]) - 16383;
  std::uint64_t mantissa = 0;
  for (int i = 0; i < 8; ++i) mantissa = mantissa << 8 | p[2 + i];
  if (exponent < -64 || exponent > 64) return 0;
  double value = std::ldexp(double(mantissa), exponent - 63);
  return (p[0] & 0x80) ? -value : value;
}

// `compressedForm` marks AIFC, whose common chunk goes on with a four-letter compression type at
// byte 18.
bool decodeAiff(const unsigned char* d, std::size_t size, bool compressedForm, PcmSound* sound, std::string* error) {
  bool haveCommon = false, littleEndian = false;
  int channels = 0, bits = 0;
  double rate = 0;
  const unsigned char* data = nullptr;
  std::size_t dataBytes = 0;
  bool read = forEachChunk(d, size, true, [&](const unsigned char* id, std::uint32_t length,
                                              const unsigned char* body, std::size_t available) {
    if (!std::memcmp(id, "COMM", 4)) {
      if (length < 18 || length > available) return fail(error, "truncated common chunk");
      channels = be16(body);
      bits = be16(body + 6);
      rate = extended(body + 8);
      if (compressedForm) {
        if (length < 22) return fail(error, "truncated common chunk");
        // "sowt" is plain PCM in little-endian order; "NONE" and "twos" keep the big-endian
        // default. Any other type is refused.
        if (!std::memcmp(body + 18, "sowt", 4)) littleEndian = true;
        else if (std::memcmp(body + 18, "NONE", 4) && std::memcmp(body + 18, "twos", 4)) return fail(error, "compressed AIFF");
      }
      haveCommon = true;
    } else if (!std::memcmp(id, "SSND", 4)) {
      if (length < 8 || available < 8) return fail(error, "truncated sound chunk");
      std::uint32_t offset = be32(body);
      // Eight bytes, the offset and a block size, come before the sound. With 108 bytes present
      // and an offset of 4, `bytes` is 100, the sound starts 12 into the body and 96 bytes remain.
      // The offset is checked first because the unsigned subtraction would otherwise wrap.
      std::size_t bytes = std::min<std::size_t>(length, available) - 8;
      if (offset > bytes) return fail(error, "truncated sound chunk");
      data = body + 8 + offset;
      dataBytes = bytes - offset;
    }
    return true;
  });
  if (!read) return false;
  if (!haveCommon) return fail(error, "no common chunk");
  return finish(channels, rate, data, dataBytes, bits, !littleEndian, false, sound, error);
}

}  // namespace

bool PcmSound::decode(const std::string& bytes, PcmSound* sound, std::string* error) {
  *sound = PcmSound();
  const auto* d = reinterpret_cast<const unsigned char*>(bytes.data());
  // The two tags compared below end at byte 12.
  if (bytes.size() < 12) return fail(error, "not a sound file");
  if (!std::memcmp(d, "RIFF", 4) && !std::memcmp(d + 8, "WAVE", 4)) return decodeWav(d, bytes.size(), sound, error);
  if (!std::memcmp(d, "FORM", 4) && !std::memcmp(d + 8, "AIFF", 4)) return decodeAiff(d, bytes.size(), false, sound, error);
  if (!std::memcmp(d, "FORM", 4) && !std::memcmp(d + 8, "AIFC", 4)) return decodeAiff(d, bytes.size(), true, sound, error);
  return fail(error, "not a WAV or AIFF file");
}

bool PcmSound::decodeFile(const std::string& path, PcmSound* sound, std::string* error) {
  // Opened at its end, so that tellg gives the size before anything is read.
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) return fail(error, "cannot read the file");
  std::streamoff size = file.tellg();
  if (size < 0 || std::size_t(size) > kMaxFileBytes) return fail(error, "file too large");
  std::string bytes(std::size_t(size), '\0');
  file.seekg(0);
  // Fails too when the file has become shorter since it was measured.
  if (!file.read(bytes.data(), size)) return fail(error, "cannot read the file");
  return decode(bytes, sound, error);
}

}  // namespace platform::display
