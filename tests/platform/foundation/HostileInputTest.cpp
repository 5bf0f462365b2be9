// Hostile input to the foundation's parsers: long inputs cost time in proportion to their length.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/foundation/URL.h"

namespace platform::foundation {
namespace {

std::string repeated(std::string_view piece, std::size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

struct LongReference {
  const char* name;
  std::string relative;
  std::string path;  // of the reference resolved against http://h.test/b/c
};

void PrintTo(const LongReference& reference, std::ostream* out) { *out << reference.name; }

class URLLongReferenceTest : public ::testing::TestWithParam<LongReference> {};

// Dot segments were removed by erasing from the front of the rest, so a million of them (a page's
// link, a redirect) took minutes; the suite's time-out catches a return of that.
TEST_P(URLLongReferenceTest, ResolvesInOnePass) {
  const LongReference& reference = GetParam();
  auto base = URL::parse("http://h.test/b/c");
  ASSERT_TRUE(base);
  auto resolved = URL::resolve(reference.relative, *base);
  ASSERT_TRUE(resolved);
  EXPECT_EQ(resolved->host(), "h.test");
  EXPECT_TRUE(resolved->path() == reference.path) << resolved->path().substr(0, 80);
}

constexpr std::size_t kMillion = 1'000'000;

INSTANTIATE_TEST_SUITE_P(
    References, URLLongReferenceTest,
    ::testing::Values(
        LongReference{"SegmentsThenAsManyParents", repeated("a/", kMillion) + repeated("../", kMillion) + "g", "/b/g"},
        LongReference{"ParentsPastTheRoot", repeated("../", kMillion) + "g", "/g"},
        LongReference{"CurrentSegments", repeated("./", kMillion) + "g", "/b/g"},
        LongReference{"AbsolutePathWithDots", repeated("/x/.", kMillion / 2), repeated("/x", kMillion / 2) + "/"},
        LongReference{"LongSegmentDroppedByParent", "/" + std::string(kMillion, 'y') + "/../z", "/z"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform::foundation
