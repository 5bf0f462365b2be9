// Map regions through the raster viewport and back, at the equator, at 60°N, across the date line and
// down to a street-sized span.
#include <gtest/gtest.h>

#include "platform/display/MapViewport.h"

namespace {

using platform::display::MapViewport;
using platform::ui::Coordinate;
using platform::ui::CoordinateRegion;
using platform::ui::CoordinateSpan;

TEST(MapViewportTest, RegionsRoundTripThroughTheViewport) {
  struct Case {
    const char* name;
    CoordinateRegion region;
  };
  const Case cases[] = {
      {"equator", {{0, 10}, {20, 30}}},
      {"60 north", {{60, 25}, {5, 10}}},
      {"date line", {{-15, 179.5}, {4, 3}}},
      {"street", {{48.2082, 16.3738}, {0.02, 0.02}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto size : {platform::graphics::Size{1024, 768}, platform::graphics::Size{300, 500}}) {
      MapViewport viewport = MapViewport::forRegion(c.region, size);
      CoordinateRegion shown = viewport.region(size);
      EXPECT_NEAR(shown.center.latitude, c.region.center.latitude, 1e-9);
      EXPECT_NEAR(shown.center.longitude, c.region.center.longitude, 1e-9);
      // All of the region shows, and one of its spans fills the view.
      EXPECT_GE(shown.span.latitudeDelta, c.region.span.latitudeDelta * (1 - 1e-9));
      EXPECT_GE(shown.span.longitudeDelta, c.region.span.longitudeDelta * (1 - 1e-9));
      bool fillsOne = std::abs(shown.span.latitudeDelta - c.region.span.latitudeDelta) < 1e-6 * c.region.span.latitudeDelta ||
                      std::abs(shown.span.longitudeDelta - c.region.span.longitudeDelta) < 1e-9;
      EXPECT_TRUE(fillsOne) << shown.span.latitudeDelta << " " << shown.span.longitudeDelta;
      // And the viewport made from what it shows is the same viewport.
      MapViewport again = MapViewport::forRegion(shown, size);
      EXPECT_NEAR(again.zoom, viewport.zoom, 1e-6);
    }
  }
}

TEST(MapViewportTest, WorldPointsWrapAcrossTheDateLine) {
  MapViewport viewport{{0, 0}, 2};
  Coordinate east = viewport.coordinate({1024 + 10, 512});
  EXPECT_NEAR(east.longitude, -180 + 10 * 360.0 / 1024, 1e-9);
  EXPECT_NEAR(viewport.coordinate(viewport.worldPoint({60, 179.9})).latitude, 60, 1e-9);
  EXPECT_NEAR(viewport.coordinate(viewport.worldPoint({60, 179.9})).longitude, 179.9, 1e-9);
}

}  // namespace
