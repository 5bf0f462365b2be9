// The search screen's pane in a small host screen: what differs from the home pane.
#include <gtest/gtest.h>

#include <functional>

#include "Classes/timeline/SearchStatusPane.h"
#include "Classes/views/BundleImages.h"
#include "TimelineTestSupport.h"
#include "platform/ui/NavigationController.h"

namespace veltrin::testing {
namespace {

using platform::foundation::Dictionary;
using platform::foundation::Value;
using platform::net::TestResponder;
using platform::ui::Rect;

// The search screen as far as the pane needs it: its views, its results and its search.
class SearchHost : public platform::ui::ViewController {
 public:
  // Separate from construction because shared_from_this needs a shared_ptr that already owns the
  // host.
  void build() {
    auto root = std::make_shared<platform::ui::View>(Rect(0, 0, 768, 955));
    SearchStatusPane::Views views;
    views.tableView = std::make_shared<platform::ui::TableView>(Rect(0, 351, 768, 604));
    views.topView = std::make_shared<platform::ui::View>(Rect(0, 44, 768, 320));
    views.tweetContent = std::make_shared<platform::ui::WebView>(Rect(0, 100, 768, 200));
    views.faveIcon = std::make_shared<platform::ui::Button>(Rect(0, 0, 20, 20));
    views.replyButton = platform::ui::BarButtonItem::withTitle("Reply");
    views.retweetButton = platform::ui::BarButtonItem::withTitle("Retweet");
    auto strip = std::make_shared<platform::ui::View>(Rect(0, 160, 400, 160));
    // The strip and its button are not passed in Views; they can be reached just through the view
    // tree and their tags.
    strip->setTag(22);
    auto fave = std::make_shared<platform::ui::Button>(Rect(140, 0, 70, 70));
    fave->setTag(2);
    strip->addSubview(fave);
    views.topView->addSubview(strip);
    views.topView->addSubview(views.tweetContent);
    root->addSubview(views.topView);
    root->addSubview(views.tableView);
    setView(root);
    // The host owns the pane and the pane keeps the callback, so a strong capture would hold both
    // alive. Once the host is gone the callback does nothing.
    std::weak_ptr<SearchHost> weak = std::static_pointer_cast<SearchHost>(shared_from_this());
    pane = SearchStatusPane::create(std::static_pointer_cast<SearchHost>(shared_from_this()), views,
                                    [weak](const std::string& term) {
                                      if (auto host = weak.lock()) host->updateSearch(term);
                                    });
  }
  // A new search drops the live request and the results, and with them the pane's result.
  void updateSearch(const std::string& term) {
    // The term is logged first so tests can read what was searched. The results are cleared before
    // resultsEmptied, so the pane is told when the list is already empty.
    searches.push_back(term);
    if (pane->twitterClient) pane->twitterClient->cancel();
    pane->twitterClient.reset();
    results.clear();
    pane->resultsEmptied();
  }
  std::shared_ptr<SearchStatusPane> pane;
  std::vector<std::shared_ptr<SearchItem>> results;
  std::vector<std::string> searches;
};

// Builds a result in the shape of a search reply. The source is entity-escaped markup, which the
// long-text test expects to find in the page as a real link.
std::shared_ptr<SearchItem> result(std::uint64_t id, const std::string& author, const std::string& text) {
  return std::make_shared<SearchItem>(Value(Dictionary{
      {"id_str", std::to_string(id)}, {"from_user", author}, {"text", text},
      {"created_at", "Sun, 13 Mar 2011 07:05:10 +0000"}, {"profile_image_url", "http://img.test/" + author + ".png"},
      {"source", "&lt;a href=&quot;http://c.test/&quot;&gt;Client&lt;/a&gt;"}}));
}

class SearchStatusPaneTest : public TimelineScreenTest {
 protected:
  void SetUp() override {
    TimelineScreenTest::SetUp();
    host = std::make_shared<SearchHost>();
    host->build();
    // Result 70 by bob carries the long-text link and is shown first; 60 by alice becomes the
    // user's own result once a test sets the username to alice.
    host->results = {result(70, "bob", "hi @carol http://tl.gd/xyz"), result(60, "alice", "mine @bob")};
    host->pane->showResult(host->results[0]);
  }
  void TearDown() override {
    for (int id : responders) TestResponder::remove(id);
    // The host and its pane go before the base fixture is torn down, the reverse of SetUp.
    host.reset();
    TimelineScreenTest::TearDown();
  }
  void answer(const std::string& pathPart, int status, const std::string& body) {
    // Captures by copy because the handler outlives this call. It stays installed until TearDown
    // and gives the same answer to each matching request.
    responders.push_back(TestResponder::install([=](const platform::net::URLRequest& request)
                                                    -> std::optional<TestResponder::Response> {
      if (request.url().absoluteString().find(pathPart) == std::string::npos) return std::nullopt;
      return TestResponder::Response::text(status, body, "application/json");
    }));
  }
  // Plays a tap on a link in the page. False means that the pane dealt with the address and the
  // web view must not load it. The address has to parse, since the result is dereferenced
  // unchecked.
  bool follow(const std::string& address) {
    return host->pane->webViewShouldStartLoadWithRequest(
        *host->pane->views.tweetContent, platform::net::URLRequest(*platform::foundation::URL::parse(address)), 0,
        false);
  }
  std::string lastMade() const { return shell.made.empty() ? std::string() : shell.made.back(); }

  std::shared_ptr<SearchHost> host;
  std::vector<int> responders;
};

TEST_F(SearchStatusPaneTest, ATagSearchesHereAndDropsTheShownResult) {
  EXPECT_FALSE(follow("hash://%20#news"));
  EXPECT_EQ(host->searches, std::vector<std::string>{"%20#news"});
  EXPECT_TRUE(std::find(shell.made.begin(), shell.made.end(), "search:%20#news") == shell.made.end())
      << "no tab is selected";
  EXPECT_FALSE(host->pane->activeStatus);
  // Nothing acts on the dropped result.
  host->pane->replyToTweet();
  host->pane->toggleFave();
  // The link is still kept from the web view, but with no active result no long-text request
  // starts.
  EXPECT_FALSE(follow("http://tl.gd/xyz"));
  EXPECT_FALSE(host->pane->twitLongerClient);
  EXPECT_TRUE(shell.made.empty());
}

TEST_F(SearchStatusPaneTest, PhotoHostsAndThePopoverDiffer) {
  shell.orientation = 1;
  EXPECT_FALSE(follow("http://tweetphoto.com/5"));
  EXPECT_EQ(lastMade(), "browser:http://tweetphoto.com/5");
  // Closes the browser so that the next link is presented from a clear screen.
  host->dismissModalViewControllerAnimated(false);
  EXPECT_FALSE(follow("http://twitpic.com/"));
  EXPECT_EQ(lastMade(), "browser:http://twitpic.com/");
  host->dismissModalViewControllerAnimated(false);
  // The same host as the previous link, but with a picture path: this one opens the photo popover,
  // while the bare address went to the browser.
  EXPECT_FALSE(follow("http://twitpic.com/abc"));
  EXPECT_EQ(lastMade(), "photo:http://twitpic.com/abc");
  EXPECT_EQ(host->pane->popoverController->anchorRect(), Rect(768 - 105, 285, 5, 5)) << "285 in landscape too";
}

TEST_F(SearchStatusPaneTest, ComposersAndSheetsLeaveThePopoverUp) {
  shell.orientation = 1;
  follow("http://twitpic.com/abc");
  ASSERT_TRUE(host->pane->popoverController->isPopoverVisible());
  host->pane->replyToTweet();
  EXPECT_TRUE(host->pane->popoverController->isPopoverVisible());
  ASSERT_TRUE(host->pane->actionSheet);
  // The reply sheet opens over the photo popover, which the check above still finds visible.
  EXPECT_EQ(host->pane->actionSheet->anchorRect(), Rect(55, 0, 70, 70));
  EXPECT_TRUE(host->pane->isReply);
  // Button 0 is Reply All here and button 1, tapped further down, is plain Reply.
  host->pane->actionSheet->tapButton(0);
  EXPECT_EQ(lastMade(), "resultComposer:ReplyAll:70");
  EXPECT_EQ(host->modalViewController()->modalPresentationStyle(), platform::ui::ViewController::PageSheet);
  host->dismissModalViewControllerAnimated(false);

  // The own result's sheet maps the same way.
  shell.username = "alice";
  host->pane->showResult(host->results[1]);
  host->pane->replyToTweet();
  host->pane->actionSheet->tapButton(1);
  EXPECT_EQ(lastMade(), "resultComposer:Reply:60");
  host->dismissModalViewControllerAnimated(false);
  // Takes its result from the argument, so the message is for 70 although 60 is the one shown.
  host->pane->dmTweetWithStatus(host->results[0]);
  EXPECT_EQ(lastMade(), "resultComposer:DM:70");
}

TEST_F(SearchStatusPaneTest, FavouritesFlipWithoutTheStoreAndBusyRefusesSilently) {
  answer("/favorites/create/70.json", 200, "{}");
  host->pane->toggleFave();
  EXPECT_EQ(shell.notices.back(), "Marking as Favorite");
  // The pane releases its client when the reply has been handled, so an empty twitterClient marks
  // the end of the request.
  ASSERT_TRUE(clock.runUntil([&] { return !host->pane->twitterClient; }, 20));
  EXPECT_TRUE(host->results[0]->isFave());
  EXPECT_EQ(host->pane->views.faveIcon->imageForState(0), BundleImages::named("faveicon.png"));
  EXPECT_FALSE(shell.db) << "nothing is written to the cache";

  // A search in flight holds the one request: retweet and favourite do nothing, with no notice.
  host->pane->twitterClient = TwitterClient::create(std::weak_ptr<void>(host), [](TwitterClient&, TwitterClient::Result) {});
  const auto notices = shell.notices.size();
  host->pane->retweet();
  // The retweet sheet still opens while the slot is taken; it is the choice on it that is refused.
  host->pane->actionSheet->tapButton(0);
  host->pane->toggleFave();
  EXPECT_EQ(shell.notices.size(), notices);
  host->pane->twitterClient->cancel();
  host->pane->twitterClient.reset();
}

TEST_F(SearchStatusPaneTest, MailOfAResultNamesItsScreenName) {
  host->pane->emailTweet();
  auto mail = host->pane->mailComposer;
  ASSERT_TRUE(mail);
  // U+2068 and U+2069 isolate the name, so a right-to-left name cannot reorder the rest of the
  // subject.
  EXPECT_EQ(mail->subject(), "Tweet via \u2068bob\u2069");
  EXPECT_NE(mail->messageBody().find("<td><b>(<a href= \"https://"), std::string::npos) << "no name in the pane's box";
  // Ends the first mail before the second is opened through the other entry point, which does put
  // the name in front of the link.
  mail->finish(platform::ui::MailComposeViewController::Cancelled);
  host->pane->emailTweetWithStatus(host->results[0]);
  EXPECT_NE(host->pane->mailComposer->messageBody().find("<td><b><bdi>bob</bdi> (<a href= \"https://"), std::string::npos);
  EXPECT_NE(host->pane->mailComposer->messageBody().find("color: rgb(0, 0, 0);}"), std::string::npos);
}

TEST_F(SearchStatusPaneTest, WithoutAMailSenderNoSheetOpens) {
  using platform::ui::MailComposeViewController;
  // The switch is static and outlives this fixture, so it is turned back on before the checks.
  MailComposeViewController::setCanSendMail(false);
  host->pane->emailTweet();
  host->pane->emailTweetWithStatus(host->results[1]);
  // No picture is needed here: a missing mail sender has to stop this path like the other two.
  host->pane->emailPhoto(nullptr);
  MailComposeViewController::setCanSendMail(true);
  EXPECT_FALSE(host->pane->mailComposer);
  EXPECT_FALSE(host->modalViewController());
  EXPECT_EQ(shell.notices.back(), "Error Sending!");
}

TEST_F(SearchStatusPaneTest, LongTextReloadUsesTheSearchFormats) {
  // The responder matches on "xyz", the last part of the short link, which therefore has to appear
  // in the URL the pane requests.
  answer("xyz", 200, "<t><content>The long text</content></t>");
  EXPECT_FALSE(follow("http://tl.gd/xyz"));
  ASSERT_TRUE(clock.runUntil([&] { return !host->pane->twitLongerClient; }, 20));
  const std::string page = host->pane->views.tweetContent->html();
  EXPECT_NE(page.find("<html><head><meta name=\"viewport\" content=\"width=512; initial-scale=1.0;\"/>"), std::string::npos);
  // The escaped source of the result must arrive decoded, as a working link after the age of the
  // result.
  EXPECT_NE(page.find("The long text</div><p style=\"font-size:15px; color:#777777;\">1 minute ago . <a "
                      "href=\"http://c.test/\">Client</a></p>"),
            std::string::npos)
      << page;
  EXPECT_EQ(page.find("Retweeted by"), std::string::npos);
}

// The long text of a result lands after the pane moved on: it is no longer the pane's result, so the page
// the pane shows stays its own.
TEST_F(SearchStatusPaneTest, ALongTextLandingAfterThePaneMovedOnLeavesItsPage) {
  struct Case {
    const char* name;
    std::function<void()> moveOn;
  };
  // Three ways for the shown result to change while its long text is on the way. The second puts a
  // new result in the same list position, so comparing positions would not tell the two apart.
  const Case cases[] = {
      {"another result chosen", [&] { host->pane->showResult(host->results[1]); }},
      {"the list emptied, then a new result chosen",
       [&] {
         host->updateSearch("news");
         host->results = {result(50, "carol", "a new result")};
         host->pane->showResult(host->results[0]);
       }},
      {"the list emptied", [&] { host->updateSearch("news"); }},
  };
  answer("xyz", 200, "<t><content>The long text</content></t>");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rebuilt for each case, since updateSearch leaves the list empty or replaced.
    host->results = {result(70, "bob", "hi @carol http://tl.gd/xyz"), result(60, "alice", "mine @bob")};
    host->pane->showResult(host->results[0]);
    EXPECT_FALSE(follow("http://tl.gd/xyz"));
    // Proves that the request is still in flight; had it finished before moveOn, the case would
    // show nothing about late answers.
    ASSERT_TRUE(host->pane->twitLongerClient);
    c.moveOn();
    // Taken after moving on and before the clock runs, so any difference later comes from the late
    // answer.
    const std::string shown = host->pane->views.tweetContent->html();
    ASSERT_TRUE(clock.runUntil([&] { return !host->pane->twitLongerClient; }, 20));
    EXPECT_EQ(host->pane->views.tweetContent->html(), shown);
    // Rules out that the snapshot itself already held the long text, which the equality above
    // would not notice.
    EXPECT_EQ(host->pane->views.tweetContent->html().find("The long text"), std::string::npos);
  }
}

}  // namespace
}  // namespace veltrin::testing
