// Entities, one tag's attributes, tag stripping and the small conversions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "Element.h"
#include "HTMLString.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Text.h"

namespace veltrin {
namespace {

namespace text = platform::foundation::text;

// Checks the text helpers one by one, mostly through tables of input and expected output: entity
// decoding, the attributes of a single tag, tag stripping, hex, content-type and percent
// conversions, and an element made from one tag. The tests are independent except for the entity
// table, which the decoder keeps between calls and finds through an environment variable. The test
// that changes this variable has to restore it and drop the table, or later tests in the same
// process would decode differently.
TEST(TextUtilitiesTest, EntitiesDecodeToTheirWholeValue) {
  struct Case {
    const char* source;
    const char* decoded;
  };
  // Whatever cannot be decoded stays as written: zero, a surrogate, a value above 0x10FFFF, a
  // capital X in a hex reference, an unknown name, a missing semicolon. In the last row the first
  // ampersand is plain text, the amp entity after it decodes, and the second semicolon remains.
  const std::vector<Case> cases = {
      {"&gt;&lt;&amp;", "><&"},
      {"&GT;&eacute;&nbsp;", ">\u00e9\u00a0"},
      {"&#65;&#x41;&#X41;", "AA&#X41;"},
      // Whole values: a character outside the first plane and a name standing for two characters.
      {"&Afr;|&fjlig;|&nvlt;", "\U0001D504|fj|<\u20d2"},
      {"&NotEqualTilde;", "&NotEqualTilde;"},  // a name of 12 units is past the length limit
      {"&#128512;&#x1F600;&#x10FFFF;", "\U0001F600\U0001F600\U0010FFFF"},
      {"&#0;&#xD800;&#x110000;&#;&#x;&#-65;", "&#0;&#xD800;&#x110000;&#;&#x;&#-65;"},
      {"&nosuchname;&abcdefghijk;&amp", "&nosuchname;&abcdefghijk;&amp"},
      {"&&amp;;a&b", "&&;a&b"},
  };
  for (const auto& c : cases) EXPECT_EQ(stringByReplacingEntities(std::string_view(c.source)), c.decoded) << c.source;
}

TEST(TextUtilitiesTest, EntityLengthsAndLimits) {
  struct Case {
    const char16_t* source;
    int units;
    std::int32_t length;
  };
  // The return value counts the UTF-16 units written, while length counts the source units the
  // reference takes up and is set even when nothing decodes. For &#128512; that is 2 units, a
  // surrogate pair, from 9 source units; for a lone ampersand it is 0 and 1.
  const std::vector<Case> cases = {
      {u"&gt;", 1, 4},      {u"&amp;", 1, 5},         {u"&eacute;", 1, 8},
      {u"&Afr;", 2, 5},     {u"&#128512;", 2, 9},     {u"&x;", 0, 3},
      {u"&;", 0, 2},        {u"&", 0, 1},             {u"&#1234567890;", 0, 13},
      {u"&CounterClockwiseContourIntegral;", 0, 33},
  };
  for (const auto& c : cases) {
    std::u16string source = c.source;
    ScanBuffer buffer(&source, 0, static_cast<std::int32_t>(source.size()));
    // A value no row expects, so a call that leaves length unset fails the comparison.
    std::int32_t length = -1;
    char16_t out[2];
    EXPECT_EQ(decodeEntity(buffer, 0, length, out), c.units) << text::fromUtf16(source);
    EXPECT_EQ(length, c.length) << text::fromUtf16(source);
  }
}

TEST(TextUtilitiesTest, WithoutTheTableOnlyNamedEntitiesStayUndecoded) {
  const char* saved = std::getenv("VELTRIN_RESOURCES");
  // Copied because the setenv call below may invalidate the pointer from getenv; afterwards saved
  // is used just to tell an unset variable from an empty one.
  std::string kept = saved ? saved : "";
  std::filesystem::path empty = std::filesystem::temp_directory_path() / ("no-entities-" + std::to_string(::getpid()));
  std::filesystem::create_directories(empty);
  ::setenv("VELTRIN_RESOURCES", empty.c_str(), 1);
  // The table is kept once loaded, so it must be dropped for the new folder to take effect.
  forgetEntityTable();
  EXPECT_EQ(stringByReplacingEntities(std::string_view("&eacute;&gt;&#65;")), "&eacute;>A");
  if (saved) ::setenv("VELTRIN_RESOURCES", kept.c_str(), 1);
  else ::unsetenv("VELTRIN_RESOURCES");
  // Dropped again after the variable is back, otherwise the missing table would carry over; the
  // last check shows that names decode once more.
  forgetEntityTable();
  std::filesystem::remove_all(empty);
  EXPECT_EQ(stringByReplacingEntities(std::string_view("&eacute;")), "\u00e9");
}

TEST(TextUtilitiesTest, AttributesOfOneTag) {
  using Attributes = std::vector<MarkupAttributes::Entry>;
  struct Case {
    const char* tag;
    bool caseSensitive;
    Attributes attributes;
  };
  // Names are lowered unless case matters, a name without a value holds nullopt, and a repeated
  // name keeps one entry with the last value. An unquoted value ends at a character such as % or a
  // dot, so 100% gives 100 and a.png gives a. A stray quoted string ends the list, which is why
  // c=1 is missing from its row.
  const std::vector<Case> cases = {
      {"<a href=\"x\" B=1 c>", false, {{"href", "x"}, {"b", "1"}, {"c", std::nullopt}}},
      {"<a href=\"x\" B=1 c>", true, {{"href", "x"}, {"B", "1"}, {"c", std::nullopt}}},
      {"<td width=100%>", false, {{"width", "100"}}},
      {"<p a='1' a='2'>", false, {{"a", "2"}}},
      {"<x t = 'a \"b\"' u=\"&lt;&#x263A;&eacute;\"/>", false, {{"t", "a \"b\""}, {"u", "<\u263a\u00e9"}}},
      {"<br/>", false, {}},
      {"<img src=a.png />", false, {{"src", "a"}}},
      {"<a b='unclosed>", false, {{"b", "unclosed"}}},
      {"<a b=\"x\" 'stray' c=1>", false, {{"b", "x"}}},
      {"<p>", false, {}},
  };
  for (const auto& c : cases) {
    std::u16string source = text::toUtf16(c.tag);
    auto attributes = parseElementAttributesWithRange(source, {0, static_cast<std::uint32_t>(source.size())}, c.caseSensitive);
    EXPECT_EQ(attributes.entries(), c.attributes) << c.tag;
  }
  // A value far into a long document decodes like one at the start.
  std::u16string longDocument = std::u16string(200000, u'x') + u"<a t='&eacute;&#233;&amp;'>";
  // The range is location and length: the tag begins after 200000 filler characters and is 27
  // long.
  auto far = parseElementAttributesWithRange(longDocument, {200000, 27}, false);
  ASSERT_NE(far.find("t"), nullptr);
  EXPECT_EQ(far.find("t")->second, "\u00e9\u00e9&");
}

TEST(TextUtilitiesTest, StripTags) {
  struct Case {
    const char* source;
    const char* stripped;
  };
  // Runs of white space in the source shrink to one space and vanish at the start, but spaces
  // written as entities are kept one by one. Paragraph and br tags give two line breaks, though
  // none before the first text. Script contents are dropped whole, CDATA text is kept as it
  // stands, and a < followed by a space is ordinary text.
  const std::vector<Case> cases = {
      {"<p>a  b</p><p>c", "a b\n\nc"},
      {"  a  ", "a "},
      {"a&amp;b", "a&b"},
      {"x<script>var a = '<p>';</script>y", "xy"},
      {"x<SCRIPT>z</Script>y", "xy"},
      {"a<br>b<br/>c<br>", "a\n\nb\n\nc\n\n"},
      {"<!-- c -->a<?pi x?><!DOCTYPE d>b<![CDATA[ <c> ]]>", "ab <c> "},
      {"&eacute;&nbsp; &#32;&#32;&unknown;", "\u00e9\u00a0   &unknown;"},
      {"<div>\n\t one\n two </div>", "one two "},
      {"x < y & z", "x < y & z"},
  };
  for (const auto& c : cases) EXPECT_EQ(stripTags(std::string_view(c.source)), c.stripped) << c.source;

  // Longer than the strip buffer, and a chunk longer than the buffer itself.
  std::string runs;
  std::string expected;
  // The words and their spaces alone come to 43890 characters (20000 letters, 18890 digits, 5000
  // spaces), in many small pieces; the z run after them arrives as one.
  for (int i = 0; i < 5000; ++i) {
    runs += "<b>word" + std::to_string(i) + "</b> ";
    expected += "word" + std::to_string(i) + " ";
  }
  runs += std::string(30000, 'z');
  expected += std::string(30000, 'z');
  EXPECT_EQ(stripTags(std::string_view(runs)), expected);
}

TEST(TextUtilitiesTest, SmallConversions) {
  struct HexCase {
    const char* digits;
    std::int32_t value;
  };
  // Reading stops at the first character that is not a hex digit, so 1g2 gives 1 and no digits
  // give 0. Eight digits fill all 32 bits, which makes FFFFFFFF come out as -1.
  for (const auto& c : std::vector<HexCase>{{"41", 65}, {"fF", 255}, {"1g2", 1}, {"", 0}, {"xyz", 0},
                                            {"7FFFFFFF", 2147483647}, {"FFFFFFFF", -1}}) {
    EXPECT_EQ(hexValue(std::string_view(c.digits)), c.value) << c.digits;
  }
  struct EncodingCase {
    std::optional<std::string> contentType;
    unsigned encoding;
  };
  // An unrecognised charset gets the same result as ISO-8859-1, while a missing content type gets
  // the one for UTF-8.
  for (const auto& c : std::vector<EncodingCase>{{"text/html; charset=UTF-8", 4},
                                                 {"text/html; charset=ISO-8859-1", 5},
                                                 {"text/html; charset=windows-1252", 12},
                                                 {"text/html; charset=Shift_JIS", 5},
                                                 {"text/xml; encoding=koi8-r", 5},
                                                 {"text/plain", 5},
                                                 {std::nullopt, 4}}) {
    EXPECT_EQ(encodingForContentType(c.contentType), c.encoding) << c.contentType.value_or("nil");
  }
  ::testing::internal::CaptureStderr();
  encodingForContentType(std::string("text/xml; encoding=koi8-r"));
  encodingForContentType(std::string("text/html; charset=Shift_JIS"));
  // One line for two calls: the unknown charset= value falls back silently.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "unknown encoding: text/xml; encoding=koi8-r\n");

  EXPECT_EQ(stringByAddingPercentEscaping("a b/\u00e9%"), "a%20b/%C3%A9%25");
  EXPECT_EQ(stringByRemovingPercentEscaping("a%20b%C3%A9"), "a b\u00e9");
  // A malformed escape fails the whole string instead of giving a partial result.
  EXPECT_EQ(stringByRemovingPercentEscaping("bad%zz"), std::nullopt);
}

TEST(TextUtilitiesTest, ElementFromOneTag) {
  auto made = element("<A Href='x' checked>");
  EXPECT_EQ(made->tagNameText(), "A");
  EXPECT_FALSE(made->caseSensative());
  // The whole tag, 20 characters. The tag name keeps its case, while attribute names and key() are
  // lowered.
  EXPECT_EQ(made->range(), (MarkupRange{0, 20}));
  ASSERT_NE(made->attribute("href"), nullptr);
  EXPECT_EQ(*made->attribute("href"), "x");
  EXPECT_EQ(made->description(), "<A href='x' checked='<null>'>");
  EXPECT_EQ(made->key(), "a");
}

}  // namespace
}  // namespace veltrin
