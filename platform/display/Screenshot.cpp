/*
 * Draws the interface into an in-memory cairo picture and saves it as a PNG. write() runs the
 * whole path: it turns the device, lets the main run loop fall quiet, captures the pixels and
 * hands the encoded bytes to writeFile(). The order matters, because capture() sizes its picture
 * from the interface's orientation at that moment, which must have followed the device first.
 */
#include "platform/display/Screenshot.h"

#include <cairo.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>

#include "platform/display/MapTileStore.h"
#include "platform/display/ViewRenderer.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"

namespace platform::display {

namespace {

// Drawing a map asks for the tiles it lacks; those are all in after a round or two.
constexpr int kMapTileRounds = 3;

// Written beside the target and renamed over it, so a reader never sees half a picture.
bool writeFile(const std::string& path, const foundation::Data& bytes, foundation::Error* error) {
  std::string temporary = path + ".partial";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Pushes the buffered bytes out now, so a full disk shows in the check below; the destructor
    // would swallow that failure.
    out.flush();
    if (!out) {
      if (error) *error = foundation::Error("NSPOSIXErrorDomain", errno, "Cannot write " + temporary + ": " + std::strerror(errno));
      // Removed only after the error is built, since this call can change errno.
      std::remove(temporary.c_str());
      return false;
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    if (error) *error = foundation::Error("NSPOSIXErrorDomain", errno, "Cannot write " + path + ": " + std::strerror(errno));
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace

void Screenshot::orient(bool portrait) {
  int orientation = portrait ? 1 : 3;
  ui::Device::current().setOrientation(orientation);
}

Size Screenshot::screenSize() {
  // The interface's orientation, not the device's: screens that refuse to turn keep their shape in
  // the picture.
  int orientation = ui::Application::shared().statusBarOrientation();
  bool landscape = orientation == 3 || orientation == 4;
  return landscape ? Size{ui::Screen::kHeight, ui::Screen::kWidth} : Size{ui::Screen::kWidth, ui::Screen::kHeight};
}

Image Screenshot::capture(const std::string& time, bool straight) {
  Size size = screenSize();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(size.width), int(size.height));
  cairo_t* cr = cairo_create(surface);
  ViewRenderer renderer;
  renderer.setKeepsSurfaces(!straight);
  renderer.renderScreen(cr, size, time);
  // Maps ask for their tiles as they are drawn: drawn again once those have come.
  for (int round = 0; round < kMapTileRounds && MapTileStore::pending(); ++round) {
    MapTileStore::waitForPending(MapTileStore::kFetchTimeoutSeconds);
    // Redraws the whole screen over the same surface. After the third round the picture is taken
    // even if tiles are still missing.
    renderer.renderScreen(cr, size, time);
  }
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  std::vector<std::uint8_t> rgba(std::size_t(w) * std::size_t(h) * 4);
  for (int y = 0; y < h; ++y) {
    // Rows are found by stride, since cairo may pad them beyond w * 4 bytes.
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::ptrdiff_t(y) * stride);
    for (int x = 0; x < w; ++x) {
      std::uint8_t* out = &rgba[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
      // Each pixel is one native-endian word: 0x00336699 gives 0x33, 0x66, 0x99. RGB24 leaves the
      // top byte undefined, so alpha is set by hand.
      out[0] = std::uint8_t(row[x] >> 16);
      out[1] = std::uint8_t(row[x] >> 8);
      out[2] = std::uint8_t(row[x]);
      out[3] = 255;
    }
  }
  cairo_surface_destroy(surface);
  return Image::fromRGBA(w, h, rgba.data());
}

bool Screenshot::settle(double timeoutSeconds) {
  // Real time: under a virtual clock nothing else would move it on.
  auto& loop = foundation::RunLoop::main();
  auto seconds = [] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  };
  double start = seconds();
  double quietSince = start;
  while (seconds() - start < timeoutSeconds) {
    bool busy = loop.runOnce(0.05);
    double now = seconds();
    // Any activity restarts the quiet spell: if the last is seen at 1.2 s, the first turn ending
    // at 1.5 s or later returns true.
    if (busy || ui::Application::shared().isNetworkActivityIndicatorVisible()) quietSince = now;
    if (now - quietSince >= 0.3) return true;
  }
  return false;
}

bool Screenshot::write(const std::string& path, bool portrait, double timeoutSeconds, foundation::Error* error) {
  orient(portrait);
  // The result is ignored: a screen still busy at the timeout is captured as it stands.
  settle(timeoutSeconds);
  Image image = capture(statusBarTime());
  foundation::Data png = image.encodePNG(error);
  if (png.empty()) return false;
  return writeFile(path, png, error);
}

std::string Screenshot::statusBarTime() {
  std::time_t now = std::time_t(foundation::Clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  // Hours run from 0 to 23 without padding, so five past nine in the evening gives "21:05".
  std::snprintf(text, sizeof text, "%d:%02d", local.tm_hour, local.tm_min);
  return text;
}

}  // namespace platform::display
