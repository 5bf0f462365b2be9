/*
 * Checks how tweet text is marked up, measured and turned into row heights. The first tests call
 * the static functions of TweetTextLayout with fixed input; the later ones build statuses from
 * small dictionaries and compare their heights with what the static row functions give for the
 * measured text. Every status is made while a FakeModelApp is alive in the same test, and one test
 * changes its font size and theme between calls to see which results are kept and which are
 * rebuilt.
 */
#include <gtest/gtest.h>

#include <string>

#include "Classes/store/MyStatus.h"
#include "Classes/store/MyStatusMini.h"
#include "Classes/store/SearchItem.h"
#include "Classes/store/TweetTextLayout.h"
#include "FakeModelApp.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/StringDrawing.h"

namespace veltrin {
namespace {

using platform::foundation::Dictionary;
using platform::foundation::Range;
using platform::foundation::Value;
using platform::graphics::Color;
using platform::graphics::Font;
using testing::FakeModelApp;
namespace text = platform::foundation::text;

// A retweet is an outer status with its own id and user but no text, wrapping the tweet as its
// retweeted_status, so a height measured from it can only come from the inner text.
Value statusWithText(const std::string& tweet, bool retweet = false) {
  Value status(Dictionary{{"id_str", "1"}, {"text", tweet}, {"user", Value(Dictionary{{"screen_name", "alice"}})}});
  if (!retweet) return status;
  return Value(Dictionary{{"id_str", "2"}, {"user", Value(Dictionary{{"screen_name", "x"}})}, {"retweeted_status", status}});
}

// The marker of `name` over the UTF-16 range of `piece` (its `occurrence`th appearance) in `tweet`.
const std::string* markerAt(const platform::graphics::AttributedString& marked, const std::string& tweet,
                            const std::string& piece, const char* name, Range* effective = nullptr) {
  // The search gives the first appearance, so the piece must be long enough to pick the right
  // place: "@b" alone would land in "@bob", while "@b " with its blank lands in "a@b c#d".
  const Range where = text::find(tweet, piece);
  EXPECT_TRUE(where.found()) << piece;
  return marked.attributesAt(where.location, effective).value(name);
}

TEST(TweetTextLayoutTest, MarksLinksNamesAndTags) {
  const std::string tweet = "see http://a.example/x?q=1 hi @bob, @bob ＃全角 a@b c#d #tag!";
  const Color base = Color::white();
  const auto marked = TweetTextLayout::markedText(tweet, 18, base);
  Range range;
  const std::string* link = markerAt(marked, tweet, "http://", TweetTextLayout::kIsLink, &range);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(*link, "http://a.example/x?q=1");
  // "see " takes units 0 to 3 and the link is 22 units long, so the marker must cover the whole
  // link, query included, and stop at the blank after it.
  EXPECT_EQ(range, (Range{4, 22}));
  EXPECT_EQ(marked.attributesAt(4).foregroundColor, TweetTextLayout::linkColour());

  // both occurrences of the same name
  const std::size_t first = text::find(tweet, "@bob").location;
  // Searching backwards finds the last "@bob", at unit 36; the first is at 30. Both need a marker
  // of their own, which marking only the first match of a name would miss.
  const std::size_t second = text::find(tweet, "@bob", text::Backwards).location;
  ASSERT_NE(marked.attributesAt(first).value(TweetTextLayout::kIsUsername), nullptr);
  ASSERT_NE(marked.attributesAt(second).value(TweetTextLayout::kIsUsername), nullptr);
  EXPECT_EQ(*marked.attributesAt(second).value(TweetTextLayout::kIsUsername), "@bob");

  // a tag after a blank starts at the blank; a fullwidth number sign starts one too
  const std::size_t blankBeforeTag = text::find(tweet, " #tag").location;
  const std::string* tag = marked.attributesAt(blankBeforeTag).value(TweetTextLayout::kIsHashtag);
  ASSERT_NE(tag, nullptr);
  // The value holds the leading blank as well as the tag, and it ends before the exclamation mark.
  EXPECT_EQ(*tag, " #tag");
  EXPECT_EQ(marked.attributesAt(blankBeforeTag).foregroundColor, Color::gray());
  const std::string* wide = markerAt(marked, tweet, " ＃全角", TweetTextLayout::kIsHashtag);
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(*wide, " ＃全角");

  // "@b" is no name, "c#d" no tag; plain text carries only font and colour
  EXPECT_EQ(markerAt(marked, tweet, "@b ", TweetTextLayout::kIsUsername), nullptr);
  EXPECT_EQ(markerAt(marked, tweet, "#d", TweetTextLayout::kIsHashtag), nullptr);
  // Unit 0 is the "s" of "see", outside every marked stretch.
  const auto& plain = marked.attributesAt(0);
  EXPECT_TRUE(plain.custom.empty());
  EXPECT_EQ(plain.foregroundColor, base);
  ASSERT_TRUE(plain.font.has_value());
  EXPECT_EQ(plain.font->fontName(), "Helvetica");
  EXPECT_EQ(plain.font->pointSize(), 18);

  // At the very start of the text a tag has no blank to take in, so its value begins at the number
  // sign. A number sign inside a word starts none.
  EXPECT_EQ(MyStatus::scanStringForHashtags("#first and x#no"), (std::vector<std::string>{"#first"}));
  // A single letter after the at sign is too short for a name, and a repeated name is listed once
  // per appearance.
  EXPECT_EQ(MyStatus::scanStringForUsernames("@ab @c @ab"), (std::vector<std::string>{"@ab", "@ab"}));
}

TEST(TweetTextLayoutTest, TextHeightIsTheSumOfLineHeightsPlusFour) {
  const Font helvetica("Helvetica", 18);
  // The extra 4 is part of each line's height, not added once for the whole text: three lines are
  // expected to give three times this value.
  const float line = static_cast<float>(helvetica.ascender()) - static_cast<float>(helvetica.descender()) +
                     static_cast<float>(helvetica.leading()) + 4.0f;
  auto framesetter = TweetTextLayout::framesetter("one line", 18, Color::white());
  // The width leaves room for these short lines, so the number of lines is set by the line breaks
  // alone.
  EXPECT_NEAR(TweetTextLayout::heightForWidth(*framesetter, 601), line, 0.01);
  framesetter = TweetTextLayout::framesetter("one\ntwo\nthree", 18, Color::white());
  EXPECT_NEAR(TweetTextLayout::heightForWidth(*framesetter, 601), 3 * line, 0.03);
}

TEST(TweetTextLayoutTest, RowHeightThresholds) {
  struct Case {
    float textHeight;
    bool retweet;
    int bonus;
    int expected;
  };
  // The threshold is 57, inclusive: just below it a row gets the minimum of 102, at it 112. The
  // bonus counts only for a retweet below the threshold (102 + 30 = 132, 102 + 20 = 122); from 57
  // on, a retweet adds 20 whatever the bonus is, so both give 132. The height 80.7 gives 135,
  // which fits adding 55 and dropping the fraction.
  const Case cases[] = {
      {56.9f, false, 30, 102}, {56.9f, true, 30, 132}, {56.9f, true, 20, 122},
      {57.0f, false, 30, 112}, {57.0f, true, 30, 132}, {57.0f, true, 20, 132},
      {80.7f, false, 20, 135}, {0.0f, false, 30, 102},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TweetTextLayout::rowHeight(c.textHeight, c.retweet, c.bonus), c.expected)
        << c.textHeight << " " << c.retweet << " " << c.bonus;
  }
}

TEST(TweetTextLayoutTest, TweetRowHeightsFollowTheLaidOutText) {
  FakeModelApp app;
  for (bool retweet : {false, true}) {
    for (const char* tweet : {"short", "one\ntwo", "one\ntwo\nthree", "one\ntwo\nthree\nfour\nfive"}) {
      SCOPED_TRACE(tweet);
      // Heights are kept once measured, so each text and each kind of status needs a new object.
      MyStatus status(statusWithText(tweet, retweet));
      SearchItem result(Value(Dictionary{{"id_str", "5"}, {"text", tweet}}));
      struct Layout {
        float (MyStatus::*height)();
        float (SearchItem::*searchHeight)();
        // Must equal the width the paired height methods lay their text out in, or the heights
        // compared below would belong to different line breaks.
        double width;
        int bonus;
      };
      const Layout layouts[] = {
          {&MyStatus::portraitHeight, &SearchItem::portraitHeight, 601, 30},
          {&MyStatus::landscapeHeight, &SearchItem::landscapeHeight, 345, 20},
          {&MyStatus::landscapeHeightList, &SearchItem::landscapeHeightList, 857, 20},
      };
      for (const Layout& layout : layouts) {
        // Measured on the status and used for the search result too, since both hold the same
        // text. The search row is never a retweet, so it is compared without one even in the
        // retweet pass.
        const float textHeight = status.heightForAttributedStringWithWidth(layout.width);
        EXPECT_EQ((status.*layout.height)(), TweetTextLayout::rowHeight(textHeight, retweet, layout.bonus));
        EXPECT_EQ((result.*layout.searchHeight)(), TweetTextLayout::rowHeight(textHeight, false, 0));
      }
    }
  }
  // two lines stay below the threshold, three do not
  EXPECT_EQ(MyStatus(statusWithText("one\ntwo")).portraitHeight(), 102);
  // Above 112 means the text is taller than 57, so the row has started to grow with it.
  EXPECT_GT(MyStatus(statusWithText("one\ntwo\nthree")).portraitHeight(), 112);
}

TEST(TweetTextLayoutTest, HeightsAreMeasuredOnceAndLayoutsRebuiltOnlyOnChange) {
  FakeModelApp app;
  MyStatus status(statusWithText("one\ntwo\nthree"));
  // This first call measures and stores the height, so it has to come before the font size
  // changes.
  const float portrait = status.portraitHeight();
  auto framesetter = status.getFrameSetter();
  EXPECT_EQ(status.getFrameSetter(), framesetter);

  app.fontSizeSetting = 28;
  auto larger = status.getFrameSetter();
  EXPECT_NE(larger, framesetter);
  EXPECT_EQ(larger->attributedString().attributesAt(0).font->pointSize(), 28);
  // Three lines at size 28 would be taller than at 18, so an equal height shows that nothing was
  // measured again.
  EXPECT_EQ(status.portraitHeight(), portrait);  // cached

  // Only the theme changes here, so the new framesetter is due to the colour alone.
  app.theme = 1;
  auto light = status.getFrameSetter();
  EXPECT_NE(light, larger);
  EXPECT_EQ(light->attributedString().attributesAt(0).foregroundColor, app.CellFontColor2());
  EXPECT_EQ(status.getFrameSetter(), light);
}

TEST(TweetTextLayoutTest, CompactRowHeights) {
  struct Case {
    double h;
    bool retweet;
    float portrait, landscape;
  };
  // Portrait stays at 92 until the text reaches 58 and then jumps to the height plus 50. Landscape
  // takes the larger of 102 and the height plus 50, so 51 gives 102 and 57.9 gives 107.9. A
  // retweet adds 20 to either.
  const Case cases[] = {
      {0, false, 92, 102},       {51, false, 92, 102},   {51, true, 112, 122}, {52, false, 92, 102},
      {57.9, false, 92, 107.9f}, {58, false, 108, 108}, {58, true, 128, 128},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.h);
    EXPECT_FLOAT_EQ(MyStatusMini::portraitRowHeight(c.h, c.retweet), c.portrait);
    EXPECT_FLOAT_EQ(MyStatusMini::landscapeRowHeight(c.h, c.retweet), c.landscape);
  }

  FakeModelApp app;
  const std::string tweet = "a\nb\nc\nd";
  using platform::graphics::StringDrawing;
  // The height limit of 1000 is far above four lines, so the text is measured whole.
  const double portraitH =
      StringDrawing::sizeWithFont(tweet, Font::systemFont(18), {MyStatusMini::kPortraitWidth, 1000}).height;
  const double landscapeH =
      StringDrawing::sizeWithFont(tweet, Font::systemFont(18), {MyStatusMini::kLandscapeWidth, 1000}).height;
  MyStatusMini mini(statusWithText(tweet));
  EXPECT_FLOAT_EQ(mini.portraitHeight(), MyStatusMini::portraitRowHeight(portraitH, false));
  EXPECT_FLOAT_EQ(mini.landscapeHeight(), MyStatusMini::landscapeRowHeight(landscapeH, false));
  EXPECT_GT(mini.portraitHeight(), 92);
  EXPECT_EQ(MyStatusMini(statusWithText("short")).portraitHeight(), 92);
  EXPECT_EQ(MyStatusMini(statusWithText("short", true)).landscapeHeight(), 122);
}

}  // namespace
}  // namespace veltrin
