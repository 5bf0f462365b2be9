// The shrink button against the stand-in's two shorteners: which links go, the short link in place of
// the first remaining occurrence of its long one, the cursor, the 1.5 s window and closing.
#include <gtest/gtest.h>

#include "Classes/compose/BitLy.h"
#include "Classes/compose/ComposeView.h"
#include "Classes/compose/TinyURL.h"
#include "ComposeServiceTest.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/TextView.h"

namespace veltrin::testing {
namespace {

// Drives the shrink button against the service. A test picks the shortener, opens a composer on a
// text, shrinks it, and then compares the new text with the long links the service has stored. The
// order matters: the setting is written before the composer opens, and the text is read after the
// count of open requests is back at 0.
class ComposeShorteningTest : public ComposeServiceTest {
 protected:
  void TearDown() override {
    // A sheet a test left up would take the next suite's first tap as a tap outside it.
    for (const auto& sheet : platform::ui::ActionSheet::visibleSheets())
      sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);
    // Comes after the sheets are closed, so the shared set-up is taken down with none of them
    // still on screen.
    StandInSuite::TearDown();
  }
  // Writes the choice where the program keeps its settings: 0 is bit.ly and 1 is TinyURL. It stays
  // until it is written again, so each test sets it for itself.
  void useService(int service) {
    platform::foundation::UserDefaults::standardUserDefaults().setInteger(service, "UrlShorteningService");
  }
  std::shared_ptr<ComposeView> open(const std::string& text) {
    auto composer = ComposeView::initWithDelegate({});
    composer->view();
    composer->viewWillAppear(false);
    composer->TweetText()->setText(text);
    // The change is reported by hand because the text was set from code, so that the composer
    // works with the new text.
    composer->textViewDidChange(*composer->TweetText());
    return composer;
  }
  // Shrinks and runs until every reply came back.
  void shrink(ComposeView& composer) {
    // Starts the requests, whose number then falls as replies come in. A refused link counts as
    // answered too, so the wait also ends when some links stay long.
    composer.processLinks();
    ASSERT_TRUE(waitFor([&] { return composer.shorteningRequests() == 0; }));
  }
  // The long link the service keeps behind a short one.
  std::string longLinkBehind(const std::string& shortLink, const char* service) {
    std::string code = shortLink.substr(shortLink.rfind('/') + 1);
    std::string row = query("select long_url from short_links where service='" + std::string(service) + "' and code='" +
                            code + "'");
    // Cuts the newline behind the row. An unknown code gives no row and comes back as empty text,
    // which must not be shortened further.
    return row.empty() ? row : row.substr(0, row.size() - 1);
  }
};

TEST_F(ComposeShorteningTest, EachServiceReplacesEveryLinkAndTheServiceKeepsTheLongOne) {
  // Holds characters with a meaning in a query string (&, =, #), two-byte letters and 2000 more
  // characters. Sent unescaped, it would be cut at the & or the #, and the service would store
  // something other than the full link.
  const std::string hostile = "http://example.com/search?q=a&b=c#frag-" "\xC3\xA9t\xC3\xA9" "/" + std::string(2000, 'p');
  struct Case {
    int service;
    const char* name;
  } cases[] = {{0, "bitly"}, {1, "tinyurl"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    useService(c.service);
    const std::string first = "http://example.com/a/rather/long/path/" + std::string(c.name);
    auto composer = open("see " + first + " and www.example.org/another/long/page/here and " + hostile);
    shrink(*composer);
    const std::string text = composer->TweetText()->text();
    std::vector<std::string> links = ComposeView::linksIn(text);
    ASSERT_EQ(links.size(), 3u) << text;
    EXPECT_EQ(longLinkBehind(links[0], c.name), first);
    // The stand-in takes only links with a scheme: the bare one is refused and stays as it was.
    EXPECT_EQ(links[1], "www.example.org/another/long/page/here");
    const std::string title = c.service == 0 ? BitLy::shortDomain() + " Error" : "tinyUrl Error";
    // Searched among all events rather than in the last notice, because the replies to the other
    // links may come after the refusal.
    EXPECT_NE(std::find(compose.events.begin(), compose.events.end(), "show " + title), compose.events.end());
    EXPECT_EQ(longLinkBehind(links[2], c.name), hostile);
    // Recounts from the final text, which shows that the counter followed the replacements and
    // does not still stand at the long text's value.
    EXPECT_EQ(composer->cLeft(), ComposeView::charactersLeft(text, 0, 0));
  }
}

TEST_F(ComposeShorteningTest, TinyURLLeavesLinksOf27CharactersAndBitLyShortensAnyLength) {
  const std::string exactly27 = "http://example.com/abcdefgh";  // 27 characters
  const std::string exactly28 = exactly27 + "i";
  ASSERT_EQ(exactly27.size(), 27u);
  struct Case {
    int service;
    std::string link;
    // For TinyURL the limit lies between 27 and 28 characters: 27 stays and 28 goes. bit.ly takes
    // the 27 and even the 14 of the last case.
    bool shortened;
  } cases[] = {{1, exactly27, false}, {1, exactly28, true}, {0, exactly27, true}, {0, "http://ex.co/a", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    useService(c.service);
    auto composer = open("x " + c.link);
    shrink(*composer);
    EXPECT_EQ(composer->TweetText()->text() != "x " + c.link, c.shortened) << composer->TweetText()->text();
  }
  EXPECT_FALSE(TinyURL::needToDecode(""));
  // A link that is already short is left alone, so pressing the button twice does not shorten it
  // again.
  EXPECT_FALSE(BitLy::needToDecode(BitLy::shortLinkPrefix() + "abc"));
}

TEST_F(ComposeShorteningTest, RepeatedLinksAreEachReplacedAndTheCursorStandsBeforeTheShortLink) {
  useService(0);
  const std::string link = "http://example.com/the/same/link/twice";
  auto composer = open(link + " and " + link);
  shrink(*composer);
  const std::string text = composer->TweetText()->text();
  EXPECT_EQ(text.find(link), std::string::npos) << text;
  std::vector<std::string> links = ComposeView::linksIn(text);
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0], links[1]);  // the service gives one short link for one long one
  const std::size_t cursor = composer->TweetText()->selectedRange().location;
  // Either occurrence may be the one replaced last. The first stands at 0 with nothing before it;
  // the search from 1 skips it and finds the second, and one less is the blank in front of that.
  EXPECT_TRUE(cursor == 0 || cursor == text.find(links[1], 1) - 1) << cursor;

  auto later = open("lead " + link);
  shrink(*later);
  // "lead " has five characters, so the link starts at 5 and the cursor stands at 4, before the
  // blank. With the link at the very start, as below, it stays at 0.
  EXPECT_EQ(later->TweetText()->selectedRange().location, 4u);
  auto first = open(link);
  shrink(*first);
  EXPECT_EQ(first->TweetText()->selectedRange().location, 0u);
}

TEST_F(ComposeShorteningTest, ShorteningHoldsSendForOneAndAHalfSeconds) {
  struct Case {
    int service;
    // Neither case sends a request, one for want of links and one for want of a known service. The
    // hold on the send button must run its full time all the same.
    std::string text;
  } cases[] = {{0, "no links here"}, {7, "http://example.com/unknown/service/setting"}};
  for (const Case& c : cases) {
    useService(c.service);
    auto composer = open(c.text);
    composer->processLinks();
    EXPECT_EQ(composer->shorteningRequests(), 0u);
    EXPECT_FALSE(composer->sendButton()->isEnabled());
    EXPECT_EQ(compose.notice, "Shortening");
    clock_.advance(1.4);
    clock_.runUntil([] { return false; }, 0);
    EXPECT_FALSE(composer->sendButton()->isEnabled());
    // 1.4 + 0.1 makes the 1.5 s, so the button must come back at this step and not at the one
    // before.
    clock_.advance(0.1);
    clock_.runUntil([] { return false; }, 0);
    EXPECT_TRUE(composer->sendButton()->isEnabled());
    EXPECT_FALSE(compose.noticeUp);
    EXPECT_EQ(composer->TweetText()->text(), c.text);
  }
}

TEST_F(ComposeShorteningTest, AReplyAfterClosingIsDropped) {
  useService(1);
  // At 47 characters the link is over TinyURL's limit, so a request really is under way when the
  // composer closes.
  const std::string text = "http://example.com/closed/before/the/reply/came";
  auto composer = open(text);
  composer->processLinks();
  ASSERT_EQ(composer->shorteningRequests(), 1u);
  composer->dismissModal();
  EXPECT_EQ(composer->shorteningRequests(), 0u);
  // Gives the reply half a second to arrive; the text must still hold the long link afterwards.
  clock_.runUntil([] { return false; }, 0.5);
  EXPECT_EQ(composer->TweetText()->text(), text);
}

}  // namespace
}  // namespace veltrin::testing
