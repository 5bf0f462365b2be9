// A map view drawn without a window shows the tiles of its region from the tile template: the tile under
// each point is the one the world's raster puts there (the world repeating across the date line), and
// drawn again once tiles that were still on their way have come.
#include <gtest/gtest.h>

#include <httplib.h>

#include <cstdlib>
#include <string>

#include "platform/display/MapPane.h"
#include "platform/display/MapTileStore.h"
#include "platform/display/ViewRenderer.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/ui/MapView.h"
#include "platform/ui/TestDriver.h"
#include "support/LoopbackServer.h"
#include "support/TempHome.h"

namespace {

using namespace platform;

// Each tile one colour that names it.
graphics::Image::RGBA tileColour(int zoom, int x, int y) {
  return {std::uint8_t(40 + 50 * x), std::uint8_t(40 + 50 * y), std::uint8_t(40 + 30 * zoom), 255};
}

std::string tile(int zoom, int x, int y) {
  auto c = tileColour(zoom, x, y);
  std::vector<std::uint8_t> rgba(256 * 256 * 4);
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = c.r;
    rgba[i + 1] = c.g;
    rgba[i + 2] = c.b;
    rgba[i + 3] = 255;
  }
  auto png = graphics::Image::fromRGBA(256, 256, rgba.data()).encodePNG();
  return std::string(png.begin(), png.end());
}

TEST(MapPainterTest, EachPointShowsTheTileTheWorldPutsThere) {
  ui::TestDriver::reset();
  veltrin::testing::TempHome home;
  veltrin::testing::LoopbackServer server;
  server.server().Get(R"(/tiles/(\d+)/(\d+)/(\d+)\.png)", [](const httplib::Request& request, httplib::Response& response) {
    response.set_content(tile(std::stoi(request.matches[1]), std::stoi(request.matches[2]), std::stoi(request.matches[3])),
                         "image/png");
  });
  server.start();
  foundation::UserDefaults::standardUserDefaults().setObject(foundation::Value(server.url("/tiles/{z}/{x}/{y}.png")),
                                                            display::MapPane::kTileURLKey);
  // A view 512 points wide showing 180° of longitude: zoom 2, a world of 4 × 4 tiles of 256 points. At
  // 40° S the raster's row is 2 (y 636 of 1024); 45° E is x 640 (column 2), 179° E is x 1021, 100
  // points further east is x 97 of the next turn of the world (column 0), 100 points west x 921 (column 3).
  struct Case {
    const char* name;
    ui::Coordinate centre;
    graphics::Point at;  // in the view
    int x, y;            // the tile expected there
  } cases[] = {
      {"the centre's tile", {-40, 45}, {256, 256}, 2, 2},
      {"across the date line, east", {-40, 179}, {356, 256}, 0, 2},
      {"before the date line, west", {-40, 179}, {156, 256}, 3, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto map = std::make_shared<ui::MapView>(graphics::Rect(0, 0, 512, 512));
    map->setRegion({c.centre, {1, 180}}, false);
    display::ViewRenderer renderer;
    renderer.renderToImage(*map);
    ASSERT_TRUE(display::MapTileStore::waitForPending(30)) << "the tiles did not come";
    auto picture = renderer.renderToImage(*map);
    auto shown = picture.pixel(int(c.at.x), int(c.at.y));
    auto wanted = tileColour(2, c.x, c.y);
    EXPECT_LE(std::abs(shown.r - wanted.r) + std::abs(shown.g - wanted.g) + std::abs(shown.b - wanted.b), 6)
        << "shows " << int(shown.r) << "," << int(shown.g) << "," << int(shown.b);
  }
  foundation::UserDefaults::standardUserDefaults().removeObjectForKey(display::MapPane::kTileURLKey);
  ui::TestDriver::reset();
}

}  // namespace
