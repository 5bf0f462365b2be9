#pragma once
// The new-item sound: a short bird-like chirp as a mono 16-bit PCM WAV at 44,100 Hz, under half a
// second, made from fixed numbers so every build writes the same bytes.
#include <cstdint>
#include <vector>

namespace veltrin::tools {

class ChirpSound {
 public:
  static constexpr int kSampleRate = 44100;
  static std::vector<std::int16_t> samples();
  static std::vector<std::uint8_t> wav();
};

}  // namespace veltrin::tools
