// The About page: its texts, the row height rule and the one row that reacts to a tap.
#include "Classes/shell/AboutViewController.h"
#include "ShellTestSupport.h"
#include "platform/foundation/PropertyList.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/StringDrawing.h"
#include "support/env/BuildFolders.h"

namespace veltrin::testing {
namespace {

using platform::ui::IndexPath;

// Calls the About screen's table methods directly on a screen that is never put in a window. Each
// test starts from open(), which builds the view before it sends the appear call. The screen's
// contentArray holds one text per section, shown in row 0, so a section number is also an index
// into the texts. Row heights are compared with wrapped(), an independent measurement of the same
// text.
class AboutScreenTest : public ShellTest {
 protected:
  std::shared_ptr<AboutViewController> open() {
    auto screen = std::make_shared<AboutViewController>();
    screen->view();
    screen->viewWillAppear(false);
    return screen;
  }
  // Height of the text in the 16 point system font, broken at the given width. The 1000 is only
  // the height limit of the measurement.
  static double wrapped(const std::string& text, double width) {
    return platform::graphics::StringDrawing::sizeWithFont(text, platform::graphics::Font::systemFont(16), {width, 1000}).height;
  }
};

TEST_F(AboutScreenTest, TheVersionComesFromTheBundle) {
  // The expected version is read from the plist at run time, so raising it there needs no change
  // here.
  auto info = platform::foundation::PropertyList::readFile(veltrin::testing::sourceDir() + "/resources/Info.plist");
  ASSERT_TRUE(info && info->asDictionary());
  const auto* version = info->asDictionary()->get("CFBundleVersion");
  ASSERT_TRUE(version && version->asString());
  auto screen = open();
  EXPECT_EQ(screen->contentArray().at(0), "Version " + *version->asString());
  EXPECT_EQ(screen->title(), "About Veltrin HD");
  auto& table = *screen->tableView();
  EXPECT_EQ(screen->titleForHeader(table, 2), "Veltrin for iPhone");
  EXPECT_EQ(screen->titleForHeader(table, 3), std::nullopt);
}

TEST_F(AboutScreenTest, RowHeightsFollowTheWrappedTextAndTheTableWidth) {
  auto screen = open();
  auto& table = *screen->tableView();
  double narrowCredits = 0;
  // Narrow comes first: narrowCredits is still 0 in that pass, so the comparison below runs only
  // at 700, where the credits must need less height.
  for (double width : {320.0, 700.0}) {
    SCOPED_TRACE(width);
    table.setFrame(platform::ui::Rect{0, 0, width, 480});
    EXPECT_EQ(screen->heightForRow(table, IndexPath::forRow(0, 0)), 44);
    EXPECT_EQ(screen->heightForRow(table, IndexPath::forRow(0, 2)), 44);
    double credits = screen->heightForRow(table, IndexPath::forRow(0, 3));
    // The text wraps 40 inside the table's width, at 280 for 320 and at 660 for 700, and the row
    // adds 50 to the result.
    EXPECT_EQ(credits, wrapped(screen->contentArray().at(3), width - 40) + 50);
    if (narrowCredits > 0) {
      EXPECT_LT(credits, narrowCredits);
    }
    narrowCredits = credits;
  }
}

// Each row's label takes its row's size: the credits are read whole, not cut at one row's height.
TEST_F(AboutScreenTest, EachLabelGrowsWithItsRow) {
  auto screen = open();
  auto& table = *screen->tableView();
  // Tall enough for the four sections together, as the loop needs a cell from each.
  table.setFrame(platform::ui::Rect{0, 0, 320, 3000});
  table.reloadData();
  table.layoutSubviews();
  for (int section = 0; section < 4; ++section) {
    SCOPED_TRACE(section);
    auto cell = table.cellForRow(IndexPath::forRow(0, section));
    ASSERT_TRUE(cell);
    auto label = cell->contentView()->viewWithTag(1);
    ASSERT_TRUE(label);
    const double row = screen->heightForRow(table, IndexPath::forRow(0, section));
    EXPECT_DOUBLE_EQ(label->frame().height(), row);
    EXPECT_GE(label->frame().height(), wrapped(screen->contentArray().at(std::size_t(section)), 280));
  }
}

TEST_F(AboutScreenTest, OnlyTheStoreRowOpensSomething) {
  auto screen = open();
  auto& table = *screen->tableView();
  // The rows that must stay inert go first, so the empty list speaks for all three. The exact
  // one-element list afterwards shows that the store row opened its page once.
  for (int section : {0, 1, 3}) screen->didSelectRow(table, IndexPath::forRow(0, section));
  EXPECT_TRUE(Application::shared().openedURLs().empty());
  screen->didSelectRow(table, IndexPath::forRow(0, 2));
  EXPECT_EQ(Application::shared().openedURLs(), std::vector<std::string>{AboutViewController::kStorePage});
}

}  // namespace
}  // namespace veltrin::testing
