/*
 * Pins how text becomes numbers and numbers become text. The lenient views take a leading number
 * and fall back to zero or false, finiteNumber wants the whole text, and strtodC reports where it
 * stopped. The last suite repeats the reading, formatting and date parsing under a ScopedLocale,
 * where the C library's own calls may use a decimal comma or other day names.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <optional>

#include "platform/foundation/Text.h"
#include "support/ScopedLocale.h"
#include "support/SkipOutsideCI.h"

namespace text = platform::foundation::text;

TEST(TextNumbers, IntegerViewsSkipWhitespaceReadSignAndSaturate) {
  struct Case {
    const char* input;
    // The two views clamp to their own widths: 2147483648 fits long long, but as an int it becomes
    // INT_MAX.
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
  // In the table, "\xA0" and "7" are separate literals because a hex escape swallows the hex
  // digits after it.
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
  // Reading stops where the decimal form ends: "1e" has no exponent digits and stays 1, "1,5"
  // gives 1, and "0x10" gives the 0 before the x.
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(text::doubleValue(c.input), c.expected) << c.input;
  // Overflow does give infinity, although the word "inf" reads as 0.
  EXPECT_TRUE(std::isinf(text::doubleValue("1e999")));
  EXPECT_EQ(text::doubleValue("1e-999"), 0.0);
  EXPECT_FLOAT_EQ(text::floatValue("37.7749"), 37.7749f);
  // 1e300 fits a double but is far above the largest float, about 3.4e38.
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
  // Spaces, a sign and leading zeros are passed over, then one character decides: "  -0009"
  // reaches 9 and is true, "0.5" reaches the point and is false.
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
  // The prefix picks the base: 0x1f is 31 and 010 is octal 8. One past ULLONG_MAX stays at
  // ULLONG_MAX instead of wrapping to 0.
  for (const Case& c : cases) EXPECT_EQ(text::strtoullBase0(c.input), c.expected) << c.input;
  // The explicit length 5 carries the view past the NUL, where reading must stop. The literal is
  // split because "\034" would be a single octal escape.
  EXPECT_EQ(text::strtoullBase0(std::string_view("12\0" "34", 5)), 12u);
}

TEST(TextFormat, FormatsNumbersAsThePlatformPrints) {
  EXPECT_EQ(text::format("statuses/%s.json?count=%d", "home_timeline", 100), "statuses/home_timeline.json?count=100");
  // Written as a subtraction because 9223372036854775808 does not fit long long before the minus
  // applies.
  EXPECT_EQ(text::format("%lld", -9223372036854775807LL - 1), "-9223372036854775808");
  EXPECT_EQ(text::format("%llu", 18446744073709551615ULL), "18446744073709551615");
  EXPECT_EQ(text::format("%f", 1.5), "1.500000");
  // The result must grow with its content and not be cut at some buffer size.
  EXPECT_EQ(text::format("%s", std::string(1000, 'x').c_str()).size(), 1000u);
  EXPECT_EQ(text::fromLongLong(-42), "-42");
  EXPECT_EQ(text::fromUnsignedLongLong(12345678901234567890ULL), "12345678901234567890");
  struct Case {
    double value;
    const char* expected;
  } cases[] = {{0.1, "0.1"}, {100.0, "100"}, {-2.5, "-2.5"}, {37.7749, "37.7749"}, {1e21, "1e+21"}, {0.0, "0"}};
  for (const Case& c : cases) EXPECT_EQ(text::fromDouble(c.value), c.expected) << c.value;
}

// Data reads and writes the same in every locale the process may have taken, a decimal comma's included.
class TextDataInEveryLocale : public ::testing::TestWithParam<std::string> {};

TEST_P(TextDataInEveryLocale, NumbersAndDatesReadAndWriteAsInC) {
  veltrin::testing::ScopedLocale locale(GetParam());
  if (!locale.active()) VELTRIN_SKIP_OUTSIDE_CI(locale.skipReason());
  // Proves the locale took hold before the point-only checks; otherwise they could pass under
  // plain C rules. 12.25 is exact in binary, so the tie rounds to the even digit, 12,2.
  if (GetParam().starts_with("de_") || GetParam().starts_with("fr_")) {
    char comma[16];
    std::snprintf(comma, sizeof comma, "%.1f", 12.25);
    ASSERT_STREQ(comma, "12,2") << "the guard did not give the C library the person's locale";
  }

  struct Parse {
    const char* text;
    std::optional<double> whole;  // finiteNumber
    double value;                 // strtodC, and how far it read
    std::size_t read;
  } parses[] = {
      {"52.52", 52.52, 52.52, 5},     {"-13.405", -13.405, -13.405, 7}, {"1e3", 1000, 1000, 3},
      {"52,52", std::nullopt, 52, 2}, {" 1.5", 1.5, 1.5, 4},             {"1.5 ", std::nullopt, 1.5, 3},
      {"1e999", std::nullopt, HUGE_VAL, 5}, {"nan", std::nullopt, NAN, 3}, {"", std::nullopt, 0, 0},
  };
  for (const Parse& p : parses) {
    SCOPED_TRACE(p.text);
    // The whole text must be used and the value finite: "1.5 " fails on its trailing space though
    // " 1.5" passes, and "1e999" fails on overflow.
    EXPECT_EQ(text::finiteNumber(p.text), p.whole);
    char* end = nullptr;
    const double value = text::strtodC(p.text, &end);
    // NaN is unequal to itself, so EXPECT_EQ could not pass here.
    if (std::isnan(p.value)) EXPECT_TRUE(std::isnan(value));
    else EXPECT_EQ(value, p.value);
    // Skipped leading space counts as read: " 1.5" gives 4, while "52,52" stops at the comma after
    // 2.
    EXPECT_EQ(static_cast<std::size_t>(end - p.text), p.read);
  }
  EXPECT_EQ(text::doubleValue("52.52"), 52.52);
  EXPECT_EQ(text::floatValue("13.405"), 13.405f);

  // With decimal commas this pair would become 52,520000,13,405000, and the separator would be
  // lost among them.
  EXPECT_EQ(text::format("%f,%f", 52.52, 13.405), "52.520000,13.405000");
  EXPECT_EQ(text::format("first frame %.1f ms", 12.34), "first frame 12.3 ms");
  EXPECT_EQ(text::format("%g|%e|%.6f", 0.5, 1.5, -0.25), "0.5|1.500000e+00|-0.250000");
  EXPECT_EQ(text::format("%d items", 1234567), "1234567 items") << "no grouping";
  EXPECT_EQ(text::fromDouble(52.52), "52.52");

  // The service's English names, whatever the locale's own (and Turkish case rules) say.
  std::tm fields{};
  // The format matches +0000 as plain characters, so no offset is applied. The assertion stops the
  // test before timegm could use half-filled fields.
  ASSERT_NE(text::strptimeC("Wed Aug 27 13:08:45 +0000 2008", "%a %b %d %H:%M:%S +0000 %Y", &fields), nullptr);
  EXPECT_EQ(timegm(&fields), 1219842525);
  // A fresh struct, so values left from the first parse cannot hide a field this one missed.
  std::tm shouted{};
  ASSERT_NE(text::strptimeC("WED AUG 27 13:08:45 +0000 2008", "%a %b %d %H:%M:%S +0000 %Y", &shouted), nullptr);
  EXPECT_EQ(timegm(&shouted), 1219842525);
  std::tm german{};
  // "Mi" is the German short name for Wednesday and must be refused even when the process locale
  // is German.
  EXPECT_EQ(text::strptimeC("Mi Aug 27 13:08:45 +0000 2008", "%a %b %d %H:%M:%S +0000 %Y", &german), nullptr);
}

// Runs the suite once per locale from people(); testName supplies the suffix, as gtest allows just
// letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Locales, TextDataInEveryLocale, ::testing::ValuesIn(veltrin::testing::ScopedLocale::people()),
                         [](const auto& info) { return veltrin::testing::ScopedLocale::testName(info.param); });
