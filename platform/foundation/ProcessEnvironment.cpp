#include "platform/foundation/ProcessEnvironment.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "platform/foundation/Paths.h"

namespace platform::foundation {
namespace {

struct Prepared {
  bool done = false;
  std::string startupId;
  std::string activationToken;
  // GDK_DEBUG before "gl-disable" was added for GTK's start; put back once GTK has read it.
  bool debugFlagsAdded = false;
  std::string personsDebugFlags;
  // The environment as the person started the program, less the startup notice.
  std::vector<std::string> persons;
};

Prepared& state() {
  static Prepared prepared;
  return prepared;
}

std::string take(const char* name) {
  const char* value = std::getenv(name);
  std::string taken = value ? value : "";
  if (value) ::unsetenv(name);
  return taken;
}

std::vector<std::string> currentEnvironment() {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry; ++entry) entries.emplace_back(*entry);
  return entries;
}

}  // namespace

void ProcessEnvironment::prepare() {
  Prepared& prepared = state();
  if (prepared.done) return;
  prepared.done = true;
  prepared.startupId = take(kStartupIdName);
  prepared.activationToken = take(kActivationTokenName);
  prepared.persons = currentEnvironment();
  // The text engine measures with the bundled setup; the web engine's processes read it from here, so the
  // pages' letters are the rows' letters.
  std::string fontSetup = bundledFontSetup();
  if (!fontSetup.empty()) ::setenv("FONTCONFIG_FILE", fontSetup.c_str(), 1);
  // The window draws every frame with Cairo; GDK then needs no OpenGL, whose start (without a GPU a
  // software rasteriser) is a good share of the program's. A renderer the person named is left alone.
  const char* renderer = std::getenv("GSK_RENDERER");
  const char* debug = std::getenv("GDK_DEBUG");
  prepared.personsDebugFlags = debug ? debug : "";
  if (!renderer || !*renderer || std::string_view(renderer) == "cairo") {
    ::setenv("GSK_RENDERER", "cairo", 1);
    std::string flags = prepared.personsDebugFlags.empty() ? "gl-disable" : prepared.personsDebugFlags + ",gl-disable";
    ::setenv("GDK_DEBUG", flags.c_str(), 1);
    prepared.debugFlagsAdded = true;
  }
  // Xlib offers GTK only the screen's own visuals, so a window with no compositor draws its own content
  // on the screen (the display's ScreenVisual); a person's own setting stays.
  if (!std::getenv("XLIB_SKIP_ARGB_VISUALS")) ::setenv("XLIB_SKIP_ARGB_VISUALS", "1", 1);
}

std::string ProcessEnvironment::bundledFontSetup() {
  std::string file = Paths::resourcePath("fonts/fonts.conf");
  if (file.empty()) return file;
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(file, ec);
  return ec ? file : absolute.string();
}

bool ProcessEnvironment::prepared() { return state().done; }

std::vector<std::string> ProcessEnvironment::persons() {
  const Prepared& prepared = state();
  return prepared.done ? prepared.persons : currentEnvironment();
}

void ProcessEnvironment::toolkitStarted() {
  Prepared& prepared = state();
  if (!prepared.debugFlagsAdded) return;
  prepared.debugFlagsAdded = false;
  ::setenv("GDK_DEBUG", prepared.personsDebugFlags.c_str(), 1);
}

std::string ProcessEnvironment::startupNotice(bool wayland) {
  const Prepared& prepared = state();
  return wayland ? prepared.activationToken : prepared.startupId;
}

}  // namespace platform::foundation
