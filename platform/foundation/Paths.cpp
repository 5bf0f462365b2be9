/*
 * Works out the data home and resource folders and creates the private folders on demand. Two
 * cached homes share one mutex: a handed-in one wins while its path is not empty, otherwise the
 * environment's is used. The Caches, Documents and tmp getters go through dataHome() first, so the
 * home is made before its subfolder. Resource lookups use neither the cache nor the mutex.
 */
#include "platform/foundation/Paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <utility>

#ifndef VELTRIN_BUILD_RESOURCES
#define VELTRIN_BUILD_RESOURCES ""
#endif
#ifndef VELTRIN_INSTALLED_RESOURCES
#define VELTRIN_INSTALLED_RESOURCES "/usr/share/veltrin-hd"
#endif

namespace platform::foundation {
namespace {

// A data home and whether its folder has been made.
struct Home {
  std::string path;
  bool made = false;
};

std::mutex gMutex;
Home gEnvironmentHome;  // the one the environment names, read on first use
Home gHandedHome;       // one handed in, in its place

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// Creates the folder (and its parents) with mode 0700; folders that exist keep their mode.
void makePrivateDirectory(const std::string& path) {
  std::error_code ec;
  std::filesystem::path p(path);
  std::filesystem::path built;
  // For "/a/b" this visits "/", "/a" and "/a/b" in turn, since mkdir makes one level at a time.
  for (const auto& part : p) {
    built /= part;
    if (built.empty() || std::filesystem::exists(built, ec)) continue;
    ::mkdir(built.c_str(), 0700);
  }
}

// dataHome() has released gMutex by the time it returns, and the subfolder is checked again at
// each call, so one deleted meanwhile is made anew.
std::string subfolder(const char* name) {
  std::string dir = Paths::dataHome() + "/" + name;
  makePrivateDirectory(dir);
  return dir;
}

}  // namespace

std::string Paths::dataHome() {
  std::lock_guard<std::mutex> lock(gMutex);
  Home& home = gHandedHome.path.empty() ? gEnvironmentHome : gHandedHome;
  if (home.path.empty()) {
    // VELTRIN_HOME is taken as it stands, while the fallbacks get "/veltrin-hd" appended.
    home.path = env("VELTRIN_HOME");
    if (home.path.empty()) {
      std::string xdg = env("XDG_DATA_HOME");
      if (xdg.empty()) xdg = env("HOME") + "/.local/share";
      home.path = xdg + "/veltrin-hd";
    }
  }
  if (!home.made) {
    makePrivateDirectory(home.path);
    home.made = true;
  }
  return home.path;
}

void Paths::setDataHome(std::string path) {
  std::lock_guard<std::mutex> lock(gMutex);
  // Replacing the whole Home also resets made, so the next dataHome() creates the new folder.
  gHandedHome = Home{std::move(path)};
}

std::string Paths::cachesDirectory() { return subfolder("Caches"); }
std::string Paths::documentsDirectory() { return subfolder("Documents"); }
std::string Paths::temporaryDirectory() { return subfolder("tmp"); }

std::string Paths::resourcesDirectory() {
  // Read at each call and returned without checking that the folder exists.
  std::string dir = env("VELTRIN_RESOURCES");
  if (!dir.empty()) return dir;
  std::error_code ec;
  if (std::string(VELTRIN_BUILD_RESOURCES).size() && std::filesystem::is_directory(VELTRIN_BUILD_RESOURCES, ec))
    return VELTRIN_BUILD_RESOURCES;
  return VELTRIN_INSTALLED_RESOURCES;
}

std::string Paths::resourcePath(const std::string& name) {
  // An empty name would otherwise yield the folder itself. Any ".." is refused, even within a file
  // name such as "a..b".
  if (name.empty() || name.find("..") != std::string::npos) return {};
  std::string path = resourcesDirectory() + "/" + name;
  std::error_code ec;
  return std::filesystem::exists(path, ec) ? path : std::string();
}

}  // namespace platform::foundation
