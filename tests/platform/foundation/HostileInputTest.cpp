// Hostile input to the foundation's parsers: long inputs cost time in proportion to their length, and
// no text takes the process down.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/TimeZone.h"
#include "platform/foundation/URL.h"

namespace platform::foundation {
namespace {

std::string repeated(std::string_view piece, std::size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// The long texts are made when the case runs: every test process registers every case, and making
// megabytes of text for each would cost each process of the suite a good part of a second.
struct LongReference {
  const char* name;
  std::string (*relative)();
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
  auto resolved = URL::resolve(reference.relative(), *base);
  ASSERT_TRUE(resolved);
  EXPECT_EQ(resolved->host(), "h.test");
  EXPECT_TRUE(resolved->path() == reference.path) << resolved->path().substr(0, 80);
}

constexpr std::size_t kMillion = 1'000'000;

INSTANTIATE_TEST_SUITE_P(
    References, URLLongReferenceTest,
    ::testing::Values(
        LongReference{"SegmentsThenAsManyParents",
                      [] { return repeated("a/", kMillion) + repeated("../", kMillion) + "g"; }, "/b/g"},
        LongReference{"ParentsPastTheRoot", [] { return repeated("../", kMillion) + "g"; }, "/g"},
        LongReference{"CurrentSegments", [] { return repeated("./", kMillion) + "g"; }, "/b/g"},
        LongReference{"AbsolutePathWithDots", [] { return repeated("/x/.", kMillion / 2); },
                      repeated("/x", kMillion / 2) + "/"},
        LongReference{"LongSegmentDroppedByParent", [] { return "/" + std::string(kMillion, 'y') + "/../z"; }, "/z"}),
    [](const auto& info) { return std::string(info.param.name); });

struct DateText {
  const char* name;
  const char* pattern;
  std::string text;
  bool parses;
};

void PrintTo(const DateText& date, std::ostream* out) { *out << date.name; }

class DateFormatterHostileTextTest : public ::testing::TestWithParam<DateText> {};

// A fractional-second field of 35 digits or more made ICU divide by zero, killing the process.
TEST_P(DateFormatterHostileTextTest, RefusesOrParsesWithoutDying) {
  const DateText& date = GetParam();
  DateFormatter formatter;
  formatter.setLocale("en_US");
  formatter.setTimeZone(TimeZone::gmt());
  formatter.setDateFormat(date.pattern);
  EXPECT_EQ(formatter.dateFromString(date.text).has_value(), date.parses);
}

constexpr const char* kIsoWithFraction = "yyyy-MM-dd'T'HH:mm:ss.SSSZ";

INSTANTIATE_TEST_SUITE_P(
    Texts, DateFormatterHostileTextTest,
    ::testing::Values(
        DateText{"ThreeFractionDigits", kIsoWithFraction, "2010-01-02T03:04:05.123+0000", true},
        DateText{"ThirtyFiveFractionDigits", kIsoWithFraction, "2010-01-02T03:04:05." + std::string(35, '5') + "+0000", false},
        DateText{"ManyFractionDigits", kIsoWithFraction, "2010-01-02T03:04:05." + std::string(5000, '9') + "+0000", false},
        DateText{"ArabicIndicFractionDigits", kIsoWithFraction, "2010-01-02T03:04:05." + repeated("\u0665", 40) + "+0000", false},
        DateText{"FractionAlone", "S", std::string(80, '1'), false},
        DateText{"AbuttingFieldsStillRead", "yyyyMMddHHmmssSSS", "20100102030405123", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform::foundation
