// The program's English table: format keys convert what their callers pass, identifier keys read as
// words, and a broken table says where it broke.
#include <gtest/gtest.h>

#include "ResourcesTestSupport.h"

namespace veltrin::testing {
namespace {

using platform::ui::StringTable;

// The conversion letters of a printf-style format, in order ("%.0f m" → "f"); "%%" is no conversion.
std::string conversions(const std::string& format) {
  std::string letters;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    ++i;
    if (i < format.size() && format[i] == '%') continue;
    while (i < format.size() && std::string_view("0123456789.-+ #$lhqLz").find(format[i]) != std::string_view::npos) ++i;
    if (i < format.size()) letters += format[i];
  }
  return letters;
}

TEST(LocalizableStrings, FormatsTakeWhatTheirCallersPass) {
  struct Case {
    const char* key;
    const char* passed;  // what the caller passes, in order: f a double, @ an object
  };
  const Case cases[] = {
      {"LatLongFormat", "f@f@"},  // latitude, its hemisphere, longitude, its hemisphere
      {"AccuracyFormat", "f"},
      {"Last updated: %@", "@"},
      {"Print group \"%@\"...", "@"},
      {"Save a copy of group \"%@\"...", "@"},
      {"Error: The abbreviation \"%@\" is already in use!", "@"},
      {"Error: The abbreviations \"%@\" and \"%@\" interfere with each other!", "@@"},
  };
  StringTable::reset();  // read from the build's file
  for (const auto& c : cases) EXPECT_EQ(conversions(StringTable::localizedString(c.key)), c.passed) << c.key;
}

TEST(LocalizableStrings, IdentifierKeysReadAsWordsAndTextsAsThemselves) {
  const std::map<std::string, std::string> worded = {
      {"FailedLoadingpage!", "Failed loading page!"},
      {"DataUnavailable", "Data unavailable"},
      {"LatLongFormat", "%f\xC2\xB0 %@, %f\xC2\xB0 %@"},
      {"AccuracyFormat", "%.0f m"},
  };
  std::map<std::string, std::string> table;
  ASSERT_TRUE(StringTable::parse(readText(buildResources() + "/en.lproj/Localizable.strings"), table));
  for (const auto& [key, value] : table) {
    auto it = worded.find(key);
    EXPECT_EQ(value, it == worded.end() ? key : it->second) << key;
  }
}

TEST(LocalizableStrings, ABrokenTableNamesItsLineAndKeepsWhatCameBefore) {
  struct Case {
    const char* text;
    const char* line;
  };
  const Case cases[] = {
      {"\"a\" = \"b\";\n\"c\" = \"d\"\n\"e\" = \"f\";\n", "line 3"},  // ';' missing after line 2's value
      {"\"a\" = \"b\";\n\n\"c\" = \"d;\n", "line 3"},                 // a value that never ends
      {"\"a\" = \"b\";\n/* open\n", "line 2"},
      {"\"a\" = \"b\";\nc = d;\n", "line 2"},
  };
  for (const auto& c : cases) {
    std::map<std::string, std::string> entries;
    std::string error;
    EXPECT_FALSE(StringTable::parse(c.text, entries, &error)) << c.text;
    EXPECT_TRUE(error.starts_with(std::string(c.line) + ":")) << error;
    EXPECT_EQ(entries["a"], "b");
  }
}

}  // namespace
}  // namespace veltrin::testing
