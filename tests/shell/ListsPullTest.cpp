// A pull on the lists tab, by a finger on the program's window: the plain header shows its arrow, turns
// it, says "Loading..." while the list refreshes and never shows a last-refresh line, in either look.
#include <cstdlib>

#include "Classes/lists/ListsView.h"
#include "Classes/shell/ScreenMakers.h"
#include "Classes/store/ListItem.h"
#include "ShellTestSupport.h"
#include "platform/display/TouchTranslator.h"
#include "platform/display/ViewRenderer.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "support/ContrastRatio.h"
#include "timeline/ScriptedReplies.h"

namespace veltrin::testing {
namespace {

using platform::graphics::Color;
using platform::graphics::Point;
using platform::graphics::Rect;
using platform::ui::ControllerTestDriver;

// Builds a reply with the newest status first and ids counting down: listReply(300, 3) holds 300,
// 299 and 298. The ids are unsigned, so count must not run past first.
std::string listReply(std::uint64_t first, int count) {
  std::string json = "[";
  for (int i = 0; i < count; ++i) {
    if (i) json += ",";
    json += R"({"id_str":")" + std::to_string(first - static_cast<std::uint64_t>(i)) +
            R"(","text":"list status","created_at":"Tue Feb 02 10:00:00 +0000 2010","favorited":false,)"
            R"("source":"web","in_reply_to_status_id_str":null,"user":{"screen_name":"carol","name":"Carol",)"
            R"("profile_image_url":"http://img.test/carol.png","id_str":"42","created_at":"Mon Jan 01 00:00:00 +0000 2007"}})";
  }
  return json + "]";
}

// Every label under `view` whose text shows.
void collectTexts(const platform::ui::View& view, std::vector<std::string>& texts) {
  // A hidden view ends the walk for everything beneath it, as its labels cannot show either.
  if (view.isHidden()) return;
  if (auto* label = dynamic_cast<const platform::ui::Label*>(&view); label && !label->text().empty())
    texts.push_back(label->text());
  for (const auto& sub : view.subviews()) collectTexts(*sub, texts);
}

// How many pixels of `area` (window points) stand apart from `background` as drawn ink does.
int inkPixels(const platform::graphics::Image& shot, const Rect& area, const Color& background) {
  // Reads one pixel per window point, so the image must be drawn at that scale and contain the
  // whole area.
  int ink = 0;
  for (int y = static_cast<int>(area.minY()); y < static_cast<int>(area.maxY()); ++y) {
    for (int x = static_cast<int>(area.minX()); x < static_cast<int>(area.maxX()); ++x) {
      const auto p = shot.pixel(x, y);
      const Color seen = Color::fromRGBA(p.r / 255.0, p.g / 255.0, p.b / 255.0);
      // Equal colours have a contrast ratio of 1; the margin up to 1.5 keeps faint shading from
      // counting as ink.
      if (contrastRatio(seen, background) > 1.5) ++ink;
    }
  }
  return ink;
}

// The parameter is the theme setting: 0 is the dark look and 1 the light one.
class ListsPullTest : public ShellTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // Only the scripted replies answer; anything else is refused at once.
    setenv("VELTRIN_SERVICE_HOST", "127.0.0.1:1", 1);
    // The host, the makers and the theme are all set before the launch that uses them.
    installScreenMakers(ShellScreens::current());
    defaults().setInteger(GetParam(), SettingsKeys::theme);
    launchSignedIn({"ann"});
  }
  void TearDown() override {
    ShellTest::TearDown();
    // Cleared after the base teardown, so the refusing host stays in force while the shell is
    // taken down.
    unsetenv("VELTRIN_SERVICE_HOST");
  }
  // Moves the clock in small steps so that timers and replies can take turns. It gives up after
  // 100 steps and returns the condition's last value, so a timeout reads as false.
  bool waitFor(const std::function<bool()>& done) {
    for (int step = 0; step < 100 && !done(); ++step) {
      clock.advance(0.1);
      clock.runUntil(done, 0.2);
    }
    return done();
  }
  platform::graphics::Image shot() {
    // Layout comes first, so the picture shows the state the test has just brought about.
    platform::ui::TestDriver::layoutAndDisplayWindows();
    platform::display::ViewRenderer renderer;
    return renderer.renderToImage(*delegate->window());
  }

  // Answers for list 77, the id of the list opened in the test.
  ScriptedReplies listStatuses{"/lists/77/statuses.json"};
};

TEST_P(ListsPullTest, APullShowsTheArrowThenLoadingAndNoLastRefreshLine) {
  const bool light = GetParam() == 1;
  ASSERT_TRUE(ControllerTestDriver::selectTab(tabs(), 4));
  auto lists = std::dynamic_pointer_cast<ListsView>(tabs().viewControllers().at(4));
  ASSERT_TRUE(lists);
  // The picker hands the chosen list over.
  if (lists->popoverController) lists->popoverController->dismissPopoverAnimated(false);
  // Queued before the request goes out, because a request without a scripted reply is refused.
  listStatuses.reply(listReply(300, 3));
  lists->getListStatuses(std::make_shared<ListItem>(
      Value(Dictionary{{"id", 77}, {"name", "news"}, {"user", Value(Dictionary{{"screen_name", "carol"}})}})));
  // Three statuses make four rows, as the table has one row beyond them. The cleared twitterClient
  // shows that the load has ended.
  ASSERT_TRUE(waitFor([&] { return lists->tableView->numberOfRowsInSection(0) == 4 && !lists->twitterClient; }));
  clock.advance(5);  // the first load's notice and inset are done

  auto& table = *lists->tableView;
  auto header = lists->PullRefreshNoTimeView;
  ASSERT_TRUE(header) << "no plain pull header";
  EXPECT_EQ(header->superview(), &table);
  // The header is as large as the table and lies wholly above its first row, so it comes into view
  // when the rows are pulled down.
  EXPECT_EQ(header->frame(), Rect(0, -table.bounds().height(), table.bounds().width(), table.bounds().height()));
  EXPECT_TRUE(table.showsVerticalScrollIndicator());
  EXPECT_EQ(header->backgroundColor(), Color::fromWhite(light ? 235 / 255.0 : 30 / 255.0));
  EXPECT_EQ(header->statusLabel().textColor(), light ? Color::fromRGBA(121 / 255.0, 126 / 255.0, 148 / 255.0)
                                                     : Color::fromRGBA(220 / 255.0, 220 / 255.0, 220 / 255.0));
  for (const auto& sub : table.subviews())
    EXPECT_FALSE(std::dynamic_pointer_cast<RefreshTableHeaderView>(sub)) << "the template's header is there too";

  // A finger presses on the rows and pulls them down past the threshold.
  const Rect tableInWindow = table.convertRectToView(table.bounds(), nullptr);
  const Point start{tableInWindow.minX() + 200, tableInWindow.minY() + 40};
  platform::display::TouchTranslator finger;
  double time = platform::foundation::Clock::now();
  finger.press(start, time, 1);
  // Six moves of 20 points pull the rows 120 points down in all, with the times rising as a real
  // finger's would. The content offset goes negative, so past the threshold means below it.
  for (int step = 1; step <= 6; ++step) finger.move({start.x, start.y + 20.0 * step}, time += 0.2);
  ASSERT_LT(table.contentOffset().y, TimeLineView::kPullThreshold);
  EXPECT_EQ(header->state(), PullHeaderPulling);

  std::vector<std::string> texts;
  collectTexts(*header, texts);
  EXPECT_EQ(texts, std::vector<std::string>{"Release to refresh..."});
  // The arrow is drawn where the header shows, turned down.
  const platform::ui::Layer& arrow = header->arrowImage();
  EXPECT_FALSE(arrow.isHidden());
  // A transform other than identity is the sign that the arrow has been turned.
  EXPECT_FALSE(arrow.transform().isIdentity());
  const Rect arrowInWindow = header->convertRectToView(arrow.frame(), nullptr);
  EXPECT_GT(inkPixels(shot(), arrowInWindow, header->backgroundColor()), 100) << "no arrow drawn";

  // Letting go refreshes: the header says so until the reply.
  listStatuses.reply(listReply(301, 1));
  // Lifts at the point of the last move, 120 below the start, so the release itself adds no pull.
  // The reply is already queued because letting go sends the request.
  finger.release({start.x, start.y + 120}, time += 0.2);
  EXPECT_EQ(header->state(), PullHeaderLoading);
  texts.clear();
  collectTexts(*header, texts);
  EXPECT_EQ(texts, std::vector<std::string>{"Loading..."});
  EXPECT_TRUE(header->activityView().isAnimating());
  // The arrow's upper part lies clear of the spinner.
  const Rect arrowTop(arrowInWindow.minX(), arrowInWindow.minY(), arrowInWindow.width(), 25);
  EXPECT_EQ(inkPixels(shot(), arrowTop, header->backgroundColor()), 0) << "the arrow shows while loading";
  // The inset holds the rows down so that the header stays in view during the refresh.
  EXPECT_DOUBLE_EQ(table.contentInset().top, TimeLineView::kLoadingInset);

  // The three statuses already loaded and the new one, 301, make four.
  ASSERT_TRUE(waitFor([&] { return lists->filteredList.size() == 4; })) << "the pull asked for nothing";
  // The refresh asks for what is newer than 300, the highest id of the first load.
  EXPECT_EQ(listStatuses.param(listStatuses.requests.size() - 1, "since_id"), "300");
  EXPECT_EQ(header->state(), PullHeaderNormal);
  texts.clear();
  collectTexts(*header, texts);
  EXPECT_EQ(texts, std::vector<std::string>{"Pull down to refresh..."});
}

// Runs the test once for each look and names the runs Dark and Light instead of by number.
INSTANTIATE_TEST_SUITE_P(Looks, ListsPullTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 1 ? "Light" : "Dark"; });

}  // namespace
}  // namespace veltrin::testing
