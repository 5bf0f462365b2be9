#pragma once
// A short sound decoded by us from a WAV (RIFF, PCM or its extensible form) or AIFF/AIFC (uncompressed,
// big or little endian) file, as interleaved signed 16-bit samples for the player. Anything else —
// compressed formats, odd sizes, truncated chunks, absurd rates or channel counts — is refused with a
// reason instead of being handed to a decoder.
#include <cstdint>
#include <string>
#include <vector>

namespace platform::display {

struct PcmSound {
  int channels = 0;
  int sampleRate = 0;
  std::vector<std::int16_t> samples;  // interleaved, channels × frames

  // System sounds are short: files beyond this are refused before they are read.
  static constexpr std::size_t kMaxFileBytes = 16 * 1024 * 1024;

  static bool decode(const std::string& bytes, PcmSound* sound, std::string* error);
  static bool decodeFile(const std::string& path, PcmSound* sound, std::string* error);
  std::size_t frames() const { return channels > 0 ? samples.size() / std::size_t(channels) : 0; }
};

}  // namespace platform::display
