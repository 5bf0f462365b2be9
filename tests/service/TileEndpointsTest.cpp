// The generated map tiles: every tile of zoom levels 0-19 exists as a 256-pixel PNG, the same bytes each
// time; coordinates outside a level's grid, deeper levels and malformed paths are 404.
#include <gtest/gtest.h>

#include <cstring>

#include "HarnessSuite.h"
#include "service/TileEndpoints.h"

namespace veltrin::service::testing {
namespace {

class TileEndpointsTest : public HarnessSuite {
 protected:
  Reply get(const std::string& path) { return h().raw("GET", path, {}); }

  // The width and height from a PNG's header.
  static std::pair<uint32_t, uint32_t> pngSize(const std::string& bytes) {
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
    auto word = [&](size_t at) {
      return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
             uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
    };
    return {word(16), word(20)};
  }
};

TEST_F(TileEndpointsTest, TilesOfEveryLevelAreGeneratedPngs) {
  for (const char* path : {"/tiles/0/0/0.png", "/tiles/3/5/2.png", "/tiles/12/2200/1343.png", "/tiles/19/524287/524287.png"}) {
    SCOPED_TRACE(path);
    Reply first = get(path);
    ASSERT_EQ(first.status, 200) << first.body;
    EXPECT_EQ(ApiHarness::header(first, "Content-Type"), "image/png");
    EXPECT_EQ(pngSize(first.body), (std::pair<uint32_t, uint32_t>{256, 256}));
    EXPECT_EQ(get(path).body, first.body);
  }
  EXPECT_NE(get("/tiles/3/5/2.png").body, get("/tiles/3/5/3.png").body);
}

TEST_F(TileEndpointsTest, TilesOutsideTheGridOrTheLevelsAreMissing) {
  for (const char* path : {"/tiles/20/0/0.png", "/tiles/1/2/0.png", "/tiles/1/0/2.png", "/tiles/0/1/0.png",
                           "/tiles/19/524288/0.png", "/tiles/-1/0/0.png", "/tiles/a/b/c.png", "/tiles/1/0/0.jpg",
                           "/tiles/999/0/0.png", "/tiles/1/00000000/0.png"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(get(path).status, 404);
  }
}

}  // namespace
}  // namespace veltrin::service::testing
