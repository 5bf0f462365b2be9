// What a person sees of the home screen's frame: the top toolbar across the screen with its title clear of
// its items, the pane's icons inside their buttons, and the rows' retweeter avatars.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <tuple>

#include "Classes/store/SMTextView.h"
#include "Classes/timeline/StatusRowViews.h"
#include "TimelineTestSupport.h"
#include "platform/display/ViewRenderer.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/Window.h"
#include "support/BidiCases.h"
#include "support/BidiReference.h"
#include "support/HostileStatuses.h"
#include "support/InkMask.h"
#include "support/controls/ControlFinder.h"

namespace veltrin::testing {
namespace {

using platform::graphics::Color;
using platform::ui::Rect;

bool overlaps(const Rect& a, const Rect& b) {
  return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

bool inside(const Rect& inner, const Rect& outer) {
  return inner.minX() >= outer.minX() && inner.minY() >= outer.minY() && inner.maxX() <= outer.maxX() &&
         inner.maxY() <= outer.maxY();
}

class TimelineLookTest : public TimelineScreenTest {
 protected:
  void showOn(int orientation, int theme) {
    shell.orientation = orientation;
    shell.theme = theme;
    for (std::uint64_t id : {30, 20, 10}) shell.list.push_back(readRow(std::to_string(id)));
    load();
    putOnScreen();
    screen->initializeFirstLoad();
    platform::ui::TestDriver::layoutAndDisplayWindows();
  }
};

TEST_F(TimelineLookTest, TheTopToolbarSpansTheScreenWithItsTitleClearOfEveryItem) {
  struct Case {
    int orientation, theme;
    double width;
  };
  for (const Case& c : {Case{1, 0, 1024}, Case{1, 1, 1024}, Case{0, 0, 768}, Case{0, 1, 768}}) {
    SCOPED_TRACE("orientation " + std::to_string(c.orientation) + ", theme " + std::to_string(c.theme));
    shell.list.clear();
    showOn(c.orientation, c.theme);
    auto& bar = *screen->topToolBar;
    EXPECT_EQ(bar.frame(), Rect(0, 0, c.width, 44)) << "the bar reaches the screen's right edge";

    auto& filter = *screen->theSearchBar;
    EXPECT_DOUBLE_EQ(filter.frame().maxX(), c.width) << "the filter bar stands at the bar's right end";
    EXPECT_EQ(filter.hasTintColor(), c.theme == 0) << "the dark look tints the filter bar like its toolbar";
    EXPECT_EQ(screen->theToolBar->hasTintColor(), c.theme == 0) << "the pane's toolbar too";
    if (c.theme == 0) {
      EXPECT_EQ(filter.tintColor(), Color::fromWhite(0.25));
      EXPECT_EQ(screen->theToolBar->tintColor(), Color::fromWhite(0.25));
    }

    auto& title = *screen->titleLabel;
    EXPECT_EQ(title.text(), shell.username);
    const double needed = platform::graphics::StringDrawing::sizeWithFont(title.text(), title.font()).width;
    EXPECT_LE(needed, title.frame().width()) << "the whole name shows";
    for (const auto& item : bar.items()) {
      auto view = item ? item->itemView() : nullptr;
      if (!view || view.get() == &title) continue;
      EXPECT_FALSE(overlaps(title.frame(), view->frame())) << "the title runs under an item at x " << view->frame().minX();
    }
    EXPECT_FALSE(overlaps(title.frame(), filter.frame()));
  }
}

TEST_F(TimelineLookTest, ThePanesIconsLieInsideTheirButtonsAndAreReachedByName) {
  for (int theme : {0, 1}) {
    SCOPED_TRACE("theme " + std::to_string(theme));
    shell.list.clear();
    showOn(0, theme);
    ASSERT_TRUE(platform::ui::TestDriver::selectRow(*screen->tableView, platform::ui::IndexPath::forRow(0, 0)));
    platform::ui::TestDriver::advance(1);
    ASSERT_TRUE(screen->sliden);

    // Icons only: no title text beside them, and each one drawn within its own button.
    for (const auto& sub : screen->theToolBar->subviews()) {
      auto* button = dynamic_cast<platform::ui::Button*>(sub.get());
      if (!button || button == screen->threadButton->itemView().get()) continue;  // the titled Conversation item
      SCOPED_TRACE(button->accessibilityLabel());
      EXPECT_FALSE(button->accessibilityLabel().empty());
      EXPECT_TRUE(button->currentTitle().empty());
      if (!button->currentImage().isNull()) {
        EXPECT_TRUE(inside(button->imageView()->frame(), button->bounds())) << "the icon hangs over the bar";
      }
    }
    auto star = screen->faveIcon->imageView();
    EXPECT_TRUE(inside(star->frame(), screen->faveIcon->bounds())) << "the favourite mark hangs out of its button";

    // The bar's item and its icon button are one control at one place.
    auto hide = ControlFinder::all(*window, ControlFinder::Query::accessibilityLabel("Hide"));
    ASSERT_FALSE(hide.empty());
    ASSERT_TRUE(hide.front().tap());
    platform::ui::TestDriver::advance(1);
    EXPECT_FALSE(screen->sliden) << "the list covers the pane again";
  }
}

TEST_F(TimelineLookTest, OnlyARetweetsRowShowsTheRetweetersAvatar) {
  shell.list.push_back(readRow("30"));
  using platform::foundation::Dictionary;
  auto retweet = std::make_shared<MyStatus>(platform::foundation::Value(Dictionary{
      {"id_str", "20"}, {"user", Dictionary{{"screen_name", "rita"}}},
      {"retweeted_status", Dictionary{{"id_str", "20"}, {"text", "hi"}, {"user", Dictionary{{"screen_name", "olga"}}}}}}));
  retweet->setToRead(true);
  retweet->setR_c(1);
  shell.list.push_back(retweet);
  shell.list.push_back(readRow("10"));
  load();
  putOnScreen();
  for (int row = 0; row < 3; ++row) {
    auto cell = std::dynamic_pointer_cast<TimeZoneCell>(
        screen->tableView->cellForRow(platform::ui::IndexPath::forRow(row, 0)));
    ASSERT_TRUE(cell) << row;
    EXPECT_EQ(cell->imvRT()->isHidden(), row != 1) << "row " << row;
    if (!cell->imvRT()->isHidden()) {
      EXPECT_LE(cell->imvRT()->frame().maxY(), cell->contentView()->bounds().size.height) << "it fits its row";
    }
  }
}

// A row sets its status's text as the pane's page does: each paragraph in the direction of its first
// strong letter outside its tags, mentions and links, each of those an isolated run. Read from the drawn
// row, each line's ink lies where the algorithm's runs of that line put it (an Arabic tag's "#" on its
// right, a Latin one's on its left, a link whole, closing punctuation at the sentence's end), against the
// right edge of the text for a right-to-left status; and every line stands as far below the one before as
// in any other row, on the narrow list and on the wide one.
TEST_F(TimelineLookTest, EachStatusReadsInTheDirectionOfItsFirstStrongLetterWithItsEntitiesIsolated) {
  using platform::foundation::Dictionary;
  const platform::graphics::Font font("Helvetica", StatusRowViews::fontSize());
  for (const BidiCase& c : bidiCases()) {
    for (int split : {1, 0}) {
      SCOPED_TRACE(std::string(c.name) + (split ? ", narrow list" : ", wide list"));
      shell.list.clear();
      auto status = std::make_shared<MyStatus>(platform::foundation::Value(Dictionary{
          {"id_str", "30"}, {"text", c.text}, {"user", Dictionary{{"screen_name", "farah"}}},
          {"created_at", "Tue Feb 02 10:00:00 +0000 2010"}}));
      status->setToRead(true);
      status->setR_c(1);
      shell.list.push_back(status);
      shell.orientation = 1;
      shell.splitSetting = split;
      load();
      putOnScreen();
      platform::ui::TestDriver::layoutAndDisplayWindows();
      auto cell = screen->tableView->cellForRow(platform::ui::IndexPath::forRow(0, 0));
      ASSERT_TRUE(cell);
      auto textView = cell->contentView()->viewWithTagAs<SMTextView>(1);
      ASSERT_TRUE(textView && textView->tFrame());
      platform::display::ViewRenderer renderer;
      const auto with = renderer.renderToImage(*cell);
      textView->setHidden(true);
      const auto without = renderer.renderToImage(*cell);
      textView->setHidden(false);
      const auto& frame = *textView->tFrame();
      ASSERT_GE(frame.lines().size(), 1u);
      const auto isolated = BidiReference::rangesOf(c.text, c.entities);
      ASSERT_EQ(isolated.size(), c.entities.size());
      EXPECT_EQ(BidiReference::paragraphRightToLeft(c.text, frame.lines()[0].stringRange(), isolated), c.rightToLeft);
      const double textWidth = frame.frameRect().width();
      for (std::size_t l = 0; l < frame.lines().size(); ++l) {
        SCOPED_TRACE("line " + std::to_string(l));
        const auto& line = frame.lines()[l];
        EXPECT_NEAR(line.ascent() + line.descent() + line.leading(), font.lineHeight(), 1e-3) << "the line stands apart";
        // The view draws its frame 1000 points high, flipped: a baseline lies that far above the frame's bottom.
        // Read about the baseline, clear of the deepest and tallest letters of the lines above and below.
        const double baseline = 1000 - frame.lineOrigins()[l].y;
        const double above = 0.7 * line.ascent(), below = 0.5 * line.descent();
        const Rect band(0, baseline - above, textView->bounds().size.width, above + below);
        // Links and tags are drawn in paler inks than the status's black.
        const InkMask drawn = InkMask::difference(with, without, textView->convertRectToView(band, cell.get()), 32);
        const InkMask expected =
            InkMask::opaque(BidiReference::drawnInOrder(c.text, line.stringRange(), font, {1000, 40}, isolated),
                            Rect(0, line.ascent() - above, 1000, above + below));
        ASSERT_GT(expected.inked(), 100);
        EXPECT_LE(drawn.disagreements(expected), expected.inked() / 50);
        const Rect ink = drawn.inkBounds();
        if (c.rightToLeft) {
          EXPECT_NEAR(ink.maxX(), textWidth, 4) << "off the right edge";
        } else {
          EXPECT_NEAR(ink.minX(), 0, 4) << "off the left edge";
        }
      }
    }
  }
}

double luminance(double r, double g, double b) {
  auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
}

TEST_F(TimelineLookTest, TheChosenRowsAgeReadsAgainstItsSelectedBackground) {
  for (int theme : {0, 1}) {
    SCOPED_TRACE("theme " + std::to_string(theme));
    shell.list.clear();
    showOn(1, theme);
    ASSERT_TRUE(platform::ui::TestDriver::selectRow(*screen->tableView, platform::ui::IndexPath::forRow(0, 0)));
    platform::ui::TestDriver::layoutAndDisplayWindows();
    auto cell = screen->tableView->cellForRow(platform::ui::IndexPath::forRow(0, 0));
    ASSERT_TRUE(cell && cell->isSelected());
    auto picture = platform::display::ViewRenderer().renderToImage(*cell);
    // Beside the avatar, below the row's top line: nothing but the selected background.
    const auto back = picture.pixel(95, 50);
    const Color ink = cell->contentView()->viewWithTagAs<platform::ui::Label>(3)->textColor();
    const double a = luminance(back.r / 255.0, back.g / 255.0, back.b / 255.0);
    const double b = luminance(ink.redComponent(), ink.greenComponent(), ink.blueComponent());
    EXPECT_GE((std::max(a, b) + 0.05) / (std::min(a, b) + 0.05), 3.0);
  }
}

TEST_F(TimelineLookTest, ThePanesTopStripAndBubbleSpanThePaneAfterATurn) {
  showOn(1, 0);
  platform::display::ViewRenderer renderer;
  (void)renderer.renderToImage(*screen->topView);  // drawn once at the landscape width
  screen->willAnimateRotationToInterfaceOrientation(1, 0.3);
  screen->didRotateFromInterfaceOrientation(3);
  platform::ui::TestDriver::layoutAndDisplayWindows();
  auto pane = renderer.renderToImage(*screen->topView);
  ASSERT_EQ(pane.pixelWidth(), 768);
  // The strip's colour at its left end is its colour at its right end, past the old width of 512.
  for (int y : {20, 60}) {
    const auto left = pane.pixel(420, y), right = pane.pixel(700, y);
    EXPECT_EQ(std::tuple(left.r, left.g, left.b), std::tuple(right.r, right.g, right.b)) << "at y " << y;
  }
}

// Hostile statuses in a row: every letter is drawn, a pile of combining accents sits on its letter, an
// override ends where it is closed, at a link's edge and at its line's end, and nothing is drawn outside
// the row's text. Each is held against the row drawn with a status of the same letters that a faultless
// layout draws alike. The gallery reads every other kind of row with the same statuses.
TEST_F(TimelineLookTest, ARowDrawsEveryLetterOfAHostileStatusAndHoldsWhatItDraws) {
  // The ink the row's text puts on the table (the table drawn with its text and without), and where the
  // text view stands on it.
  auto drawn = [&](const std::string& text, Rect* textFrame) -> std::optional<InkMask> {
    shell.list.clear();
    auto status = std::make_shared<MyStatus>(platform::foundation::Value(platform::foundation::Dictionary{
        {"id_str", "30"}, {"text", text}, {"user", platform::foundation::Dictionary{{"screen_name", "farah"}}},
        {"created_at", "Tue Feb 02 10:00:00 +0000 2010"}}));
    status->setToRead(true);
    status->setR_c(1);
    shell.list.push_back(status);
    shell.orientation = 1;
    load();
    putOnScreen();
    platform::ui::TestDriver::layoutAndDisplayWindows();
    auto cell = screen->tableView->cellForRow(platform::ui::IndexPath::forRow(0, 0));
    auto textView = cell ? cell->contentView()->viewWithTagAs<SMTextView>(1) : nullptr;
    if (!textView) return std::nullopt;
    *textFrame = textView->convertRectToView(textView->bounds(), screen->tableView.get());
    textFrame->origin.y -= screen->tableView->bounds().minY();
    platform::display::ViewRenderer renderer;
    const auto with = renderer.renderToImage(*screen->tableView);
    textView->setHidden(true);
    const auto without = renderer.renderToImage(*screen->tableView);
    textView->setHidden(false);
    return InkMask::difference(with, without, Rect(0, 0, with.pixelWidth(), with.pixelHeight()));
  };
  for (const HostileStatus& status : HostileStatuses::all()) {
    SCOPED_TRACE(status.name);
    Rect frame, alikeFrame;
    const std::optional<InkMask> ink = drawn(status.hostile, &frame), alike = drawn(status.alike, &alikeFrame);
    ASSERT_TRUE(ink && alike) << "no row";
    const std::optional<std::string> fault = HostileStatuses::misread(status, *ink, *alike, frame);
    EXPECT_FALSE(fault) << *fault;
  }
}

}  // namespace
}  // namespace veltrin::testing
