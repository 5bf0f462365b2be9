// The home timeline against the stand-in service, signed in by xAuth as its demo account.
#include <gtest/gtest.h>

#include <ctime>

#include "Classes/api/ConsumerKeys.h"
#include "Classes/api/XAuthTwitterEngine.h"
#include "Classes/api/XAuthTwitterEngineDelegate.h"
#include "TimelineTestSupport.h"
#include "platform/net/ConnectionPool.h"
#include "platform/net/Transport.h"
#include "support/ServiceFixture.h"

namespace veltrin::testing {
namespace {

struct SignInForm : XAuthTwitterEngineDelegate {
  std::string tokenText, failure;
  bool failed = false;
  void storeCachedTwitterXAuthAccessTokenString(const std::string& token, const std::string&) override { tokenText = token; }
  void twitterXAuthConnectionDidFailWithError(const std::optional<platform::foundation::Error>&) override { failed = true; }
  void twitterXAuthConnectionDidFailWithErrorString(const std::string& message) override { failure = message; }
  bool reported() const { return !tokenText.empty() || !failure.empty() || failed; }
};

class TimelineServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::foundation::Paths::reset();
    platform::foundation::UserDefaults::resetStandardUserDefaults();
    std::string error;
    ASSERT_TRUE(service.start(&error)) << error;
    previousCA = platform::net::Transport::extraCAFile();
    platform::net::Transport::setExtraCAFile(service.caPath());
    setenv("VELTRIN_SERVICE_HOST", service.host().c_str(), 1);
    setenv("VELTRIN_SERVICE_TLS_HOST", service.tlsHost().c_str(), 1);
    for (int index : {0, 1}) {
      const auto& demo = service.demoAccounts().at(static_cast<std::size_t>(index));
      auto form = std::make_shared<SignInForm>();
      OAConsumer consumer = ConsumerKeys::applicationConsumer();
      auto engine = XAuthTwitterEngine::XAuthTwitterEngineWithDelegate(form);
      engine->setConsumerKey(consumer.key());
      engine->setConsumerSecret(consumer.secret());
      engine->exchangeAccessTokenForUsername(demo.screenName, demo.password);
      ASSERT_TRUE(clock.runUntil([&] { return form->reported(); }, 30));
      ASSERT_FALSE(form->tokenText.empty()) << form->failure;
      tokens.push_back(form->tokenText);
    }
    actAs(0);
  }
  void actAs(int index) {
    const auto& demo = service.demoAccounts().at(static_cast<std::size_t>(index));
    api.account = AppShellServices::ActiveAccount{true, tokens.at(static_cast<std::size_t>(index))};
    api.username = demo.screenName;
    shell.username = service.demoAccounts().at(0).screenName;
  }
  // Posts as the second demo account, which the first follows; answers the new status's ID.
  void postAsFollowed(const std::string& text) {
    actAs(1);
    bool done = false;
    auto holder = std::make_shared<int>();
    auto client = TwitterClient::create(std::weak_ptr<void>(holder), [&](TwitterClient& c, TwitterClient::Result) {
      EXPECT_FALSE(c.hasError()) << c.errorDetail();
      done = true;
    });
    client->post(text, 0);
    ASSERT_TRUE(clock.runUntil([&] { return done; }, 30));
    actAs(0);
  }
  void TearDown() override {
    screen.reset();
    shell.db.reset();
    platform::net::ConnectionPool::current().closeAll();
    platform::net::Transport::setExtraCAFile(previousCA);
    unsetenv("VELTRIN_SERVICE_HOST");
    unsetenv("VELTRIN_SERVICE_TLS_HOST");
    platform::foundation::UserDefaults::resetStandardUserDefaults();
    platform::foundation::Paths::reset();
  }
  void settle() { ASSERT_TRUE(clock.runUntil([&] { return !screen->twitterClient; }, 30)); }

  TempHome home;
  VirtualClock clock{static_cast<double>(std::time(nullptr))};
  FakeAppShell api;
  RecordingTimelineShell shell;
  ServiceFixture service;
  std::string previousCA;
  std::vector<std::string> tokens;
  std::shared_ptr<TimeLineView> screen;
};

TEST_F(TimelineServiceTest, RefreshOlderPageAndAvatarsFromTheService) {
  shell.pageSize = 50;
  screen = TimeLineView::create();
  screen->view();  // loading refreshes: the list is empty, so only the count goes out
  settle();
  ASSERT_FALSE(shell.list.empty());
  EXPECT_LE(shell.list.size(), 50u);
  for (std::size_t i = 1; i < shell.list.size(); ++i) EXPECT_GT(shell.list[i - 1]->ID(), shell.list[i]->ID());
  EXPECT_EQ(shell.dbHandler().loadStoredTweets(shell.username).size(), std::min<std::size_t>(shell.list.size(), 50));
  EXPECT_EQ(shell.sounds, 1);

  // Nothing newer: nothing changes.
  const auto rows = rowsOf(shell.list);
  screen->getTimeline();
  settle();
  EXPECT_EQ(rowsOf(shell.list), rows);

  // An older page extends the list downwards, read and unstored.
  const auto lowest = shell.list.back()->ID();
  screen->getOlderTweets();
  settle();
  if (shell.list.size() > rows.size()) {
    EXPECT_LT(shell.list[rows.size()]->ID(), lowest);
    EXPECT_TRUE(shell.list.back()->isRead());
  }

  // The rows on screen get their avatars from the service's image paths.
  screen->tableView->setFrame(platform::ui::Rect(0, 44, 768, 911));
  screen->tableView->reloadData();
  screen->loadImagesForOnscreenRows();
  ASSERT_TRUE(clock.runUntil([&] { return shell.images.count(shell.list[0]->pImageURL().text()) > 0; }, 30));
  EXPECT_EQ(shell.images.at(shell.list[0]->pImageURL().text())->pixelWidth(), 72);
}

TEST_F(TimelineServiceTest, APageTooSmallLeavesAGapThatItsTapFills) {
  screen = TimeLineView::create();
  screen->view();
  settle();
  ASSERT_GE(shell.list.size(), 2u);
  const auto oldTop = shell.list[0]->ID();
  for (int i = 1; i <= 5; ++i) postAsFollowed("gap test " + std::to_string(i));

  // Three of the five come back: the oldest of them is dropped and a gap row goes below the other two.
  shell.pageSize = 3;
  screen->getTimeline();
  settle();
  ASSERT_GE(shell.list.size(), 3u);
  EXPECT_EQ(shell.list[0]->tweetText().text(), "gap test 5");
  EXPECT_EQ(shell.list[1]->tweetText().text(), "gap test 4");
  ASSERT_EQ(shell.list[2]->isFave(), -1);
  EXPECT_EQ(shell.list[2]->ID(), shell.list[1]->ID() + 1);
  EXPECT_EQ(shell.list[3]->ID(), oldTop);
  auto stored = shell.dbHandler().loadStoredTweets(shell.username);
  ASSERT_GE(stored.size(), 3u);
  EXPECT_EQ(stored[2]->isFave(), -1) << "the gap row is stored with its statuses";

  // The tap loads the hole and closes it at the old top.
  screen->tableView->setContentOffset({0, 0});
  screen->didSelectRow(*screen->tableView, platform::ui::IndexPath::forRow(2, 0));
  settle();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(shell.list[static_cast<std::size_t>(i)]->tweetText().text(), "gap test " + std::to_string(5 - i));
  EXPECT_EQ(shell.list[5]->ID(), oldTop);
  for (const auto& status : shell.list) EXPECT_NE(status->isFave(), -1);
  for (const auto& status : shell.dbHandler().loadStoredTweets(shell.username)) EXPECT_NE(status->isFave(), -1);
}

}  // namespace
}  // namespace veltrin::testing
