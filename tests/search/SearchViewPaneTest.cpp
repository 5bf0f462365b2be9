// The search tab's result pane: its buttons and the rows' sheet act on results, its links open screens,
// mail needs a sender, and the tab's searches and the pane's requests never run at once.
#include <gtest/gtest.h>

#include "SearchTestSupport.h"
#include "platform/ui/MailComposeViewController.h"

namespace veltrin::testing {
namespace {

using platform::ui::MailComposeViewController;

constexpr int kReplyAll = static_cast<int>(ComposeKind::ReplyAll);
constexpr int kReply = static_cast<int>(ComposeKind::ReplySingle);
constexpr int kDirect = static_cast<int>(ComposeKind::DirectMessage);
constexpr int kQuote = static_cast<int>(ComposeKind::QuoteRetweet);

class SearchViewPaneTest : public SearchScreenTest {
 protected:
  void SetUp() override {
    SearchScreenTest::SetUp();
    load();
    service.reply(std::string("{\"results\":[") + resultJSON(1, "bob", "hi @carol") + "," +
                  resultJSON(2, "dave", "", R"("geo":{"coordinates":[48.85,2.35]})") + "]}");
    screen->updateSearch("x");
    settle();
    ASSERT_EQ(screen->filteredList.size(), 2u);
  }
  void TearDown() override {
    MailComposeViewController::setCanSendMail(true);
    SearchScreenTest::TearDown();
  }
  bool follow(const std::string& address) {
    auto request = platform::net::URLRequest::create(address);
    if (!request) return false;
    return screen->webViewShouldStartLoadWithRequest(*screen->tweetContent, *request, 0);
  }
  std::string lastMade() const { return shell.made.empty() ? std::string() : shell.made.back(); }
  void closeModal() { screen->dismissModalViewControllerAnimated(false); }

  ScriptedService service{"/search.json"};
};

TEST_F(SearchViewPaneTest, TheShownResultIsThePanesResult) {
  EXPECT_EQ(screen->pane->activeStatus, screen->filteredList[0]);
  screen->goToNextTweet();
  EXPECT_EQ(screen->pane->activeStatus, screen->filteredList[1]);
  EXPECT_NE(screen->tweetContent->html().find("mapimage://48.85,2.35"), std::string::npos);
}

TEST_F(SearchViewPaneTest, PaneButtonsAndTheRowSheetOpenComposersOnTheirResult) {
  screen->replyToTweet();
  ASSERT_TRUE(screen->pane->actionSheet);
  screen->pane->actionSheet->tapButton(0);
  EXPECT_EQ(lastMade(), "composer:" + std::to_string(kReplyAll) + ":1");
  EXPECT_EQ(screen->modalViewController()->modalPresentationStyle(), platform::ui::ViewController::PageSheet);
  closeModal();

  screen->dmTweet();
  EXPECT_EQ(lastMade(), "composer:" + std::to_string(kDirect) + ":1");
  closeModal();

  const auto second = screen->filteredList[1];
  const struct {
    void (SearchView::*callback)(const std::shared_ptr<SearchItem>&);
    int kind;
  } rows[] = {{&SearchView::normalReplyWithStatus, kReply},
              {&SearchView::replyAllWithStatus, kReplyAll},
              {&SearchView::dmTweetWithStatus, kDirect},
              {&SearchView::retweetQuoteWithStatus, kQuote}};
  for (const auto& row : rows) {
    ((*screen).*row.callback)(second);
    EXPECT_EQ(lastMade(), "composer:" + std::to_string(row.kind) + ":2");
    closeModal();
  }
}

TEST_F(SearchViewPaneTest, LinksInThePaneOpenTheirScreens) {
  const struct {
    std::string address;
    std::string opened;  // empty: refused, nothing opens
  } links[] = {
      {"mapimage://48.85,2.35", "map:48.85,2.35"},
      {"profile://carol", "profile:carol"},
      {"http://example.test/page", "browser:http://example.test/page"},
      {"mapimage://1e999,x", ""},
      {"profile://../x", ""},
      {"javascript:alert(1)", ""},
  };
  for (const auto& link : links) {
    SCOPED_TRACE(link.address);
    shell.made.clear();
    EXPECT_FALSE(follow(link.address));
    EXPECT_EQ(lastMade(), link.opened);
    closeModal();
  }
}

TEST_F(SearchViewPaneTest, MailWaitsForASender) {
  MailComposeViewController::setCanSendMail(false);
  screen->emailTweet();
  screen->emailTweetWithStatus(screen->filteredList[1]);
  EXPECT_FALSE(screen->pane->mailComposer);
  EXPECT_FALSE(screen->modalViewController());
  EXPECT_EQ(shell.notices.back(), "Error Sending!");

  MailComposeViewController::setCanSendMail(true);
  screen->emailTweet();
  ASSERT_TRUE(screen->pane->mailComposer);
  EXPECT_EQ(screen->pane->mailComposer->subject(), "Tweet via bob");
  EXPECT_EQ(screen->modalViewController(), screen->pane->mailComposer);
}

TEST_F(SearchViewPaneTest, SearchesAndPaneRequestsTakeTurns) {
  ScriptedService favourites{"/favorites/create/1.json"};
  screen->toggleFave();
  EXPECT_EQ(shell.notices.back(), "Marking as Favorite");
  const auto searchesBefore = service.requests.size();
  screen->doRefresh();  // refused while the favourite is on its way
  ASSERT_TRUE(clock.runUntil([&] { return !screen->pane->twitterClient; }, 20));
  EXPECT_EQ(service.requests.size(), searchesBefore);
  EXPECT_TRUE(screen->filteredList[0]->isFave());
  ASSERT_EQ(favourites.requests.size(), 1u);

  // A search in flight holds the request: the pane's favourite and retweet start nothing.
  screen->doRefresh();
  ASSERT_TRUE(screen->twitterClient);
  const auto notices = shell.notices.size();
  screen->toggleFave();
  screen->retweetNormalWithStatus(screen->filteredList[1]);
  EXPECT_EQ(shell.notices.size(), notices);
  settle();
  EXPECT_FALSE(screen->pane->twitterClient);
  EXPECT_EQ(favourites.requests.size(), 1u);
}

TEST_F(SearchViewPaneTest, ANewSearchFromATagDropsThePanesResult) {
  EXPECT_FALSE(follow("hash://news"));
  EXPECT_EQ(screen->searchTerm, "news");
  EXPECT_FALSE(screen->pane->activeStatus);
  screen->replyToTweet();
  screen->dmTweet();
  EXPECT_TRUE(shell.made.empty());
  settle();
}

}  // namespace
}  // namespace veltrin::testing
