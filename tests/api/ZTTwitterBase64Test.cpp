#include <gtest/gtest.h>

#include <string>

#include "Classes/api/ZTTwitterBase64.h"

using platform::foundation::Data;
using veltrin::base64EncodingWithLineLength;
using veltrin::dataWithBase64EncodedString;

namespace {

Data bytesOf(std::string_view text) { return Data(text.begin(), text.end()); }
std::string textOf(const Data& data) { return std::string(data.begin(), data.end()); }

}  // namespace

TEST(ZTTwitterBase64, EncodesWithPaddingAndLineBreaks) {
  struct Case {
    std::string input;
    unsigned lineLength;
    std::string encoded;
  } cases[] = {
      {"", 0, ""},
      {"M", 0, "TQ=="},
      {"Ma", 0, "TWE="},  // two bytes: three characters and one "="
      {"Man", 0, "TWFu"},
      {"user:secret", 80, "dXNlcjpzZWNyZXQ="},
      {"abcdef", 4, "YWJj\nZGVm\n"},     // a break after each group that fills the line
      {"abcdefg", 6, "YWJjZGVm\nZw=="},  // a group that passes the length also ends the line
      {std::string(60, 'x'), 80, std::string(80, 'x') + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input + " / " + std::to_string(c.lineLength));
    std::string encoded = base64EncodingWithLineLength(bytesOf(c.input), c.lineLength);
    if (c.input.size() == 60) {
      EXPECT_EQ(encoded.size(), 81u);
      EXPECT_EQ(encoded.back(), '\n');
      EXPECT_EQ(encoded.find('\n'), 80u);
    } else {
      EXPECT_EQ(encoded, c.encoded);
    }
  }
}

TEST(ZTTwitterBase64, DecodesForgivingly) {
  struct Case {
    std::optional<std::string> text;
    std::string decoded;
  } cases[] = {
      {std::nullopt, ""},
      {"", ""},
      {"TWFu", "Man"},
      {"TWE=", "Ma"},
      {"TQ==", "M"},
      {"TW\nFu\r\nTWFu", "ManMan"},   // line breaks are skipped
      {"T W*F u", "Man"},            // so is anything outside the alphabet
      {"TWFuTWFu=TWFu", "ManMan"},   // the first "=" ends the text
      {"TWFuTW", "Man"},             // a short last group without "=" writes nothing
      {"TWFuT=", "ManM"},            // one value pairs with the value left from the group before (W)
      {"T=", "L"},                   // ...or with 0 when there was none
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.value_or("(none)"));
    EXPECT_EQ(textOf(dataWithBase64EncodedString(c.text)), c.decoded);
  }
}

TEST(ZTTwitterBase64, RoundTripsEveryByteWithAndWithoutBreaks) {
  Data all;
  for (int i = 0; i < 256; ++i) all.push_back(std::uint8_t(i));
  for (unsigned lineLength : {0u, 1u, 76u, 80u}) {
    EXPECT_EQ(dataWithBase64EncodedString(base64EncodingWithLineLength(all, lineLength)), all);
  }
}
