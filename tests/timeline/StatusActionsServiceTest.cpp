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
#include "support/LoopbackServer.h"

namespace veltrin::testing {
namespace {

class StatusActionsServiceTest : public ServiceTimelineTest {
 protected:
  void loadScreen() {
    screen = TimeLineView::create();
    screen->view();
    settle();
    ASSERT_FALSE(shell.list.empty());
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
  int storedFave(std::uint64_t id) {
    shell.db.reset();  // a restart reads the cache file anew
    for (const auto& status : shell.dbHandler().loadStoredTweets(shell.username))
      if (status->ID() == id) return status->isFave();
    return -2;
  }
};

TEST_F(StatusActionsServiceTest, FavouritesFromPaneAndRowSurviveARestart) {
  postAsFollowed("a status to favourite");
  loadScreen();
  auto other = firstBy(false);
  ASSERT_TRUE(other);
  show(other);
  screen->toggleFave();
  settle();
  EXPECT_EQ(other->isFave(), 1);
  EXPECT_EQ(storedFave(other->ID()), 1);
  screen->toggleFave();
  settle();
  EXPECT_EQ(other->isFave(), 0);
  EXPECT_EQ(storedFave(other->ID()), 0);

  // From the row's sheet: the service's reply carries the new mark.
  screen->toggleFave(other);
  settle();
  EXPECT_EQ(other->isFave(), 1);
  EXPECT_EQ(storedFave(other->ID()), 1);
  // Favouriting it again is refused: the mark stays and the error shows.
  other->setisFave(0);
  screen->toggleFave(other);
  settle();
  EXPECT_EQ(other->isFave(), 0);
  EXPECT_EQ(shell.notices.back(), "You have already favorited this status.");
}

TEST_F(StatusActionsServiceTest, RetweetAndDeletionAsTheServiceDecides) {
  postAsFollowed("a status to retweet");
  loadScreen();
  auto other = firstBy(false);
  ASSERT_TRUE(other);
  show(other);
  screen->retweet();
  screen->actionSheet->tapButton(0);
  settle();
  EXPECT_EQ(shell.notices.back(), "Retweeting...") << "no error follows the progress notice";

  // Another's status is refused: everything stays.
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
  screen->deleteTweetAction();
  screen->actionSheet->tapButton(0);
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
  screen->translateTweet2(status);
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
  screen->activeStatus = shell.list[0];
  screen->translateTweet();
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
