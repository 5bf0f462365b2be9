#pragma once
// Shared by the resource suites: the manifest, the build's and the source tree's folders, and a
// throw-away resources folder that stands in for the build's copy during one test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/foundation/Paths.h"
#include "platform/graphics/Image.h"
#include "platform/ui/StringTable.h"
#include "support/env/BuildFolders.h"
#include "tools/imagegen/ResourceManifest.h"

namespace veltrin::testing {

inline const tools::ResourceManifest& manifest() {
  static const tools::ResourceManifest loaded = [] {
    std::string error;
    auto parsed = tools::ResourceManifest::readFile(sourceDir() + "/resources/manifest.tsv", &error);
    if (!parsed) ADD_FAILURE() << error;
    return parsed.value_or(tools::ResourceManifest{});
  }();
  return loaded;
}

inline std::string readText(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

inline void writeText(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A fresh resources folder for one test; the caches that read the old one are emptied both ways.
class ScratchResources {
 public:
  ScratchResources() {
    std::string pattern = (std::filesystem::temp_directory_path() / "veltrin-resources-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch resources folder in " + pattern);
    path_ = pattern;
    if (const char* old = std::getenv("VELTRIN_RESOURCES")) previous_ = old;
    ::setenv("VELTRIN_RESOURCES", path_.c_str(), 1);
    forget();
  }
  ~ScratchResources() {
    ::setenv("VELTRIN_RESOURCES", previous_.c_str(), 1);
    forget();
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchResources(const ScratchResources&) = delete;
  ScratchResources& operator=(const ScratchResources&) = delete;

  const std::string& path() const { return path_; }
  void write(const std::string& name, const std::string& bytes) const { writeText(path_ + "/" + name, bytes); }

 private:
  static void forget() {
    platform::graphics::Image::purgeNamedImages();
    platform::ui::StringTable::reset();
  }
  std::string path_;
  std::string previous_;
};

}  // namespace veltrin::testing
