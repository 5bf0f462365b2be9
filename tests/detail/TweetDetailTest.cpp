// The tweet detail screen: a search result's page and "Loading Tweet" then its full status from the
// stand-in service, the toolbars, ownership of the delete item, leaving mid-fetch, the map and in-reply
// links, and which loads its page view allows.
#include <gtest/gtest.h>

#include "Classes/detail/RepliesViewControllerMini.h"
#include "Classes/detail/TweetViewController.h"
#include "Classes/store/MyStatus.h"
#include "Classes/store/MyStatusMini.h"
#include "Classes/views/BundleImages.h"
#include "SampleStatus.h"
#include "ServiceScreenTest.h"
#include "platform/display/ViewRenderer.h"
#include "support/GoldenImage.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"
#include "support/controls/ControlFinder.h"
#include "support/env/BuildFolders.h"

namespace veltrin {
namespace {

using platform::foundation::Value;
using platform::ui::BarButtonItem;

// A search result whose answers are plain fields, so a test sets up just what the screen will
// read. Its page is held apart from its text, which lets a test tell the result's page from the
// one built later out of the full status.
struct FoundResult : SearchResultItem {
  std::uint64_t id = 0;
  std::string name, avatar, text, page;
  std::uint64_t ID() const override { return id; }
  std::string screenname() const override { return name; }
  std::string pImageURL() const override { return avatar; }
  std::string tweetText() const override { return text; }
  std::string webText() const override { return page; }
};

// Reads a header label through its tag. The lookup is dereferenced without a check, so the tag
// must belong to a Label in the screen's view; a wrong tag crashes the test instead of failing it.
std::string labelText(TweetViewController& screen, int tag) {
  return screen.view()->viewWithTagAs<platform::ui::Label>(tag)->text();
}

class TweetDetailTest : public testing::ServiceScreenTest {
 protected:
  // Turns an asynchronous client call into a plain return value: start makes the request, then the
  // test's clock runs until the answer arrives or the limit of 30 is reached. EXPECT is used
  // because ASSERT cannot appear in a function that returns a value, so a timeout or refusal comes
  // back as an empty Value and callers check its kind before using it.
  Value fetchStatus(const std::function<void(TwitterClient&)>& start) {
    struct Screen {
      TwitterClient::Result result;
      // Kept apart from result because a failed request also counts as an answer: done becomes
      // true while result stays empty.
      bool done = false;
      void didReceive(TwitterClient&, TwitterClient::Result obj) {
        result = std::move(obj);
        done = true;
      }
    };
    // The receiver and the client are both locals here, so they live until the wait below has
    // ended.
    auto screen = std::make_shared<Screen>();
    auto client = TwitterClient::create(screen, &Screen::didReceive);
    start(*client);
    EXPECT_TRUE(clock_.runUntil([&] { return screen->done; }, 30));
    return screen->result ? *screen->result : Value();
  }
  // A tweet of the home timeline written by someone else.
  Value othersStatus() {
    // Goes through the whole page of up to 20 tweets without stopping at a match, so the last one
    // by another author wins: authors me, ann, bob give bob's tweet. If there is none, or the
    // answer is not an array, the Value returned is empty, and the tests assert on that first.
    Value timeline = fetchStatus([](TwitterClient& c) { c.getTimeline(0, {{"count", 20}}); });
    Value other;
    if (timeline.isArray())
      for (const Value& s : *timeline.asArray())
        if (s["user"]["screen_name"].stringValue() != shell_.username) other = s;
    return other;
  }
  // Expects a real status: std::stoull throws when id_str is empty or not a number, which is why
  // callers assert on the fetched value beforehand. The id is read from the string form, and the
  // 64-bit field holds the full unsigned range.
  std::shared_ptr<FoundResult> resultFor(const Value& status) {
    auto found = std::make_shared<FoundResult>();
    found->id = std::stoull(status["id_str"].stringValue());
    found->name = status["user"]["screen_name"].stringValue();
    found->avatar = status["user"]["profile_image_url"].stringValue();
    found->text = status["text"].stringValue();
    // A fixed page that no status would produce, so that its replacement by the full status's page
    // can be seen.
    found->page = "<html><body>the result's own page</body></html>";
    return found;
  }
};

// Follows one screen through its two states: first what the search result alone can fill, then
// what the fetched status adds.
TEST_F(TweetDetailTest, ASearchResultShowsItsPageThenTheFullStatus) {
  Value other = othersStatus();
  ASSERT_TRUE(other.isDictionary()) << "no tweet of another user";
  auto found = resultFor(other);

  auto screen = TweetViewController::initWithSearchItem(found);
  auto navigation = std::make_shared<platform::ui::NavigationController>(screen);
  screen->view();
  screen->viewWillAppear(false);
  // Checked before the clock runs, so the fetch cannot have been answered yet. The result's page
  // is loaded with no base URL, while the full page further down is loaded against the bundle.
  EXPECT_EQ(screen->webView()->html(), found->page);
  EXPECT_FALSE(screen->webView()->baseURL());
  EXPECT_EQ(shell_.notices, std::vector<std::string>{TweetViewController::kLoadingNotice});
  // The toolbar stays empty until there is a full status for its items to act on.
  EXPECT_TRUE(screen->toolbar()->items().empty());
  EXPECT_EQ(labelText(*screen, TweetViewController::kScreenNameTag), "@" + found->name);

  // The notice, the status and the toolbar below are settled only once the fetch is over, so this
  // wait has to come before they are read.
  ASSERT_TRUE(clock_.runUntil([&] { return !screen->isBusy(); }, 30));
  EXPECT_FALSE(shell_.noticeUp);
  ASSERT_TRUE(screen->status());
  EXPECT_EQ(screen->status()->ID(), found->id);
  EXPECT_EQ(labelText(*screen, TweetViewController::kNameTag), other["user"]["name"].stringValue());
  EXPECT_NE(screen->webView()->html(), found->page);
  EXPECT_EQ(screen->webView()->baseURL(), TweetViewController::bundleBaseURL());
  const auto& items = screen->toolbar()->items();
  // The size is asserted first because the lines below index into the list. With 13 items the loop
  // visits indexes 1, 3, 5, 7, 9 and 11, the spaces that separate the buttons.
  ASSERT_EQ(items.size(), 13u);
  EXPECT_EQ(items[TweetViewController::kReplyItem]->systemItem(), BarButtonItem::SystemItem::Reply);
  for (std::size_t i = 1; i < items.size(); i += 2) EXPECT_TRUE(items[i]->isSpace()) << i;
  EXPECT_FALSE(items[TweetViewController::kDeleteItem]->isEnabled()) << "another user's tweet";
}

// Leaves the screen while its fetch is still running, then comes back to it, to show that a
// cancelled fetch does not stop a later one.
TEST_F(TweetDetailTest, LeavingMidFetchCancelsAndClosesTheNotice) {
  // One tweet by any author is enough here, since nothing below depends on whose it is.
  Value timeline = fetchStatus([](TwitterClient& c) { c.getTimeline(0, {{"count", 1}}); });
  ASSERT_TRUE(timeline.isArray() && timeline.count() > 0);
  auto screen = TweetViewController::initWithSearchItem(resultFor(timeline[0]));
  screen->view();
  screen->viewWillAppear(false);
  EXPECT_TRUE(screen->isBusy());
  EXPECT_TRUE(shell_.noticeUp);
  // The clock is not run between appearing and leaving, so the fetch is certain to be unanswered
  // at this point; busy state and notice must both end within this call.
  screen->viewWillDisappear(false);
  EXPECT_FALSE(screen->isBusy());
  EXPECT_FALSE(shell_.noticeUp) << "the one notice panel would block every later notice";
  // The next appearance fetches again.
  screen->viewWillAppear(false);
  ASSERT_TRUE(clock_.runUntil([&] { return !screen->isBusy(); }, 30));
  // A status is present only if the second appearance really fetched; a screen that merely stopped
  // being busy would fail here.
  EXPECT_TRUE(screen->status());
}

// A sample status needing no service. The text contains markup characters, and geo and replyTo
// select the parts that the page tests look for.
Value statusValue(const std::string& author, bool geo, const std::string& replyTo) {
  return testing::sampleStatus(author, "hello <b>", geo, replyTo);
}

// Needs no service, as the statuses are made locally. Ownership is an exact comparison with the
// account name: for the account "Ann", a tweet by "Ann" can be deleted and one by "ann" cannot.
TEST(TweetDetailToolbarTest, DeleteByExactOwnershipAndTheMessageToolbar) {
  testing::DetailTestShell shell;
  shell.username = "Ann";
  struct Case {
    const char* author;
    bool dm;
    std::size_t items;
    // Read for tweets only; a message has a toolbar of 3 items and is checked by its two buttons
    // instead.
    bool deletable;
  } cases[] = {{"Ann", false, 13, true}, {"ann", false, 13, false}, {"bob", false, 13, false}, {"Ann", true, 3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.author << (c.dm ? " message" : ""));
    auto status = std::make_shared<MyStatusMini>(statusValue(c.author, false, ""));
    auto screen = c.dm ? TweetViewController::initWithDM(status) : TweetViewController::initWithStatus(status);
    // The view is made and told it will appear before the toolbar is read, the same order the
    // other tests follow.
    screen->view();
    screen->viewWillAppear(false);
    const auto& items = screen->toolbar()->items();
    ASSERT_EQ(items.size(), c.items);
    if (c.dm) {
      EXPECT_EQ(items[0]->systemItem(), BarButtonItem::SystemItem::Reply);
      EXPECT_EQ(items[2]->systemItem(), BarButtonItem::SystemItem::Action);
    } else {
      EXPECT_EQ(items[TweetViewController::kDeleteItem]->isEnabled(), c.deletable);
    }
  }
}

// The header opens the author's profile from what the status says of them, with no second fetch by name;
// one's own status opens one's own profile.
// Made the delegate of the navigation controller it shows in, the screen shows that controller's toolbar
// and bar (tinted only in the dark look), a Compose button on the right, and a message's own toolbar.
TEST(TweetDetailNavigationTest, AsTheStacksDelegateItShowsTheBarsAndACompose) {
  testing::DetailTestShell shell;
  shell.username = "Ann";
  for (int theme : {0, 1}) {
    SCOPED_TRACE(theme);
    shell.theme = theme;
    auto screen = TweetViewController::initWithDM(std::make_shared<MyStatus>(statusValue("bob", false, "")));
    auto navigation = std::make_shared<platform::ui::NavigationController>(screen);
    // The delegate has to be set before the window shows the controller, since the bar changes
    // checked below come from that showing.
    navigation->setDelegate(screen);
    // Bar hidden and toolbar black are the opposite of what is expected afterwards, so the checks
    // cannot pass on state left untouched.
    navigation->setNavigationBarHidden(true);
    navigation->toolbar()->setBarStyle(platform::ui::Toolbar::Black);
    auto window = std::make_shared<platform::ui::Window>();
    window->makeKeyAndVisible();
    platform::ui::ViewController::setRootViewController(*window, navigation);

    EXPECT_FALSE(navigation->isToolbarHidden());
    EXPECT_FALSE(navigation->isNavigationBarHidden());
    EXPECT_EQ(navigation->toolbar()->barStyle(), platform::ui::Toolbar::Default);
    // Theme 0 must have a tint and theme 1 must have none. The colour itself is compared only
    // under theme 0, where barTint is dereferenced.
    EXPECT_EQ(navigation->toolbar()->hasTintColor(), theme == 0);
    EXPECT_EQ(navigation->navigationBar()->hasTintColor(), theme == 0);
    if (theme == 0) {
      EXPECT_EQ(navigation->toolbar()->tintColor(), *shell.barTint);
      EXPECT_EQ(navigation->navigationBar()->tintColor(), *shell.barTint);
    }
    auto right = screen->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(right);
    EXPECT_EQ(right->systemItem(), BarButtonItem::SystemItem::Compose);
    EXPECT_EQ(right->style(), BarButtonItem::Style::Bordered);
    const auto& items = screen->toolbar()->items();
    ASSERT_EQ(items.size(), 3u) << "the message toolbar";
    EXPECT_EQ(items[0]->systemItem(), BarButtonItem::SystemItem::Reply);
    EXPECT_EQ(items[2]->systemItem(), BarButtonItem::SystemItem::Action);
    // Done in each round while window and controller still exist, so the next theme starts with a
    // window of its own.
    platform::ui::ViewController::windowWillGoAway(*window);
  }
}

// The header's names carry the look's shadow; as the sheet grows the names keep their place on the left,
// while the page and the header's button grow with it and the page stays see-through inside its frame.
TEST(TweetDetailLayoutTest, NamesKeepTheirPlaceAndTheirShadowWhileThePageFollowsTheSheet) {
  // Checks the header's look and the page's transparency at the starting size, then enlarges the
  // view and checks which parts moved or grew.
  testing::DetailTestShell shell;
  shell.username = "Ann";
  using platform::graphics::Color;
  using platform::ui::Label;
  for (int theme : {0, 1}) {
    SCOPED_TRACE(theme);
    shell.theme = theme;
    auto screen = TweetViewController::initWithStatus(std::make_shared<MyStatusMini>(statusValue("bob", false, "")));
    auto root = screen->view();
    for (int tag : {TweetViewController::kNameTag, TweetViewController::kScreenNameTag}) {
      auto label = root->viewWithTagAs<Label>(tag);
      ASSERT_TRUE(label);
      // Theme 1 takes a half-transparent white shadow and theme 0 a black one; both fall one point
      // down and none sideways.
      EXPECT_EQ(label->shadowColor(), theme == 1 ? Color::fromWhite(1, 0.5) : Color::black());
      EXPECT_EQ(label->shadowOffset().height, 1);
      EXPECT_EQ(label->shadowOffset().width, 0);
    }
    auto web = root->viewWithTagAs<platform::ui::WebView>(TweetViewController::kWebViewTag);
    ASSERT_TRUE(web);
    EXPECT_FALSE(web->isOpaque());
    EXPECT_TRUE(web->clipsToBounds());
    EXPECT_EQ(web->backgroundColor().alpha(), 0);
    EXPECT_EQ(root->viewWithTag(TweetViewController::kHeaderTag)->contentMode(), platform::ui::View::ContentMode::Top);

    // Setting the root's frame makes its subviews lay out again. The names must still start at 110
    // with a width of 300, while the page and the profile button take the full 700.
    root->setFrame(platform::ui::Rect(0, 0, 700, 800));
    EXPECT_EQ(root->viewWithTag(TweetViewController::kNameTag)->frame().minX(), 110);
    EXPECT_EQ(root->viewWithTag(TweetViewController::kNameTag)->frame().width(), 300);
    EXPECT_EQ(web->frame().width(), 700);
    EXPECT_GT(web->frame().height(), 461) << "the page takes the height gained";
    // Read together with the height check: more than 461 high and ending no lower than 800 means
    // the page starts above 339, so it grew without running off the bottom.
    EXPECT_LE(web->frame().maxY(), 800);
    EXPECT_EQ(root->viewWithTag(TweetViewController::kProfileButtonTag)->frame().width(), 700);
  }
}

// The view takes the size of whatever holds it, both ways, so a sheet that grows or turns shows no gap.
TEST(TweetDetailLayoutTest, TheViewFollowsTheSizeOfWhatHoldsIt) {
  testing::DetailTestShell shell;
  using platform::ui::Rect;
  auto screen = TweetViewController::initWithStatus(std::make_shared<MyStatusMini>(statusValue("bob", false, "")));
  auto root = screen->view();
  auto holder = std::make_shared<platform::ui::View>(Rect(0, 0, 540, 620));
  holder->addSubview(root);
  // The sizes cover growing both ways, then getting wider but shorter than at the start, then
  // returning to the first size, where any error gathered on the way would show.
  for (const Rect& size : {Rect(0, 0, 700, 800), Rect(0, 0, 620, 540), Rect(0, 0, 540, 620)}) {
    holder->setFrame(size);
    EXPECT_EQ(root->frame(), size);
  }
}

TEST(TweetDetailProfileTest, TheHeaderOpensTheAuthorsProfileFromTheStatus) {
  testing::DetailTestShell shell;
  shell.username = "me";
  Value value = statusValue("bob", false, "");
  // A reference into value, so every set below changes the status itself. The edits must come
  // before a MyStatus is made from it.
  auto& user = *value.asDictionary()->get("user")->asDictionary();
  user.set("description", Value("bakes bread"));
  user.set("url", Value("http://bob.example/"));
  user.set("location", Value("Leeds"));
  user.set("statuses_count", Value(12));
  user.set("favourites_count", Value(3));
  user.set("friends_count", Value(40));
  user.set("followers_count", Value(50));
  user.set("created_at", Value("Mon Jan 05 10:00:00 +0000 2009"));
  user.set("verified", Value(true));
  // The same status is opened under two author names. Both rounds must open a screen, but only the
  // first hands over a user account, which is why one entry is expected after the loop.
  for (const char* author : {"bob", "me"}) {
    SCOPED_TRACE(author);
    // Set before the screen is made in this round, because the choice between own and other
    // profile follows from this name.
    user.set("screen_name", Value(author));
    auto screen = TweetViewController::initWithStatus(std::make_shared<MyStatus>(value));
    auto navigation = std::make_shared<platform::ui::NavigationController>(screen);
    auto window = std::make_shared<platform::ui::Window>();
    window->makeKeyAndVisible();
    platform::ui::ViewController::setRootViewController(*window, navigation);
    // The list of opened screens carries over between rounds, so the tap is judged by growth of
    // exactly one and not by a total.
    const std::size_t before = shell.openedScreens.size();
    auto header = testing::ControlFinder::byTag(*window, TweetViewController::kProfileButtonTag);
    ASSERT_TRUE(header);
    header.tap();
    ASSERT_EQ(shell.openedScreens.size(), before + 1);
    EXPECT_EQ(navigation->topViewController()->title(), shell.openedScreens.back());
    platform::ui::ViewController::windowWillGoAway(*window);
  }
  // Asserted before the first entry is used. One's own profile adds nothing here, so the entry
  // left is bob's and the fields below can be compared with what was set above.
  ASSERT_EQ(shell.profileUsers.size(), 1u);
  EXPECT_EQ(shell.openedScreens.back(), "profile me");
  const UserAccount& bob = *shell.profileUsers[0];
  EXPECT_EQ(bob.username().text(), "bob");
  EXPECT_EQ(bob.name().text(), "Name of bob");
  EXPECT_EQ(bob.profileImageURL().text(), "http://img.example/bob_bigger.png");
  EXPECT_EQ(bob.bio().text(), "bakes bread");
  EXPECT_EQ(bob.website().text(), "http://bob.example/");
  EXPECT_EQ(bob.location().text(), "Leeds");
  EXPECT_EQ(bob.statusCount(), 12);
  EXPECT_EQ(bob.favesCount(), 3);
  EXPECT_EQ(bob.friends(), 40);
  EXPECT_EQ(bob.followers(), 50);
  EXPECT_EQ(bob.createdAt().text(), "Mon Jan 05 10:00:00 +0000 2009");
  // The flag is a number on the account: the boolean true of the status is expected to arrive as
  // 1.
  EXPECT_EQ(bob.verified(), 1);
}

// The screen as drawn: header, page with its map and in-reply links, and the tweet toolbar.
TEST(TweetDetailGoldenTest, TheDetailScreen) {
  testing::DetailTestShell shell;
  // A fixed virtual time, so that whatever is drawn from the clock does not vary with the moment
  // the test runs.
  testing::VirtualClock clock(1219842525 + 600);
  shell.username = "bob";
  // A 48 by 48 picture takes 9216 bytes in RGBA. All start at 255, then the third byte of each
  // pixel, its blue, becomes 60, giving a solid opaque yellow.
  std::vector<std::uint8_t> pixels(48 * 48 * 4, 255);
  for (std::size_t at = 0; at < pixels.size(); at += 4) pixels[at + 2] = 60;
  // Filed under the avatar address of the sample status before the screen is made; the key has to
  // match that address exactly for the picture to be found.
  shell.images["http://img.example/bob_bigger.png"] =
      std::make_shared<const platform::graphics::Image>(platform::graphics::Image::fromRGBA(48, 48, pixels.data()));
  auto screen = TweetViewController::initWithStatus(std::make_shared<MyStatus>(statusValue("bob", true, "76")));
  auto navigation = std::make_shared<platform::ui::NavigationController>(screen);
  screen->view();
  screen->viewWillAppear(false);
  platform::display::ViewRenderer renderer;
  EXPECT_TRUE(testing::GoldenImage::matches(renderer.renderToImage(*screen->view()),
                                            veltrin::testing::sourceDir() + "/tests/detail/goldens", "tweet-detail"));
}

TEST(TweetDetailPageTest, MapAndInReplyLinksAndAllowedLoads) {
  testing::DetailTestShell shell;
  auto status = std::make_shared<MyStatus>(statusValue("bob", true, "76"));
  // The page is built straight from the status, without a screen, so its markup can be checked
  // apart from loading.
  std::string page = TweetViewController::pageOf(*status);
  // Only the start of the map link is searched for, while the in-reply link is matched whole. Both
  // positions are asserted before they are compared, because a missing one would be npos, a very
  // large number that could satisfy the order check.
  auto map = page.find("<a href=\"mapimage://");
  auto reply = page.find("<a href=\"inreply://\">");
  ASSERT_NE(map, std::string::npos) << page;
  ASSERT_NE(reply, std::string::npos);
  EXPECT_LT(map, reply);
  EXPECT_NE(page.find("width=\"96\" height=\"96\""), std::string::npos);
  EXPECT_NE(page.find("width=\"90\" height=\"30\""), std::string::npos);

  auto screen = TweetViewController::initWithStatus(status);
  auto navigation = std::make_shared<platform::ui::NavigationController>(screen);
  screen->view();
  screen->viewWillAppear(false);
  auto& web = *screen->webView();
  // Loads the page view must turn down itself. The in-reply link is refused too, although it has
  // an effect: the screen answers it by pushing another controller.
  struct Case {
    const char* url;
    int navigationType;
    bool allowed;
  } cases[] = {
      {"javascript:alert(1)", platform::ui::WebView::LinkClicked, false},
      {"file:///etc/passwd", platform::ui::WebView::LinkClicked, false},
      {"data:text/html,x", platform::ui::WebView::Other, false},
      {"ftp://example.com/x", platform::ui::WebView::LinkClicked, false},
      {"http://example.com/", platform::ui::WebView::Other, false},
      {"inreply://", platform::ui::WebView::LinkClicked, false},
  };
  for (const Case& c : cases) {
    auto url = platform::foundation::URL::parse(c.url);
    ASSERT_TRUE(url) << c.url;
    EXPECT_EQ(screen->webViewShouldStartLoadWithRequest(web, platform::net::URLRequest(*url), c.navigationType,
                                                        false),
              c.allowed)
        << c.url;
  }
  // The same Other type that is refused for the http address above is accepted here, so the
  // decision rests on the address and not on the type alone.
  EXPECT_TRUE(screen->webViewShouldStartLoadWithRequest(
      web, platform::net::URLRequest(*TweetViewController::bundleBaseURL()), platform::ui::WebView::Other, false))
      << "the page's own load";
  // The cast gives null for any other kind of controller, so this fails unless the chain is the
  // one on top after all the cases have run.
  EXPECT_TRUE(std::dynamic_pointer_cast<RepliesViewControllerMini>(navigation->topViewController()))
      << "the in-reply link pushes the chain";
}

}  // namespace
}  // namespace veltrin

namespace veltrin {
namespace {

// Adds a window and taps to the service fixture. Both members outlive open(), because the tap
// helpers search window_ and the tests look at navigation_ after an action has finished.
class TweetActionsTest : public TweetDetailTest {
 protected:
  // The window is let go before the base fixture is torn down. It is null if a test ended before
  // opening a screen.
  void TearDown() override {
    if (window_) platform::ui::ViewController::windowWillGoAway(*window_);
    TweetDetailTest::TearDown();
  }
  // Shows the status on top of an empty root controller, so that a deletion has something to pop
  // back to. The opener list is passed by pointer and stays the caller's; it must live as long as
  // the screen may change it.
  std::shared_ptr<TweetViewController> open(const Value& status, TweetViewController::StatusList* opener = nullptr) {
    auto screen = TweetViewController::initWithStatus(std::make_shared<MyStatusMini>(status), opener);
    navigation_ = std::make_shared<platform::ui::NavigationController>(std::make_shared<platform::ui::ViewController>());
    navigation_->pushViewController(screen, false);
    // A test may open several screens in turn. The earlier window is dismissed here, before the
    // new one takes its place and receives the taps.
    if (window_) platform::ui::ViewController::windowWillGoAway(*window_);
    window_ = std::make_shared<platform::ui::Window>();
    window_->makeKeyAndVisible();
    platform::ui::ViewController::setRootViewController(*window_, navigation_);
    screen->view();
    screen->viewWillAppear(false);
    return screen;
  }
  // True when the star item shows the same image as the bundle's filled star. The toolbar must
  // already be filled, since the item is taken by index without a check.
  bool filledStar(TweetViewController& screen) {
    return screen.toolbar()->items()[TweetViewController::kFaveItem]->image() == BundleImages::named("28-star.png");
  }
  // Taps a toolbar item (by its image) or a sheet's button (by its title) of the screen on top.
  bool tapImage(const std::string& image) { return testing::ControlFinder::byImage(*window_, image).tap(); }
  bool tapTitle(const std::string& title) { return testing::ControlFinder::byTitle(*window_, title).tap(); }
  std::shared_ptr<platform::ui::NavigationController> navigation_;
  std::shared_ptr<platform::ui::Window> window_;
};

TEST_F(TweetActionsTest, TheStarFlipsAtOnceAndBackOnARefusal) {
  Value timeline = fetchStatus([](TwitterClient& c) { c.getTimeline(0, {{"count", 1}}); });
  ASSERT_TRUE(timeline.isArray() && timeline.count() > 0);
  Value status = timeline[0];
  // Forces a known start, whatever the service said about the tweet, so the first tap is sure to
  // be one that adds the star.
  status.asDictionary()->set("favorited", Value(false));
  auto screen = open(status);
  ASSERT_FALSE(filledStar(*screen));
  // Finding the button by its outline image also confirms the starting state: once the star is
  // filled, this name no longer matches it.
  ASSERT_TRUE(tapImage("28-star2.png"));
  // The clock has not run since the tap, so this can only be the screen's own change, made ahead
  // of the service's answer.
  EXPECT_TRUE(filledStar(*screen)) << "at once";
  ASSERT_TRUE(clock_.runUntil([&] { return !screen->isBusy(); }, 30));
  EXPECT_TRUE(filledStar(*screen));
  EXPECT_EQ(screen->status()->isFave(), 1);

  // A status the service does not know: refused, and the star goes back.
  Value unknown = status;
  // The largest unsigned 64-bit number. It still parses as an id, so the request goes out and the
  // refusal comes from the service.
  unknown.asDictionary()->set("id_str", Value("18446744073709551615"));
  auto refused = open(unknown);
  ASSERT_TRUE(tapImage("28-star2.png"));
  EXPECT_TRUE(filledStar(*refused));
  ASSERT_TRUE(clock_.runUntil([&] { return !refused->isBusy(); }, 30));
  EXPECT_FALSE(filledStar(*refused));
  EXPECT_EQ(refused->status()->isFave(), 0);
  EXPECT_TRUE(shell_.noticeUp);
  // Moving the clock on by 2 must close the error notice without any tap.
  clock_.advance(2.0);
  EXPECT_FALSE(shell_.noticeUp);
}

TEST_F(TweetActionsTest, ADeletionTouchesTheListsOnlyOnceConfirmed) {
  // Posts a real tweet first, so there is one of the account's own for the service to delete.
  Value posted = fetchStatus([](TwitterClient& c) { c.post("to be deleted", 0); });
  ASSERT_TRUE(posted.isDictionary());
  Value other = posted;
  other.asDictionary()->set("id_str", Value("18446744073709551615"));
  // The refused round comes first and uses the unknown id, which leaves the posted tweet in place
  // for the accepted round.
  for (bool accepted : {false, true}) {
    const Value& status = accepted ? posted : other;
    SCOPED_TRACE(accepted ? "accepted" : "refused");
    // The lists hold this record, while open() makes another object from the same value. Removal
    // from the lists therefore cannot go by object identity.
    auto record = std::make_shared<MyStatus>(status);
    shell_.timeline = {record};
    TweetViewController::StatusList opener{record};
    auto screen = open(status, &opener);
    ASSERT_TRUE(tapImage("deleteicon.png"));
    EXPECT_EQ(shell_.notices.back(), TweetViewController::kDeletingNotice);
    EXPECT_EQ(shell_.timeline.size(), 1u) << "nothing goes before the answer";
    ASSERT_TRUE(clock_.runUntil([&] { return !screen->isBusy(); }, 30));
    // From here on each check flips with the answer: accepted empties both lists and pops the
    // screen, refused leaves all three as they were and shows an error.
    EXPECT_EQ(shell_.timeline.empty(), accepted);
    EXPECT_EQ(opener.empty(), accepted);
    EXPECT_EQ(navigation_->topViewController() != screen, accepted) << "the screen pops only when deleted";
    EXPECT_EQ(shell_.noticeUp, !accepted) << "a refusal shows its error";
    clock_.advance(2.0);
    EXPECT_FALSE(shell_.noticeUp);
  }
}

TEST_F(TweetActionsTest, RetweetAcceptedAndRefused) {
  Value other = othersStatus();
  ASSERT_TRUE(other.isDictionary()) << "no tweet of another user";
  Value unknown = other;
  unknown.asDictionary()->set("id_str", Value("18446744073709551615"));
  for (bool accepted : {true, false}) {
    SCOPED_TRACE(accepted ? "accepted" : "refused");
    // Cleared in each round so the notices can be compared as a whole list and counted from zero.
    shell_.notices.clear();
    auto screen = open(accepted ? other : unknown);
    ASSERT_TRUE(tapImage("retweeted22.png"));
    // The toolbar item only brings up the sheet; the request starts with this button, as the busy
    // state and the notice after it show.
    ASSERT_TRUE(tapTitle("Retweet"));
    EXPECT_TRUE(screen->isBusy());
    EXPECT_EQ(shell_.notices, std::vector<std::string>{TweetViewController::kRetweetingNotice});
    // A second tap while the first is in flight starts nothing.
    tapImage("retweeted22.png");
    // The results of these two taps are ignored, because it does not matter whether a control
    // could be hit. What counts is the number of notices below: a second request would add another
    // progress notice to the expected 1 or 2.
    tapTitle("Retweet");
    ASSERT_TRUE(clock_.runUntil([&] { return !screen->isBusy(); }, 30));
    EXPECT_EQ(shell_.notices.size(), accepted ? 1u : 2u) << "the refusal's detail follows the progress notice";
    EXPECT_EQ(shell_.noticeUp, !accepted);
    clock_.advance(2.0);
    EXPECT_FALSE(shell_.noticeUp);
  }
}

}  // namespace
}  // namespace veltrin
