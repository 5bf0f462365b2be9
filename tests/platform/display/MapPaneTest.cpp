// A map view's libshumate map on a private X server: tiles come from the "MapTileURL" template, the
// view's region becomes the map's viewport, the person's move comes back as the region it shows, and
// annotations become markers.
#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <httplib.h>
#include <shumate/shumate.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "DisplayTestLoop.h"
#include "XWindows.h"
#include "platform/display/MapPane.h"
#include "platform/display/TileSource.h"
#include "platform/display/WindowHost.h"
#include "support/controls/WindowHostProbe.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/graphics/Image.h"
#include "platform/ui/MapView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "support/BoundedWait.h"
#include "support/LoopbackServer.h"
#include "support/TempHome.h"
#include "support/XvfbFixture.h"

namespace {

using namespace platform;

class Place : public ui::Annotation {
 public:
  explicit Place(ui::Coordinate at) : at_(at) {}
  ui::Coordinate coordinate() const override { return at_; }

 private:
  ui::Coordinate at_;
};

TEST(MapPaneTest, TilesRegionsMovesAndMarkers) {
  ui::TestDriver::reset();
  veltrin::testing::TempHome home;
  veltrin::testing::XvfbFixture xvfb;
  std::string error;
  ASSERT_TRUE(xvfb.start(&error)) << error;
  ASSERT_TRUE(gtk_init_check());

  auto tile = graphics::Image::create(256, 256).encodePNG();
  std::atomic<int> tiles{0};
  veltrin::testing::LoopbackServer server;
  server.server().Get(R"(/tiles/(\d+)/(\d+)/(\d+)\.png)", [&](const httplib::Request&, httplib::Response& response) {
    // Every other column is broken: an error page where a tile should be.
    if (++tiles % 2 == 0) return response.set_content("<html>oops</html>", "image/png");
    response.set_content(std::string(tile.begin(), tile.end()), "image/png");
  });
  server.start();
  foundation::UserDefaults::standardUserDefaults().setObject(foundation::Value(server.url("/tiles/{z}/{x}/{y}.png")),
                                                            display::MapPane::kTileURLKey);
  EXPECT_EQ(display::MapPane::tileURLTemplate(), server.url("/tiles/{z}/{x}/{y}.png"));

  auto view = std::make_shared<ui::MapView>(graphics::Rect(0, 0, 600, 400));
  ui::CoordinateRegion region{{60, 24.9}, {0.5, 1}};
  view->setRegion(region, false);
  auto place = std::make_shared<Place>(ui::Coordinate{60.1, 24.95});
  view->addAnnotation(place);
  int changesBefore = view->regionChangeCount();
  {
    display::MapPane pane(view);
    GtkWidget* window = gtk_window_new();
    gtk_window_set_default_size(GTK_WINDOW(window), 600, 400);
    gtk_window_set_child(GTK_WINDOW(window), pane.widget());
    gtk_window_present(GTK_WINDOW(window));
    pane.sync(1);

    display::MapViewport expected = display::MapViewport::forRegion(region, view->bounds().size);
    display::MapViewport shown = pane.viewport();
    EXPECT_NEAR(shown.center.latitude, expected.center.latitude, 1e-9);
    EXPECT_NEAR(shown.center.longitude, expected.center.longitude, 1e-9);
    EXPECT_NEAR(shown.zoom, expected.zoom, 1e-9);
    ASSERT_TRUE(veltrin::testing::pumpUntil([&] { return tiles.load() > 0; })) << "no tile was asked for";
    // Tiles land in the data home's cache; a body that is no tile does not.
    auto cached = [] {
      std::vector<std::string> files;
      std::error_code ignored;
      for (auto& entry : std::filesystem::recursive_directory_iterator(display::TileSource::cacheFolder(), ignored))
        if (entry.is_regular_file() && entry.path().extension() == ".png") files.push_back(entry.path().string());
      return files;
    };
    // The cache writes its files in the background: wait until those present are whole.
    auto wholeTiles = [&] {
      auto files = cached();
      for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::string head(8, '\0');
        in.read(head.data(), 8);
        if (head != "\x89PNG\r\n\x1a\n") return false;
      }
      return !files.empty();
    };
    EXPECT_TRUE(veltrin::testing::pumpUntil(wholeTiles)) << "no tile was cached, or something else was";
    GList* layers = nullptr;
    for (GtkWidget* child = gtk_widget_get_first_child(pane.widget()); child; child = gtk_widget_get_next_sibling(child))
      if (SHUMATE_IS_MARKER_LAYER(child)) layers = shumate_marker_layer_get_markers(SHUMATE_MARKER_LAYER(child));
    EXPECT_EQ(g_list_length(layers), 1u);
    g_list_free(layers);
    // Our own change of the viewport is not a move of the person's.
    EXPECT_EQ(view->regionChangeCount(), changesBefore);

    // The person drags the map east.
    ShumateViewport* viewport = shumate_map_get_viewport(SHUMATE_MAP(pane.widget()));
    shumate_location_set_location(SHUMATE_LOCATION(viewport), 60, 25.4);
    ASSERT_TRUE(veltrin::testing::pumpUntil([&] { return view->centerCoordinate().longitude > 25.3; }));
    display::MapViewport moved = pane.viewport();
    EXPECT_EQ(view->region(), moved.region(view->bounds().size));
    EXPECT_GT(view->regionChangeCount(), changesBefore);

    // A region set in code moves the map.
    view->setRegion({{-33.9, 151.2}, {0.02, 0.02}}, false);
    pane.sync(1);
    EXPECT_NEAR(pane.viewport().center.latitude, -33.9, 1e-9);
    EXPECT_NEAR(pane.viewport().center.longitude, 151.2, 1e-9);
    gtk_window_destroy(GTK_WINDOW(window));
  }
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  ui::TestDriver::reset();
}

// Tiles of two colours in a checkerboard, so a drawn map is neither black nor one flat colour.
constexpr std::uint32_t kEvenTile = 0xC83C28, kOddTile = 0x2850C8;

std::string checkerTile(int x, int y) {
  std::uint32_t colour = (x + y) % 2 ? kOddTile : kEvenTile;
  std::vector<std::uint8_t> rgba(256 * 256 * 4);
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = std::uint8_t(colour >> 16);
    rgba[i + 1] = std::uint8_t(colour >> 8);
    rgba[i + 2] = std::uint8_t(colour);
    rgba[i + 3] = 255;
  }
  auto png = graphics::Image::fromRGBA(256, 256, rgba.data()).encodePNG();
  return std::string(png.begin(), png.end());
}

// How many of `pixels` are near `colour`.
std::size_t near(const std::vector<std::uint32_t>& pixels, std::uint32_t colour) {
  auto channel = [](std::uint32_t c, int shift) { return int((c >> shift) & 0xFF); };
  return std::size_t(std::count_if(pixels.begin(), pixels.end(), [&](std::uint32_t p) {
    for (int shift : {0, 8, 16})
      if (std::abs(channel(p, shift) - channel(colour, shift)) > 24) return false;
    return true;
  }));
}

// A map view in the program's window, on a private X server: the tiles its engine fetches show where the
// view is, a drag moves the map and the tiles it brings in show too, and a later map in the same data home
// draws the tiles its cache holds with the tile server gone.
using MapWindowTest = veltrin::testing::PrivateDisplayTest;

TEST_F(MapWindowTest, DrawsTheTilesFetchedAndCachedAlsoAfterADrag) {
  auto server = std::make_unique<veltrin::testing::LoopbackServer>();
  std::atomic<int> served{0};
  std::atomic<int> lowestZoom{99};  // of the tiles asked for
  server->server().Get(R"(/tiles/(\d+)/(\d+)/(\d+)\.png)", [&](const httplib::Request& request, httplib::Response& response) {
    ++served;
    for (int zoom = std::stoi(request.matches[1]), low = lowestZoom; zoom < low && !lowestZoom.compare_exchange_weak(low, zoom);) {
    }
    response.set_content(checkerTile(std::stoi(request.matches[2]), std::stoi(request.matches[3])), "image/png");
  });
  server->start();
  foundation::UserDefaults::standardUserDefaults().setObject(foundation::Value(server->url("/tiles/{z}/{x}/{y}.png")),
                                                            display::MapPane::kTileURLKey);
  const graphics::Rect mapFrame(100, 150, 600, 400);
  const ui::CoordinateRegion region{{60, 24.9}, {0.5, 1}};

  struct Run {
    const char* name;
    bool drag;
  } runs[] = {{"fetched, then dragged", true}, {"from the cache, the server gone", false}};
  for (const Run& run : runs) {
    SCOPED_TRACE(run.name);
    if (!run.drag) server.reset();
    auto& app = ui::Application::shared();
    auto window = std::make_shared<ui::Window>();
    window->setBackgroundColor(graphics::Color::white());
    auto map = std::make_shared<ui::MapView>(mapFrame);
    map->setRegion(region, false);
    window->addSubview(map);
    window->makeKeyAndVisible();
    app.launch();
    display::WindowHost host(app, display::DisplayOptions{});
    std::string failure;
    std::size_t even = 0, odd = 0;
    std::thread driver([&] {
      using veltrin::testing::waitUntil;
      std::string id = veltrin::testing::findProgramWindow();
      graphics::Point topLeft{-1, -1}, bottomRight{-1, -1};
      auto aim = [&] {
        foundation::RunLoop::performOnMain([&] {
          veltrin::testing::WindowHostProbe(host).windowPointFor({mapFrame.minX(), mapFrame.minY()}, &topLeft);
          veltrin::testing::WindowHostProbe(host).windowPointFor({mapFrame.maxX(), mapFrame.maxY()}, &bottomRight);
        }, true);
        return topLeft.x >= 0 && bottomRight.x > topLeft.x;
      };
      // Both tile colours fill most of the map's area: neither black nor the ground alone.
      auto tilesShow = [&] {
        auto pixels = veltrin::testing::windowPixels(id, int(topLeft.x) + 4, int(topLeft.y) + 4,
                                                     int(bottomRight.x - topLeft.x) - 8, int(bottomRight.y - topLeft.y) - 8);
        even = near(pixels, kEvenTile);
        odd = near(pixels, kOddTile);
        return !pixels.empty() && even > pixels.size() / 10 && odd > pixels.size() / 10 && even + odd > pixels.size() * 9 / 10;
      };
      if (id.empty() || !waitUntil(aim, 30)) {
        failure = "the window did not show";
      } else if (!waitUntil(tilesShow, 30)) {
        failure = "the map shows no tiles";
      } else if (run.drag) {
        int changes = 0;
        foundation::RunLoop::performOnMain([&] { changes = map->regionChangeCount(); }, true);
        int x = int((topLeft.x + bottomRight.x) / 2), y = int((topLeft.y + bottomRight.y) / 2);
        std::string move = "xdotool mousemove --window " + id + " ";
        using veltrin::testing::runCommand;
        runCommand(move + std::to_string(x) + " " + std::to_string(y) + " mousedown 1");
        for (int step = 1; step <= 10; ++step)
          runCommand(move + std::to_string(x - 25 * step) + " " + std::to_string(y - 12 * step));
        runCommand("xdotool mouseup 1");
        bool moved = waitUntil([&] {
          int now = 0;
          foundation::RunLoop::performOnMain([&] { now = map->regionChangeCount(); }, true);
          return now > changes;
        }, 30);
        if (!moved) failure = "the drag did not move the map";
        else if (!waitUntil(tilesShow, 30)) failure = "the map shows no tiles after the drag";
        // The drag's glide must have come to rest: the place under the pointer is read before the click.
        int lastCount = -1;
        auto lastChange = std::chrono::steady_clock::now();
        if (failure.empty() && !waitUntil([&] {
              int now = 0;
              foundation::RunLoop::performOnMain([&] { now = map->regionChangeCount(); }, true);
              if (now != lastCount) lastCount = now, lastChange = std::chrono::steady_clock::now();
              return std::chrono::steady_clock::now() - lastChange > std::chrono::milliseconds(500);
            }, 30))
          failure = "the map never came to rest after the drag";
        // A secondary click (a two-finger tap) zooms out a level about the point clicked, as the photo viewer
        // does: the span doubles, the place under the pointer stays there and the tiles of the level out show.
        ui::CoordinateRegion before;
        foundation::RunLoop::performOnMain([&] { before = map->region(); }, true);
        const int zoomBefore = lowestZoom;
        const graphics::Point clicked{mapFrame.minX() + 150, mapFrame.minY() + 100};
        const double lon = before.center.longitude + before.span.longitudeDelta * (clicked.x - mapFrame.midX()) / mapFrame.width();
        graphics::Point inWindow;
        foundation::RunLoop::performOnMain([&] { veltrin::testing::WindowHostProbe(host).windowPointFor(clicked, &inWindow); }, true);
        runCommand(move + std::to_string(int(inWindow.x)) + " " + std::to_string(int(inWindow.y)) + " click 3");
        ui::CoordinateRegion after;
        bool zoomedOut = waitUntil([&] {
          foundation::RunLoop::performOnMain([&] { after = map->region(); }, true);
          return after.span.longitudeDelta > before.span.longitudeDelta * 1.9;
        }, 30);
        const double lonAfter = after.center.longitude + after.span.longitudeDelta * (clicked.x - mapFrame.midX()) / mapFrame.width();
        if (failure.empty() && !zoomedOut) failure = "the secondary click did not zoom the map out";
        else if (failure.empty() && std::abs(after.span.longitudeDelta / before.span.longitudeDelta - 2) > 0.05)
          failure = "the span grew " + std::to_string(after.span.longitudeDelta / before.span.longitudeDelta) + " times";
        else if (failure.empty() && std::abs(lonAfter - lon) > before.span.longitudeDelta / 100)
          failure = "the place clicked moved from " + std::to_string(lon) + " to " + std::to_string(lonAfter);
        else if (failure.empty() && !waitUntil([&] { return lowestZoom < zoomBefore && tilesShow(); }, 30))
          failure = "the level out shows no tiles of its own";
      }
      foundation::RunLoop::performOnMain([] { display::WindowHost::requestQuit(); }, false);
    });
    EXPECT_EQ(host.run(), 0);
    driver.join();
    EXPECT_TRUE(failure.empty()) << failure << " (" << even << " and " << odd << " pixels of the tiles' colours)";
    ui::TestDriver::reset();
  }
  EXPECT_GT(served.load(), 0);
  foundation::UserDefaults::standardUserDefaults().removeObjectForKey(display::MapPane::kTileURLKey);
}

}  // namespace
