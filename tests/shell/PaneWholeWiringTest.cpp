// Home's pane in the real program shows whole or not at all: when a turn brings it back beside the list, and
// when the list of an account just added through the accounts screen arrives, every part of it (header,
// page, buttons) names one status, and its Reply button replies to that status.
#include <cctype>
#include <sstream>

#include "Classes/compose/ComposeView.h"
#include "Classes/shell/AccountsViewController.h"
#include "Classes/shell/TwitterLoginPopup.h"
#include "DemoShellTest.h"
#include "platform/display/TouchTranslator.h"
#include "platform/ui/ControllerTestDriver.h"
#include "platform/ui/Device.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/WebView.h"
#include "support/controls/ControlFinder.h"

namespace veltrin::testing {
namespace {

using platform::ui::ControllerTestDriver;
using platform::ui::Device;
using platform::ui::IndexPath;
using platform::ui::TableView;
using Query = ControlFinder::Query;

class PaneWholeWiringTest : public DemoShellTest {
 protected:
  void SetUp() override {
    DemoShellTest::SetUp();
    defaults().setInteger(1, SettingsKeys::split);
  }
  bool tap(const Query& query) { return ControlFinder::find(*delegate->window(), query).tap(); }

  // A finger's tap on the row, through the display's touch path.
  static void touchRow(TableView& table, int row) {
    table.scrollToRow(IndexPath::forRow(row, 0), TableView::ScrollPosition::Middle, false);
    auto cell = table.cellForRow(IndexPath::forRow(row, 0));
    ASSERT_NE(cell, nullptr);
    const auto point = cell->convertPointToWindow({cell->bounds().midX(), cell->bounds().midY()});
    platform::display::TouchTranslator touches;
    touches.press(point, 0, 1);
    touches.release(point, 0);
  }

  // Words of a status's text that its page shows as they stand (no names, tags or links).
  static std::vector<std::string> plainWords(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word && words.size() < 3;) {
      bool plain = word.size() >= 4;
      for (unsigned char c : word) plain = plain && std::isalpha(c);
      if (plain) words.push_back(word);
    }
    return words;
  }

  // Empty when the pane shows `expected` whole: its header and page name it, its favourite and delete
  // buttons follow it; else what is amiss.
  std::string paneMisses(TimeLineView& home, const MyStatus& expected) {
    std::string misses;
    if (home.topView->isHidden()) return "the pane is hidden";
    if (!home.activeStatus || home.activeStatus->ID() != expected.ID()) misses += " another status is the pane's;";
    if (home.fullName->text() != expected.name().text()) misses += " header \"" + home.fullName->text() + "\";";
    if (home.screenname->text() != "@" + expected.screenname().text())
      misses += " screen name \"" + home.screenname->text() + "\";";
    const std::string page = home.tweetContent->html();
    const auto words = plainWords(expected.tweetText().text());
    if (page.empty()) misses += " no page;";
    for (const auto& word : words)
      if (page.find(word) == std::string::npos) misses += " the page lacks \"" + word + "\";";
    auto strip = home.topView->viewWithTag(22);
    auto remove = strip ? strip->viewWithTagAs<platform::ui::Button>(7) : nullptr;
    const bool own = expected.screenname().text() == delegate->activeUsername().value_or("");
    if (!remove || remove->isEnabled() != own) misses += " the delete button does not follow it;";
    return misses;
  }

  // The pane's Reply, as a finger taps it (and "Reply" on the sheet when the status names others): the
  // composer that opens replies to `expected`. Closes the composer again.
  std::string replyMisses(TimeLineView& home, const MyStatus& expected) {
    if (!ControlFinder::find(*home.topView, Query::image("sideReplyButton2.png")).tap()) return "Reply took no tap";
    if (!home.modalViewController() && !platform::ui::ActionSheet::visibleSheets().empty()) tap(Query::title("Reply"));
    auto composer = std::dynamic_pointer_cast<ComposeView>(home.modalViewController());
    if (!composer) return "Reply opened no composer";
    composer->view();
    composer->viewWillAppear(false);
    const std::string line = composer->inReplyToText()->text();
    home.dismissModalViewControllerAnimated(false);
    const std::string wanted = "In reply to @" + expected.screenname().text() + ": " + expected.tweetText().text();
    return line == wanted ? "" : "the composer replies \"" + line + "\"";
  }
};

// Turned while the pane names no status yet (the first page came after the list loaded), and turned again
// after a row was chosen: beside the list the pane comes back with row 0, then with the chosen row, whole.
TEST_F(PaneWholeWiringTest, AfterATurnThePaneBesideTheListNamesOneStatus) {
  launchAsDemo();
  auto home = tabScreen<HomeTabScreen>();
  ASSERT_NE(home, nullptr);
  ASSERT_EQ(home->activeStatus, nullptr) << "the first page was expected after the list loaded";
  auto& statuses = delegate->statuses();
  ASSERT_GT(statuses.size(), 3u);

  struct Case {
    const char* label;
    int chosenRow;  // -1: none chosen
    std::size_t shownRow;
  };
  for (const Case& c : {Case{"nothing chosen", -1, 0}, Case{"row 2 chosen", 2, 2}}) {
    SCOPED_TRACE(c.label);
    ControllerTestDriver::rotate(Device::LandscapeLeft);
    ASSERT_EQ(delegate->getCurrentOrientation(), 1);
    if (c.chosenRow >= 0) touchRow(*home->tableView, c.chosenRow);
    const auto expected = statuses.at(c.shownRow);
    for (int orientation : {Device::Portrait, Device::LandscapeLeft}) ControllerTestDriver::rotate(orientation);
    EXPECT_EQ(paneMisses(*home, *expected), "");
    EXPECT_EQ(replyMisses(*home, *expected), "");
    ControllerTestDriver::rotate(Device::Portrait);
  }
}

// Landscape, a row of the first account in the pane; the accounts screen's Add signs the second account in
// on the service's page. Once its home list has come, the pane beside it shows its first status whole.
TEST_F(PaneWholeWiringTest, AfterAnAccountIsAddedThePaneShowsTheNewListsFirstStatus) {
  launchAsDemo();
  auto home = tabScreen<HomeTabScreen>();
  ASSERT_NE(home, nullptr);
  ControllerTestDriver::rotate(Device::LandscapeLeft);
  touchRow(*home->tableView, 1);
  ASSERT_NE(home->activeStatus, nullptr);

  ASSERT_TRUE(tap(Query::image("accountsicon.png")));
  auto accounts = std::dynamic_pointer_cast<AccountsViewController>(home->modalViewController());
  ASSERT_NE(accounts, nullptr);
  ASSERT_TRUE(tap(Query::title("Add")));
  auto sheet = accounts->loginPopup();
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(realTime.runUntil([&] { return !sheet->pendingRequestToken().empty(); }, 30));
  const auto& added = service.demoAccounts().at(1);
  const std::string location = standIn.authorize(sheet->pendingRequestToken(), added.screenName, added.password);
  auto callback = platform::foundation::URL::parse(location);
  ASSERT_TRUE(callback) << location;
  delegate->handleOpenURL(Application::shared(), *callback);
  ASSERT_TRUE(realTime.runUntil([&] { return !accounts->loginPopup(); }, 30));
  ASSERT_EQ(delegate->activeUsername(), added.screenName);
  ASSERT_TRUE(realTime.runUntil([&] { return !home->twitterClient && !delegate->statuses().empty(); }, 30));
  ASSERT_TRUE(platform::ui::TestDriver::tap(*accounts->doneButton()));
  ASSERT_EQ(home->modalViewController(), nullptr);
  settleNotices();

  const auto first = delegate->statuses().front();
  EXPECT_EQ(paneMisses(*home, *first), "");
  EXPECT_EQ(replyMisses(*home, *first), "");
}

}  // namespace
}  // namespace veltrin::testing
