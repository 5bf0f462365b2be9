// The reply chain: walked upward one status per request against the stand-in service, a failure partway,
// a cycle and an endless chain answered in-process, the row heights and ages, rows reused by avatar
// address, and the two kinds of row tap.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Classes/api/KWJSON.h"
#include "Classes/detail/FirstLastExampleTableViewCell.h"
#include "Classes/detail/RepliesViewController.h"
#include "Classes/detail/RepliesViewControllerMini.h"
#include "Classes/detail/TweetViewController.h"
#include "Classes/store/MyStatus.h"
#include "ServiceScreenTest.h"
#include "platform/foundation/ServiceTime.h"
#include "platform/net/TestResponder.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"
#include "support/VirtualClock.h"
#include "support/controls/ControlFinder.h"
#include "support/controls/ScreenWindow.h"
#include "platform/ui/ControllerTestDriver.h"
#include "platform/ui/TestDriver.h"

namespace veltrin {
namespace {

using platform::foundation::Value;
using platform::net::TestResponder;

// Checks how a conversation is built by following each status to the one it replies to, and how
// its rows look and react. Fixture tests post real statuses through a client, take the newest one
// back and open it in a chain screen; the cycle test swaps in a responder instead. Requests and
// the start delay run on a virtual clock, so nothing moves until a test advances it. The screen
// declared here catches a client's answer, and the fixture's tab catches row taps. The later tests
// need no service: they build statuses in memory and look at cells, bars, heights and ages.
struct Screen {
  int callbacks = 0;
  TwitterClient::Result result;
  bool failed = false;
  void didReceive(TwitterClient& client, TwitterClient::Result obj) {
    ++callbacks;
    failed = client.hasError();
    result = std::move(obj);
  }
};

// Keeps each status handed back by a row tap, in order, so a test can check both which status came
// and that no further one did.
struct ThreadTab : ReplyChainDelegate {
  std::vector<std::shared_ptr<StatusRecord>> shown;
  void setThreadStatus(const std::shared_ptr<StatusRecord>& status) override { shown.push_back(status); }
};

// Inside namespace veltrin the name testing means veltrin::testing, not GoogleTest's own
// namespace, so the base class comes from the project's test support.
class ReplyChainTest : public testing::ServiceScreenTest {
 protected:
  // Makes one request look synchronous: the clock runs until the callback has counted itself, for
  // at most 30 seconds. The checks are EXPECT because GoogleTest's ASSERT macros can't be used in
  // a function that returns a value. An answer without a result comes back as an empty Value.
  Value call(const std::function<void(TwitterClient&)>& start) {
    auto screen = std::make_shared<Screen>();
    auto client = TwitterClient::create(screen, &Screen::didReceive);
    start(*client);
    EXPECT_TRUE(clock_.runUntil([&] { return screen->callbacks > 0; }, 30));
    EXPECT_FALSE(screen->failed);
    return screen->result ? *screen->result : Value();
  }
  // An inReplyTo of 0 starts a new chain. The id is read from the string field and parsed as 64
  // bits; stoull throws if the post gave no number, which fails the test at once.
  std::uint64_t post(const std::string& text, std::uint64_t inReplyTo) {
    Value posted = call([&](TwitterClient& c) { c.post(text, inReplyTo); });
    return std::stoull(posted["id_str"].stringValue());
  }
  // Opens the chain of `status` and waits until its walk ends.
  std::shared_ptr<RepliesViewController> walk(const Value& status, std::size_t expectedRows) {
    // The screen gets the fixture's tab as its delegate, so row taps on it end up in tab_->shown.
    auto screen = std::make_shared<RepliesViewController>(std::make_shared<MyStatus>(status), tab_);
    screen->view();
    EXPECT_FALSE(screen->isBusy()) << "the walk starts 0.1 s after loading";
    clock_.advance(RepliesViewController::kStartDelay);
    // Not being busy isn't enough to tell that the walk is over, since the screen is also idle
    // before it starts. The row count closes that gap: the opened status is one row by itself, so
    // callers pass the number they expect at the end.
    EXPECT_TRUE(clock_.runUntil([&] { return !screen->isBusy() && screen->theTweets().size() >= expectedRows; }, 60));
    EXPECT_TRUE(clock_.runUntil([&] { return !screen->isBusy(); }, 60));
    return screen;
  }
  static std::vector<std::uint64_t> ids(const RepliesViewController& screen) {
    std::vector<std::uint64_t> out;
    for (const auto& s : screen.theTweets()) out.push_back(s->ID());
    return out;
  }

  // GoogleTest builds a new fixture for each test, so the list of shown statuses starts empty. The
  // fixture owns the tab for the whole test, because a chain screen can be given its delegate as a
  // weak pointer.
  std::shared_ptr<ThreadTab> tab_ = std::make_shared<ThreadTab>();
};

TEST_F(ReplyChainTest, FourStatusesOpenedOneAtATimeOldestFirst) {
  std::uint64_t first = post("chain start", 0);
  std::uint64_t second = post("@" + shell_.username + " second", first);
  std::uint64_t third = post("@" + shell_.username + " third", second);
  std::uint64_t fourth = post("@" + shell_.username + " fourth", third);
  Value opened = call([&](TwitterClient& c) { c.getMessage(fourth); });

  auto screen = walk(opened, 4);
  EXPECT_EQ(ids(*screen), (std::vector<std::uint64_t>{first, second, third, fourth}));
  EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 4);
  // The last row is the opened status and is left out; with four rows, indexes 0 to 2 are checked.
  // Writing i + 1 < size() also keeps an empty list from wrapping round, as size() - 1 would.
  for (std::size_t i = 0; i + 1 < screen->theTweets().size(); ++i) EXPECT_TRUE(screen->theTweets()[i]->isRead());

  // Popover rows go back to the tab; pushed rows open their own detail screen.
  screen->didSelectRow(*screen->tableView(), platform::ui::IndexPath::forRow(1, 0));
  // Stops the test here if nothing arrived, as the next line reads element 0. Row 1 of the
  // oldest-first list is the second status.
  ASSERT_EQ(tab_->shown.size(), 1u);
  EXPECT_EQ(tab_->shown[0]->ID(), second);
  // This screen gets the same tab on purpose: the count checked at the end of the test must still
  // be 1, which shows that its tap did not go to the tab.
  auto mini = std::make_shared<RepliesViewControllerMini>(std::make_shared<MyStatus>(opened), tab_);
  auto navigation = std::make_shared<platform::ui::NavigationController>(mini);
  mini->view();
  // The clock has not moved since this screen was made, so its walk has not begun and row 0 is the
  // opened status, the fourth, not the start of the chain.
  mini->didSelectRow(*mini->tableView(), platform::ui::IndexPath::forRow(0, 0));
  auto detail = std::dynamic_pointer_cast<TweetViewController>(navigation->topViewController());
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->status()->ID(), fourth);
  EXPECT_EQ(tab_->shown.size(), 1u);
}

// Pushed from a status page: the spinner stands in the navigation bar until the first answer, then the
// Reply button, which replies to the opened status whatever row is selected.
TEST_F(ReplyChainTest, TheSpinnerStandsUntilTheFirstAnswerThenReplyAnswersTheOpenedStatus) {
  std::uint64_t first = post("chain start", 0);
  std::uint64_t second = post("@" + shell_.username + " second", first);
  Value opened = call([&](TwitterClient& c) { c.getMessage(second); });
  // The delegate is empty here, so the screen has to work with no tab behind it.
  auto mini = std::make_shared<RepliesViewControllerMini>(std::make_shared<MyStatus>(opened),
                                                          std::weak_ptr<ReplyChainDelegate>());
  auto navigation = std::make_shared<platform::ui::NavigationController>(mini);
  auto window = std::make_shared<platform::ui::Window>();
  window->makeKeyAndVisible();
  platform::ui::ViewController::setRootViewController(*window, navigation);
  EXPECT_EQ(mini->title(), "Conversation");
  EXPECT_EQ(mini->tableView()->separatorColor(), DetailAppServices::cellSep());

  // Reaching the start delay sends the first request but doesn't wait for its answer, which is the
  // only moment when the spinner can be seen.
  clock_.advance(RepliesViewController::kStartDelay);
  ASSERT_TRUE(mini->isBusy());
  auto waiting = mini->navigationItem()->rightBarButtonItem();
  ASSERT_TRUE(waiting);
  EXPECT_EQ(waiting->customView(), mini->loading());
  EXPECT_TRUE(mini->loading()->isAnimating());

  ASSERT_TRUE(clock_.runUntil([&] { return !mini->isBusy(); }, 60));
  EXPECT_EQ(ids(*mini), (std::vector<std::uint64_t>{first, second}));
  EXPECT_FALSE(mini->loading()->isAnimating());
  // Row 0 is the first status while the opened one is the second, so the composed reply below can
  // tell the selection and the opened status apart.
  mini->tableView()->selectRow(platform::ui::IndexPath::forRow(0, 0), false, platform::ui::TableView::ScrollPosition::None);
  auto reply = testing::ControlFinder::byTag(*window, RepliesViewController::kReplyItemTag);
  ASSERT_TRUE(reply);
  EXPECT_TRUE(reply.tap());
  ASSERT_EQ(shell_.composed.size(), 1u);
  EXPECT_EQ(shell_.composed[0].mode, DetailAppServices::ComposeMode::ReplySingle);
  EXPECT_EQ(shell_.composed[0].status->ID(), second);
  platform::ui::ViewController::windowWillGoAway(*window);
}

TEST_F(ReplyChainTest, AFailureEndsTheChainWithItsNotice) {
  std::uint64_t first = post("chain start", 0);
  std::uint64_t second = post("@" + shell_.username + " second", first);
  std::uint64_t third = post("@" + shell_.username + " third", second);
  Value opened = call([&](TwitterClient& c) { c.getMessage(third); });
  // The deletion comes after the replies are posted and the third status is fetched. The walk
  // therefore still gets the second status and fails only when it asks for the first.
  call([&](TwitterClient& c) { c.destroy(first, false); });

  auto screen = walk(opened, 2);
  EXPECT_EQ(ids(*screen), (std::vector<std::uint64_t>{second, third}));
  EXPECT_EQ(shell_.notices, std::vector<std::string>{RepliesViewController::kLoadingError});
  // One more second on the clock must be enough for the notice to have gone.
  clock_.advance(1.0);
  EXPECT_FALSE(shell_.noticeUp);
}

// A chain pushed from a status page, its first row opened on top before the walk starts, and a memory
// warning: the walk's failure lands with the chain's view away, so it builds no view and shows no notice;
// back on the chain, its rows show.
TEST_F(ReplyChainTest, AFailureLandingUnderAPushedDetailBuildsNoView) {
  std::uint64_t first = post("chain start", 0);
  std::uint64_t second = post("@" + shell_.username + " second", first);
  Value opened = call([&](TwitterClient& c) { c.getMessage(second); });
  // With the parent gone, the very first request of the walk fails and the chain keeps only its
  // opened status.
  call([&](TwitterClient& c) { c.destroy(first, false); });

  auto mini = std::make_shared<RepliesViewControllerMini>(std::make_shared<MyStatus>(opened), tab_);
  auto navigation = std::make_shared<platform::ui::NavigationController>(mini);
  testing::ScreenWindow shown(navigation);
  ASSERT_TRUE(mini->isViewLoaded());
  // The row must be opened before the clock reaches the start delay, so that the failure arrives
  // while the detail covers the chain.
  ASSERT_TRUE(platform::ui::TestDriver::selectRow(*mini->tableView(), platform::ui::IndexPath::forRow(0, 0)));
  ASSERT_NE(navigation->topViewController(), mini) << "the row's detail is pushed";
  platform::ui::TestDriver::memoryWarning();
  // A precondition for the rest: if the view were still loaded, the later check that none was
  // built would prove nothing.
  ASSERT_FALSE(mini->isViewLoaded());

  clock_.advance(RepliesViewController::kStartDelay);
  // Being idle is also true before the walk starts, so the wait asks for the Reply button as well.
  // The item is tested for null before its tag is read.
  ASSERT_TRUE(clock_.runUntil([&] {
    auto item = mini->navigationItem()->rightBarButtonItem();
    return !mini->isBusy() && item && item->tag() == RepliesViewController::kReplyItemTag;
  }, 30)) << "the walk ends with the Reply button";
  EXPECT_FALSE(mini->isViewLoaded()) << "the failure built the view out of the window";
  EXPECT_TRUE(shell_.notices.empty());
  EXPECT_FALSE(shell_.noticeUp);

  // Going back needs the view again, so it is loaded anew and must fill its row from the kept
  // statuses, without a late notice.
  ASSERT_TRUE(platform::ui::ControllerTestDriver::tapBackButton(*navigation));
  ASSERT_TRUE(mini->isViewLoaded());
  EXPECT_EQ(mini->tableView()->numberOfRowsInSection(0), 1);
  EXPECT_TRUE(shell_.notices.empty());
}

TEST_F(ReplyChainTest, CyclesAndEndlessChainsEnd) {
  // The inner post runs its own request to the end before getMessage gets the id. The fetched
  // status then serves as a pattern with all the fields a real answer has.
  Value sample = call([&](TwitterClient& c) { c.getMessage(post("sample", 0)); });
  // Status n replies to parent(n); the service is answered in-process.
  auto serve = [&](std::function<std::uint64_t(std::uint64_t)> parent) {
    // The handler is called after serve has returned, so it captures the sample and the parent
    // function by value.
    return [sample, parent](const platform::net::URLRequest& request) -> std::optional<TestResponder::Response> {
      const std::string& url = request.url().absoluteString();
      auto at = url.find("/statuses/show/");
      if (at == std::string::npos) return std::nullopt;
      // The searched text is 15 characters long, so at + 15 is the first digit of the id. stoull
      // stops at the first character that isn't a digit: "/statuses/show/12.json" gives 12.
      std::uint64_t id = std::stoull(url.substr(at + 15));
      Value status = sample;
      status.asDictionary()->set("id_str", Value(std::to_string(id)));
      status.asDictionary()->set("in_reply_to_status_id_str", Value(std::to_string(parent(id))));
      return TestResponder::Response::text(200, *KWJSON().stringWithObject(status), "application/json");
    };
  };
  // Builds the status the walk starts from; its parent id decides the first request.
  auto opened = [&](std::uint64_t id, std::uint64_t parent) {
    Value status = sample;
    status.asDictionary()->set("id_str", Value(std::to_string(id)));
    status.asDictionary()->set("in_reply_to_status_id_str", Value(std::to_string(parent)));
    return status;
  };
  {
    // Opened at 10, the walk asks for 11, whose parent is 12, and then for 12, whose parent is 10
    // again. As 10 is already in the chain, the walk must end with three rows. The braces end this
    // responder before the next one is set up.
    TestResponder::Scope cycle(serve([](std::uint64_t id) { return id == 11 ? 12 : 10; }));
    auto screen = walk(opened(10, 11), 3);
    EXPECT_EQ(ids(*screen), (std::vector<std::uint64_t>{12, 11, 10}));
  }
  {
    // Each status names the next higher id as its parent, so no id repeats and only the length
    // limit can end the walk. The limit counts the opened status too.
    TestResponder::Scope endless(serve([](std::uint64_t id) { return id + 1; }));
    auto screen = walk(opened(1000, 1001), RepliesViewController::kMaximumChain);
    EXPECT_EQ(screen->theTweets().size(), RepliesViewController::kMaximumChain);
  }
}

// Builds a status without any service. The picture address depends only on the author, so two
// statuses by one author share it.
Value status(const std::string& id, const std::string& author, bool retweet, bool fave, const std::string& text) {
  platform::foundation::Dictionary user{{"screen_name", Value(author)},
                                        {"name", Value("Name of " + author)},
                                        {"profile_image_url", Value("http://img.example/" + author + "_normal.png")}};
  platform::foundation::Dictionary d{{"id_str", Value(id)},
                                     {"text", Value(text)},
                                     {"created_at", Value("Wed Aug 27 13:08:45 +0000 2008")},
                                     {"favorited", Value(fave)},
                                     {"user", Value(user)}};
  if (retweet) {
    // The inner status is taken while d has no retweeted_status, so it carries the same id, text
    // and author as the outer one.
    platform::foundation::Dictionary inner = d;
    d.set("retweeted_status", Value(inner));
  }
  return Value(std::move(d));
}

TEST(ReplyChainRowsTest, EveryFieldIsSetAtEveryUse) {
  testing::DetailTestShell shell;
  MyStatus plain(status("1", "ann", false, false, "plain"));
  MyStatus marked(status("2", "ann", true, true, "marked"));
  marked.setToRead(true);
  marked.setisFave(1);
  // One author's cell, used for a marked status and then a plain one.
  FirstLastExampleTableViewCell cell(platform::ui::Rect(), plain.pImageURL().text());
  // The marked status goes first because a cell field that is set only when true would pass on a
  // new cell; the plain status after it has to clear each mark.
  RepliesViewController::configure(cell, marked);
  EXPECT_TRUE(cell.isFave());
  EXPECT_EQ(cell.isRT(), marked.isRT());
  EXPECT_FALSE(cell.isUnread());
  RepliesViewController::configure(cell, plain);
  EXPECT_FALSE(cell.isFave());
  EXPECT_FALSE(cell.isRT());
  EXPECT_TRUE(cell.isUnread());
  EXPECT_EQ(cell.lastText(), "plain");
  EXPECT_EQ(cell.firstText(), "Name of ann");
  shell.images.clear();
}

// Made the delegate of the navigation controller it is pushed on, the chain shows that controller's bar and
// toolbar, tinted only in the dark look.
TEST(ReplyChainNavigationTest, AsTheStacksDelegateBothBarsShowTintedInTheDarkLook) {
  testing::DetailTestShell shell;
  // The clock is never advanced in this test, so the chain's delayed walk doesn't start.
  testing::VirtualClock clock;
  for (int theme : {0, 1}) {
    SCOPED_TRACE(theme);
    shell.theme = theme;
    auto chain = std::make_shared<RepliesViewControllerMini>(
        std::make_shared<MyStatus>(status("1", "ann", false, false, "plain")), std::weak_ptr<ReplyChainDelegate>());
    auto navigation = std::make_shared<platform::ui::NavigationController>(chain);
    navigation->setDelegate(chain);
    // The bar is hidden beforehand, so finding it shown afterwards proves that the chain, as
    // delegate, brought it back.
    navigation->setNavigationBarHidden(true);
    auto window = std::make_shared<platform::ui::Window>();
    window->makeKeyAndVisible();
    platform::ui::ViewController::setRootViewController(*window, navigation);
    EXPECT_FALSE(navigation->isNavigationBarHidden());
    EXPECT_FALSE(navigation->isToolbarHidden());
    // Theme 0 is the dark look and must have a tint; theme 1 must have none.
    EXPECT_EQ(navigation->navigationBar()->hasTintColor(), theme == 0);
    EXPECT_EQ(navigation->toolbar()->hasTintColor(), theme == 0);
    if (theme == 0) {
      EXPECT_EQ(navigation->toolbar()->tintColor(), *shell.barTint);
    }
    chain->cancelConnection();
    platform::ui::ViewController::windowWillGoAway(*window);
  }
}

TEST(ReplyChainRowsTest, HeightsAndAges) {
  testing::DetailTestShell shell;
  struct Case {
    std::string text;
    bool retweet;
    bool tall;
  } cases[] = {{"short", false, false}, {"short", true, false}, {std::string(60, 'w') + " " + std::string(300, 'x'), false, true},
               {std::string(60, 'w') + " " + std::string(300, 'x'), true, true}, {"", false, false}};
  // Short and empty texts share the fixed heights, 92 or 112 for a retweet, so a retweet adds 20
  // there. The tall texts have 361 characters, and a retweet adds only 10 to them. Their full
  // height isn't fixed here, only that it exceeds 92 and how it differs from the same text without
  // the retweet.
  for (const Case& c : cases) {
    MyStatus s(status("1", "ann", c.retweet, false, c.text));
    double h = RepliesViewController::portraitHeight(s);
    if (!c.tall) {
      EXPECT_EQ(h, c.retweet ? 112 : 92);
    } else {
      EXPECT_GT(h, 92);
      MyStatus plainTwin(status("1", "ann", false, false, c.text));
      EXPECT_EQ(h - RepliesViewController::portraitHeight(plainTwin), c.retweet ? 10 : 0);
    }
  }
  // Units are rounded down and a negative age counts as 0. The last two cases sit on either side
  // of four weeks: 4 * 7 * 86400 = 2419200 seconds gives "months" with no number, one second less
  // still gives "3 w".
  struct Age {
    long long seconds;
    const char* text;
  } ages[] = {{-3, "0 s"}, {59, "59 s"}, {61, "1 m"}, {3600, "1 h"}, {86400 * 2, "2 d"}, {2419199, "3 w"}, {2419200, "months"}};
  for (const Age& a : ages) EXPECT_EQ(RepliesViewController::getPostedTime(a.seconds), a.text) << a.seconds;
}

}  // namespace
}  // namespace veltrin
