#pragma once
// What the upload benchmarks share: Debian's nginx started once, a temporary folder holding one large
// file to send, removed again at exit, and the process's resident memory for peak readings.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/EngineNginxFixture.h"
#include "support/ServerProcess.h"

namespace veltrin::bench {

struct UploadBenchSetup {
  testing::EngineNginxFixture nginx;
  std::string folder;
  std::string file;
  std::string error;
  UploadBenchSetup(const char* folderName, const char* fileName, std::uint64_t bytes, char fill) {
    if (!nginx.start(&error)) return;
    folder = testing::ServerProcess::makeTemporaryFolder(folderName);
    file = folder + "/" + fileName;
    std::ofstream out(file, std::ios::binary);
    std::string block(1024 * 1024, fill);
    for (std::uint64_t written = 0; written < bytes; written += block.size()) out << block;
  }
  ~UploadBenchSetup() {
    if (!folder.empty()) std::filesystem::remove_all(folder);
  }
};

inline long residentKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

}  // namespace veltrin::bench
