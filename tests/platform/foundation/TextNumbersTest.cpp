#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "platform/foundation/Text.h"

namespace text = platform::foundation::text;

TEST(TextNumbers, IntegerViewsSkipWhitespaceReadSignAndSaturate) {
  struct Case {
    const char* input;
    long long asLongLong;
    int asInt;
  } cases[] = {
      {"42", 42, 42},
      {"  \t\n-17abc", -17, -17},
      {"+8", 8, 8},
      {"12.9", 12, 12},
      {"abc", 0, 0},
      {"", 0, 0},
      {"- 5", 0, 0},
      {"0x1F", 0, 0},
      {"2147483648", 2147483648LL, INT_MAX},
      {"-2147483649", -2147483649LL, INT_MIN},
      {"9223372036854775807", LLONG_MAX, INT_MAX},
      {"9223372036854775808", LLONG_MAX, INT_MAX},
      {"-9223372036854775808", LLONG_MIN, INT_MIN},
      {"-99999999999999999999999", LLONG_MIN, INT_MIN},
      {"\xC2\xA0" "7", 7, 7},  // no-break space is white space
      {"\xFF" "7", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text::longLongValue(c.input), c.asLongLong) << c.input;
    EXPECT_EQ(text::intValue(c.input), c.asInt) << c.input;
  }
}

TEST(TextNumbers, FloatingViewsReadDecimalNotationOnly) {
  struct Case {
    const char* input;
    double expected;
  } cases[] = {
      {"3.25", 3.25}, {"  -0.5x", -0.5}, {".5", 0.5}, {"5.", 5.0}, {"1e3", 1000.0}, {"1e", 1.0},
      {"2E-2", 0.02}, {"abc", 0.0}, {".", 0.0}, {"inf", 0.0}, {"nan", 0.0}, {"0x10", 0.0}, {"", 0.0},
      {"1,5", 1.0}, {"+7", 7.0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(text::doubleValue(c.input), c.expected) << c.input;
  EXPECT_TRUE(std::isinf(text::doubleValue("1e999")));
  EXPECT_EQ(text::doubleValue("1e-999"), 0.0);
  EXPECT_FLOAT_EQ(text::floatValue("37.7749"), 37.7749f);
  EXPECT_TRUE(std::isinf(text::floatValue("1e300")));
}

TEST(TextNumbers, BoolViewLooksAtTheFirstSignificantCharacter) {
  struct Case {
    const char* input;
    bool expected;
  } cases[] = {
      {"YES", true}, {"yes", true}, {"true", true}, {"T", true}, {"1", true}, {"  -0009", true},
      {"+5", true},  {"NO", false}, {"false", false}, {"0", false}, {"000", false}, {"", false},
      {" x", false}, {"0.5", false},
  };
  for (const Case& c : cases) EXPECT_EQ(text::boolValue(c.input), c.expected) << c.input;
}

TEST(TextNumbers, Strtoull0DetectsTheBaseAndSaturates) {
  struct Case {
    const char* input;
    unsigned long long expected;
  } cases[] = {
      {"12345678901234567890", 12345678901234567890ULL},
      {"18446744073709551615", ULLONG_MAX},
      {"18446744073709551616", ULLONG_MAX},
      {"0x1f", 31},
      {"010", 8},
      {"  42abc", 42},
      {"", 0},
      {"abc", 0},
      {"0", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(text::strtoullBase0(c.input), c.expected) << c.input;
  EXPECT_EQ(text::strtoullBase0(std::string_view("12\0" "34", 5)), 12u);
}

TEST(TextFormat, FormatsNumbersAsThePlatformPrints) {
  EXPECT_EQ(text::format("statuses/%s.json?count=%d", "home_timeline", 100), "statuses/home_timeline.json?count=100");
  EXPECT_EQ(text::format("%lld", -9223372036854775807LL - 1), "-9223372036854775808");
  EXPECT_EQ(text::format("%llu", 18446744073709551615ULL), "18446744073709551615");
  EXPECT_EQ(text::format("%f", 1.5), "1.500000");
  EXPECT_EQ(text::format("%s", std::string(1000, 'x').c_str()).size(), 1000u);
  EXPECT_EQ(text::fromLongLong(-42), "-42");
  EXPECT_EQ(text::fromUnsignedLongLong(12345678901234567890ULL), "12345678901234567890");
  struct Case {
    double value;
    const char* expected;
  } cases[] = {{0.1, "0.1"}, {100.0, "100"}, {-2.5, "-2.5"}, {37.7749, "37.7749"}, {1e21, "1e+21"}, {0.0, "0"}};
  for (const Case& c : cases) EXPECT_EQ(text::fromDouble(c.value), c.expected) << c.value;
}
