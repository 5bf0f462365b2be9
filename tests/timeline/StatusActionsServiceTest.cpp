// The pane's actions against the stand-in service: retweet, favourites that survive a restart,
// deletion accepted and refused, and translation through the service's translation path.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <httplib.h>

#include "Classes/timeline/StatusTranslator.h"
#include "ServiceTimelineFixture.h"
#include "platform/ui/AlertView.h"
#include "support/controls/ControlFinder.h"
#include "support/LoopbackServer.h"

namespace veltrin::testing {
namespace {

class StatusActionsServiceTest : public ServiceTimelineTest {
 protected:
  void TearDown() override {
    window.reset();
    ServiceTimelineTest::TearDown();
  }
  // The screen in a landscape window, where the side strip shows beside the list.
  void loadScreen() {
    shell.orientation = 1;
    screen = TimeLineView::create();
    screen->view();
    settle();
    ASSERT_FALSE(shell.list.empty());
    window = showInTabletWindow(*screen, true);
  }
  bool tapStrip(const std::string& image) { return ControlFinder::byImage(*screen->sideStrip(), image).tap(); }
  bool tapSheet(const std::string& title) { return ControlFinder::byTitle(*window, title).tap(); }
  // The row's reply button, then `title` on the sheet it opens.
  bool tapRowSheet(const std::shared_ptr<MyStatus>& status, const std::string& title) {
    const auto at = std::find(shell.list.begin(), shell.list.end(), status);
    if (at == shell.list.end()) return false;
    const auto row = platform::ui::IndexPath::forRow(static_cast<int>(at - shell.list.begin()), 0);
    screen->tableView->scrollToRow(row, platform::ui::TableView::ScrollPosition::Middle, false);
    platform::ui::TestDriver::layoutAndDisplayWindows();
    auto cell = screen->tableView->cellForRow(row);
    return cell && ControlFinder::byImage(*cell, "reply2.png").tap() && tapSheet(title);
  }
  std::shared_ptr<MyStatus> firstBy(bool own) {
    for (const auto& status : shell.list)
      if (status->isFave() != -1 && (status->screenname().text() == shell.username) == own) return status;
    return nullptr;
  }
  void show(const std::shared_ptr<MyStatus>& status) {
    screen->activeStatus = status;
    screen->showTweet(status, false);
  }
  std::string lastNotice() const { return shell.notices.empty() ? std::string() : shell.notices.back(); }
  int storedFave(std::uint64_t id) {
    shell.db.reset();  // a restart reads the cache file anew
    for (const auto& status : shell.dbHandler().loadStoredTweets(shell.username))
      if (status->ID() == id) return status->isFave();
    return -2;
  }
  std::shared_ptr<platform::ui::Window> window;
};

TEST_F(StatusActionsServiceTest, FavouritesFromPaneAndRowSurviveARestart) {
  postAsFollowed("a status to favourite");
  loadScreen();
  auto other = firstBy(false);
  ASSERT_TRUE(other);
  show(other);
  ASSERT_TRUE(tapStrip("sideFaveButton2.png"));
  settle();
  EXPECT_EQ(other->isFave(), 1);
  EXPECT_EQ(storedFave(other->ID()), 1);
  ASSERT_TRUE(tapStrip("sideIsFavedButton2.png"));
  settle();
  EXPECT_EQ(other->isFave(), 0);
  EXPECT_EQ(storedFave(other->ID()), 0);

  // From the row's sheet: the service's reply carries the new mark.
  ASSERT_TRUE(tapRowSheet(other, "Favorite"));
  settle();
  EXPECT_EQ(other->isFave(), 1);
  EXPECT_EQ(storedFave(other->ID()), 1);
  // Favouriting it again is refused: the mark stays and the error shows.
  other->setisFave(0);
  ASSERT_TRUE(tapRowSheet(other, "Favorite"));
  settle();
  EXPECT_EQ(other->isFave(), 0);
  EXPECT_EQ(lastNotice(), "You have already favorited this status.");
}

TEST_F(StatusActionsServiceTest, RetweetAndDeletionAsTheServiceDecides) {
  postAsFollowed("a status to retweet");
  loadScreen();
  auto other = firstBy(false);
  ASSERT_TRUE(other);
  show(other);
  ASSERT_TRUE(tapStrip("sideRetweetButton2.png"));
  ASSERT_TRUE(tapSheet("Retweet"));
  settle();
  EXPECT_EQ(lastNotice(), "Retweeting...") << "no error follows the progress notice";

  // Another's status is refused: everything stays. Its delete button is off, so the operation is asked.
  const auto rows = rowsOf(shell.list);
  screen->deleteTweet();
  settle();
  EXPECT_EQ(rowsOf(shell.list), rows);
  EXPECT_NE(shell.notices.back(), "Deleting");

  // The own status (the retweet just made) leaves the list and the cache.
  screen->getTimeline();
  settle();
  auto own = firstBy(true);
  ASSERT_TRUE(own);
  show(own);
  ASSERT_TRUE(tapStrip("sideDelEnabledButton2.png"));
  ASSERT_TRUE(tapSheet("Delete"));
  settle();
  for (const auto& status : shell.list) EXPECT_NE(status->ID(), own->ID());
  EXPECT_EQ(storedFave(own->ID()), -2) << "the stored copy is gone";
}

TEST_F(StatusActionsServiceTest, TranslationArrivesWithItsCharacterReferencesDecoded) {
  postAsFollowed("it's a good day");
  loadScreen();
  platform::foundation::UserDefaults::standardUserDefaults().setObject(
      platform::foundation::Value(platform::foundation::Array{platform::foundation::Value("de")}), "AppleLanguages");
  EXPECT_EQ(StatusTranslator::targetLanguage(), "de");
  auto status = firstBy(false);
  ASSERT_TRUE(status);
  ASSERT_TRUE(tapRowSheet(status, "Translate"));
  clock.advance(0.05);
  ASSERT_TRUE(clock.runUntil([&] { return !screen->translator; }, 30));
  auto alerts = platform::ui::AlertView::visibleAlerts();
  ASSERT_EQ(alerts.size(), 1u) << shell.notices.back();
  EXPECT_NE(alerts[0]->message().find('\''), std::string::npos) << alerts[0]->message();
  EXPECT_EQ(alerts[0]->message().find("&#"), std::string::npos);
  alerts[0]->dismissWithClickedButtonIndex(0, false);
}

TEST_F(StatusActionsServiceTest, ASilentTranslationServiceTimesOutOnTheClock) {
  loadScreen();
  std::atomic<bool> release{false};
  LoopbackServer silent;
  // Lets the held request go before the server stops, however the test ends.
  struct Release {
    std::atomic<bool>& flag;
    ~Release() { flag = true; }
  } releaseAtEnd{release};
  silent.server().Get(R"(/.*)", [&](const httplib::Request&, httplib::Response& response) {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    response.set_content("{}", "application/json");
  });
  silent.start();
  platform::foundation::UserDefaults::standardUserDefaults().setObject(
      platform::foundation::Value("127.0.0.1:" + std::to_string(silent.port())), StatusTranslator::kHostKey);
  show(shell.list[0]);
  ASSERT_TRUE(tapStrip("sideTranslationButton2.png"));
  clock.advance(0.05);
  ASSERT_TRUE(clock.runUntil([&] { return screen->translator != nullptr; }, 5));
  EXPECT_EQ(shell.notices.back(), "Translating...") << "the notice stays until the answer";
  clock.advance(StatusTranslator::kTimeout);
  ASSERT_TRUE(clock.runUntil([&] { return !screen->translator; }, 5));
  EXPECT_EQ(shell.notices.back(), "Error Translating!");
  EXPECT_TRUE(platform::ui::AlertView::visibleAlerts().empty());
}

}  // namespace
}  // namespace veltrin::testing
