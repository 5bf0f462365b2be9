// A map view's libshumate map on a private X server: tiles come from the "MapTileURL" template, the
// view's region becomes the map's viewport, the person's move comes back as the region it shows, and
// annotations become markers.
#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <httplib.h>
#include <shumate/shumate.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "DisplayTestLoop.h"
#include "platform/display/MapPane.h"
#include "platform/display/TileSource.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/ui/MapView.h"
#include "platform/ui/TestDriver.h"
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

}  // namespace
