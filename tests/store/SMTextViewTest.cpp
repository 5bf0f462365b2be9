/*
 * Draws a tweet's text in an SMTextView and sends it touches, then checks what reaches the fake
 * app and how often the view lays out. A tap is resolved against the frame left by the last
 * successful draw, so a test has to display the view before it can aim at a word. The view does
 * not keep its status alive, which is why the tests hold the status in a local variable of their
 * own.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Classes/store/MyStatus.h"
#include "Classes/store/SMTextView.h"
#include "Classes/store/SearchItem.h"
#include "FakeModelApp.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Event.h"
#include "platform/ui/Touch.h"

namespace veltrin {
namespace {

using platform::foundation::Dictionary;
using platform::foundation::Value;
using platform::ui::Point;
using platform::ui::Rect;
using testing::FakeModelApp;
namespace text = platform::foundation::text;

constexpr const char* kTweet = "see http://a.example/x and @carol on #tags";

std::shared_ptr<MyStatus> tweet(const std::string& body = kTweet) {
  return std::make_shared<MyStatus>(
      Value(Dictionary{{"id_str", "1"}, {"text", body}, {"user", Value(Dictionary{{"screen_name", "alice"}})}}));
}

class SMTextViewTest : public ::testing::Test {
 protected:
  // The view is returned undrawn. Its string is kTweet whatever the status holds, which lets a
  // test change the status alone.
  std::shared_ptr<SMTextView> makeView(const std::shared_ptr<FrameSetterSource>& status) {
    auto view = std::make_shared<SMTextView>(Rect(0, 0, 601, 120));
    view->setFontWithName("Helvetica", 18);
    view->setString(kTweet);
    view->setStatus(status);
    return view;
  }

  void tap(const std::shared_ptr<SMTextView>& view, Point at) {
    platform::ui::Touch touch(view, at, 1, platform::ui::Touch::Phase::Began);
    platform::ui::Event event{{touch}, 0};
    view->touchesBegan({touch}, event);
  }

  // A point inside the first line, a little right of where `piece` starts.
  Point pointAt(const std::shared_ptr<SMTextView>& view, const std::string& piece) {
    // Needs a view that has been drawn, since tFrame() is null before that. The piece must also
    // lie on the first line, because only that line is measured. The few points added to the
    // offset move the touch off the boundary between two characters.
    const auto& line = view->tFrame()->lines().front();
    const std::size_t index = text::find(kTweet, piece).location;
    return Point{line.offsetForStringIndex(index) + 4, line.ascent() * 0.6};
  }

  FakeModelApp app_;
};

TEST_F(SMTextViewTest, TapsOnLinkNameAndTagReachShowURL) {
  auto status = tweet();
  auto view = makeView(status);
  view->displayIfNeeded();
  ASSERT_NE(view->tFrame(), nullptr);

  struct Case {
    const char* piece;
    const char* shown;
    int type;
  };
  // The shown text is the pattern's whole match, so a tag brings the space in front of it:
  // touching "#tags" shows " #tags". The type tells link (0), name (1) and tag (2) apart.
  const Case cases[] = {{"http://", "http://a.example/x", 0}, {"@carol", "@carol", 1}, {"#tags", " #tags", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.piece);
    app_.shown.clear();
    tap(view, pointAt(view, c.piece));
    ASSERT_EQ(app_.shown.size(), 1u);
    EXPECT_EQ(app_.shown[0].first, c.shown);
    EXPECT_EQ(app_.shown[0].second, c.type);
  }
  app_.shown.clear();
  tap(view, pointAt(view, "see"));
  // Near the bottom of the 120-point view, below the single line of text.
  tap(view, Point{10, 110});
  EXPECT_TRUE(app_.shown.empty());
}

TEST_F(SMTextViewTest, SearchResultsDrawAndRouteTapsToo) {
  auto result = std::make_shared<SearchItem>(Value(Dictionary{{"id_str", "1"}, {"text", kTweet}}));
  auto view = makeView(result);
  view->displayIfNeeded();
  tap(view, pointAt(view, "@carol"));
  ASSERT_EQ(app_.shown.size(), 1u);
  EXPECT_EQ(app_.shown[0], (std::pair<std::string, int>{"@carol", 1}));
}

TEST_F(SMTextViewTest, NothingBeforeTheFirstDrawOrWithoutWhatDrawingNeeds) {
  auto status = tweet();
  auto view = makeView(status);
  tap(view, Point{60, 10});
  EXPECT_TRUE(app_.shown.empty());

  auto noSize = makeView(status);
  // With no font size there is nothing to lay out, so the display pass leaves the frame null.
  noSize->setFontSize(0);
  noSize->displayIfNeeded();
  EXPECT_EQ(noSize->tFrame(), nullptr);

  auto noText = std::make_shared<SMTextView>(Rect(0, 0, 601, 120));
  noText->setFontWithName("Helvetica", 18);
  noText->setStatus(status);
  noText->displayIfNeeded();
  EXPECT_EQ(noText->tFrame(), nullptr);

  // after a draw, a view that can no longer draw still answers taps from its last frame
  view->displayIfNeeded();
  view->setFontSize(0);
  view->displayIfNeeded();
  tap(view, pointAt(view, "@carol"));
  // The earlier tap came before the first draw and added nothing, so the one entry is from this
  // tap.
  EXPECT_EQ(app_.shown.size(), 1u);

  // a tweet that is gone is not drawn
  auto orphan = makeView(tweet());
  // The tweet was a temporary that ended with the makeView call, so the view has no status left
  // when it comes to draw.
  orphan->displayIfNeeded();
  EXPECT_EQ(orphan->tFrame(), nullptr);
}

TEST_F(SMTextViewTest, LaysOutOncePerTextFontSizeThemeAndSize) {
  auto status = tweet();
  auto view = makeView(status);
  // Marking the view dirty forces a real draw each time; three draws sharing one layout show that
  // the layout is reused.
  for (int draw = 0; draw < 3; ++draw) {
    view->setNeedsDisplay();
    view->displayIfNeeded();
  }
  EXPECT_EQ(view->drawCount(), 3);
  EXPECT_EQ(view->layoutCount(), 1);

  app_.theme = 1;  // a new colour: the tweet lays out again, and so does the view
  view->setNeedsDisplay();
  view->displayIfNeeded();
  EXPECT_EQ(view->layoutCount(), 2);
  // A higher layout count alone would not show that the new colour was used, so the first run of
  // the new frame is read too.
  const auto& colour = view->tFrame()->lines().front().runs().front().attributes().foregroundColor;
  ASSERT_TRUE(colour.has_value());
  EXPECT_EQ(*colour, app_.CellFontColor2());

  app_.fontSizeSetting = 24;
  view->setNeedsDisplay();
  view->displayIfNeeded();
  EXPECT_EQ(view->layoutCount(), 3);

  view->setFrame(Rect(0, 0, 345, 120));
  view->setNeedsDisplay();
  view->displayIfNeeded();
  EXPECT_EQ(view->layoutCount(), 4);

  auto other = tweet("another text");
  view->setStatus(other);
  // No setNeedsDisplay here: giving the view another status has to mark it dirty by itself.
  view->displayIfNeeded();
  EXPECT_EQ(view->layoutCount(), 5);
}

TEST_F(SMTextViewTest, DrawingRecordsTheTextAndImplicitAnimationsAreOff) {
  auto status = tweet();
  auto view = makeView(status);
  view->displayIfNeeded();
  ASSERT_NE(view->lastDrawing(), nullptr);
  EXPECT_FALSE(view->lastDrawing()->commands().empty());
  EXPECT_EQ(view->backgroundColor(), platform::ui::Color::clear());
  // A null action for a key keeps the layer from animating a change to it, so redrawn text appears
  // at once instead of fading or sliding in.
  for (const char* key : {"onOrderOut", "sublayers", "contents", "bounds", "opacity", "position"}) {
    EXPECT_TRUE(view->layer().hasNullAction(key)) << key;
  }
}

}  // namespace
}  // namespace veltrin
