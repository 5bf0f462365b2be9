#pragma once
// What the display's tests share: turning GLib's main context beside the run loop until something holds
// (the engines report through GLib, our code through the run loop), and running a desktop command.
#include <glib.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "platform/display/WindowHost.h"
#include "support/controls/WindowHostProbe.h"
#include "platform/foundation/RunLoop.h"

namespace veltrin::testing {

// Turns GLib and the run loop until `done` holds or `seconds` of real time pass. The default allows for a web
// process started cold on a loaded machine (four tests at a time on two busy cores).
inline bool pumpUntil(const std::function<bool()>& done, double seconds = 120) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    platform::foundation::RunLoop::main().runOnce(0.005);
  }
  return true;
}

// Runs a shell command (at most 30 s), returning its output without the trailing line break.
inline std::string runCommand(const std::string& command) {
  std::string output;
  if (FILE* pipe = ::popen(("timeout 30 " + command + " 2>/dev/null").c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    ::pclose(pipe);
  }
  while (!output.empty() && (output.back() == '\n' || output.back() == ' ')) output.pop_back();
  return output;
}

// The X id of the program's visible window, or "" when none shows within `seconds`. One search can end
// empty-handed on a busy machine (the engines' processes take so much that starting xdotool fails now and
// then), so it is asked again.
inline std::string findProgramWindow(double seconds = 60) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  do {
    std::string found = runCommand("xdotool search --sync --onlyvisible --name '^Veltrin HD$'");
    if (!found.empty()) return found.substr(0, found.find('\n'));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  } while (std::chrono::steady_clock::now() < deadline);
  return "";
}

// Where a screen point shows in the host's X window, asked on the main thread from the test's own thread;
// x < 0 before the window shows.
inline platform::graphics::Point windowPointOf(platform::display::WindowHost& host, platform::graphics::Point screen) {
  platform::graphics::Point at{-1, -1};
  platform::foundation::RunLoop::performOnMain([&] { veltrin::testing::WindowHostProbe(host).windowPointFor(screen, &at); }, true);
  return at;
}

// Whether an X pixel (0xRRGGBB) is `colour` give or take the rounding of drawing.
inline bool nearColour(std::uint32_t pixel, std::uint32_t colour) {
  return std::abs(int(pixel >> 16 & 0xFF) - int(colour >> 16 & 0xFF)) + std::abs(int(pixel >> 8 & 0xFF) - int(colour >> 8 & 0xFF)) +
             std::abs(int(pixel & 0xFF) - int(colour & 0xFF)) <
         12;
}

}  // namespace veltrin::testing
