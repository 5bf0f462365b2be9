/*
 * Mixes a few rising sine sweeps into 16-bit samples, then wraps those samples in a 44-byte WAV
 * header. The header's sizes are worked out from the sample count, so the sweeps and the total
 * length can change without touching it. Multi-byte numbers go out low byte first, as WAV
 * requires, whatever the host's own byte order.
 */
#include "ChirpSound.h"

#include <algorithm>
#include <cmath>

namespace veltrin::tools {

namespace {

struct Sweep {
  double start;  // seconds
  double length;
  double fromHz;
  double toHz;
  double level;
};

// Three rising notes, the last longer and higher: 0.33 s in all.
constexpr Sweep kSweeps[] = {
    {0.000, 0.055, 2600, 4300, 0.55},
    {0.080, 0.055, 2800, 4600, 0.6},
    {0.160, 0.170, 3000, 5200, 0.7},
};
// Fixes the buffer size: 0.33 * 44100 gives 14553 samples. The last sweep ends just there (0.160 +
// 0.170); one that ran longer would be cut off.
constexpr double kLength = 0.33;

void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xff));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put16(out, static_cast<std::uint16_t>(v & 0xffff));
  put16(out, static_cast<std::uint16_t>(v >> 16));
}

}  // namespace

std::vector<std::int16_t> ChirpSound::samples() {
  const int count = static_cast<int>(kLength * kSampleRate);
  std::vector<double> mix(count, 0.0);
  for (const auto& sweep : kSweeps) {
    const int first = static_cast<int>(sweep.start * kSampleRate);
    const int length = static_cast<int>(sweep.length * kSampleRate);
    double phase = 0;
    for (int i = 0; i < length && first + i < count; ++i) {
      const double t = static_cast<double>(i) / length;
      // An exponential glide with a warble, faded in and out so no click is heard.
      const double hz = sweep.fromHz * std::pow(sweep.toHz / sweep.fromHz, t) * (1 + 0.03 * std::sin(2 * M_PI * 38 * t));
      // The pitch changes with each sample, so the phase is summed step by step; multiplying the
      // current pitch by the elapsed time would bend the glide.
      phase += 2 * M_PI * hz / kSampleRate;
      const double envelope = std::pow(std::sin(M_PI * t), 2);
      mix[first + i] += sweep.level * envelope * std::sin(phase);
    }
  }
  std::vector<std::int16_t> out(count);
  for (int i = 0; i < count; ++i) out[i] = static_cast<std::int16_t>(std::lround(std::clamp(mix[i], -1.0, 1.0) * 32000));
  return out;
}

std::vector<std::uint8_t> ChirpSound::wav() {
  const auto pcm = samples();
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(pcm.size() * 2);
  std::vector<std::uint8_t> out;
  out.reserve(44 + dataBytes);
  for (char c : {'R', 'I', 'F', 'F'}) out.push_back(c);
  // Counts all that follows this field: 4 bytes for WAVE, 24 for the fmt chunk, 8 for the data
  // chunk's header, then the samples, 29142 here.
  put32(out, 36 + dataBytes);
  for (char c : {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '}) out.push_back(c);
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, 1);  // mono
  put32(out, kSampleRate);
  put32(out, kSampleRate * 2);
  put16(out, 2);
  put16(out, 16);
  for (char c : {'d', 'a', 't', 'a'}) out.push_back(c);
  put32(out, dataBytes);
  for (auto s : pcm) put16(out, static_cast<std::uint16_t>(s));
  return out;
}

}  // namespace veltrin::tools
