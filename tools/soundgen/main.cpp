// Writes the bundle's sounds: soundgen --out DIR (today the new-item chirp, "birdsound.wav").
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "ChirpSound.h"

int main(int argc, char** argv) {
  if (argc != 3 || std::string(argv[1]) != "--out") {
    std::fprintf(stderr, "usage: soundgen --out DIR\n");
    return 2;
  }
  const std::string folder = argv[2];
  std::error_code ec;
  // An error here is not reported at once: without the folder, opening the file below fails and
  // that is reported.
  std::filesystem::create_directories(folder, ec);
  const std::string path = folder + "/birdsound.wav";
  const auto bytes = veltrin::tools::ChirpSound::wav();
  {
    std::ofstream out(path + ".tmp", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "soundgen: %s cannot be written\n", path.c_str());
      return 1;
    }
  }
  // The stream's scope has ended, so the file is closed before it takes its final name. On success
  // rename clears ec, so an error left by create_directories does not count as a failure here.
  std::filesystem::rename(path + ".tmp", path, ec);
  if (ec) {
    std::fprintf(stderr, "soundgen: %s: %s\n", path.c_str(), ec.message().c_str());
    return 1;
  }
  return 0;
}
