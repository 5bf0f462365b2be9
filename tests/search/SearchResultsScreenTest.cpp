// The pushed results screen: paging into its rows, reused rows, the pull and saving and removing the term.
#include <gtest/gtest.h>

#include "Classes/detail/FirstLastExampleTableViewCell.h"
#include "Classes/search/SearchResultsViewController.h"
#include "SearchTestSupport.h"
#include "platform/display/ViewRenderer.h"
#include "platform/ui/NavigationController.h"
#include "support/BidiCases.h"
#include "support/HostileStatuses.h"
#include "support/InkMask.h"

namespace veltrin::testing {
namespace {

using platform::ui::IndexPath;

// Drives the results screen by calling its own methods: a test queues replies on service, opens a
// term, then taps, pulls or saves, and reads the screen's fields and the shell's records. Replies
// must be queued before the request that takes them, since a request that finds the script empty
// gets an empty dictionary. The base fixture's own screen stays null here, so waiting goes through
// settleOn(results) and not settle().
class SearchResultsScreenTest : public SearchScreenTest {
 protected:
  // The term may carry a link's escapes, as %23 for #, or be plain text. No window shows the
  // screen here, so loading the view and announcing its appearance are done by hand, in that
  // order.
  void open(const std::string& term) {
    results = SearchResultsViewController::initWithTerm(term);
    navigation = std::make_shared<platform::ui::NavigationController>(results);
    results->view();
    results->viewWillAppear(false);
    // Until then twitterClient is empty, which settleOn takes for a finished request.
    clock.advance(0.1);  // the first page is asked for a moment after loading
    settleOn(results);
  }
  // Counts the next-page row as well, so this can be one more than the results held.
  int shown() { return results->numberOfRows(*results->tableView, 0); }

  // Declared before the screen, so it is destroyed after it and outlives the requests the screen
  // may still hold.
  ScriptedService service{"/search.json"};
  std::shared_ptr<SearchResultsViewController> results;
  std::shared_ptr<platform::ui::NavigationController> navigation;
};

TEST_F(SearchResultsScreenTest, FortyResultsAndTheNextPage) {
  service.reply(pageJSON(1, 40, "?page=2&q=%23tag"));
  open("%23tag");
  EXPECT_EQ(results->title(), "#tag");
  EXPECT_EQ(service.requests.at(0).body, "q=%23tag&rpp=40");  // the link's escapes decoded once, encoded once
  // Forty results in rows 0 to 39, and the next-page row as row 40, which has a height of its own.
  EXPECT_EQ(shown(), 41);
  EXPECT_EQ(results->heightForRow(*results->tableView, IndexPath::forRow(40, 0)), 57);
  EXPECT_EQ(results->heightForRow(*results->tableView, IndexPath::forRow(0, 0)), 92);
  service.reply(pageJSON(41, 2, std::nullopt));
  results->didSelectRow(*results->tableView, IndexPath::forRow(40, 0));
  settleOn(results);
  // The reply's next_page is sent as the body without its question mark; its %23 is neither
  // decoded nor encoded again.
  EXPECT_EQ(service.requests.at(1).body, "page=2&q=%23tag");
  // 40 + 2 results and still a next-page row, though this page named no next one: the row stays
  // until it is tapped.
  EXPECT_EQ(shown(), 43);
  results->didSelectRow(*results->tableView, IndexPath::forRow(42, 0));  // no next page: the row goes
  EXPECT_EQ(shown(), 42);
  results->didSelectRow(*results->tableView, IndexPath::forRow(3, 0));
  ASSERT_EQ(shell.opened.size(), 1u);
  // Ids count from 1, so row 3 holds id 4.
  EXPECT_EQ(shell.opened[0]->ID(), 4u);
}

// The narrow row's rule: 92 below 58 points of text; a longer text's row grows, less so in a wider table,
// and each keeps its height for its width.
TEST_F(SearchResultsScreenTest, RowHeightsFollowTheTextAndTheTablesWidth) {
  // Put together by hand because pageJSON gives its results short texts only. The second text is
  // two words of 600 letters with a single blank between them.
  service.reply(std::string("{\"results\":[") + resultJSON(1, "bob", "one line") + "," +
                resultJSON(2, "bob", std::string(600, 'w') + " " + std::string(600, 'v')) + "]}");
  open("x");
  auto& table = *results->tableView;
  auto height = [&](int row) { return results->heightForRow(table, IndexPath::forRow(row, 0)); };
  table.setFrame(platform::ui::Rect(0, 0, 540, 600));
  EXPECT_EQ(height(0), 92);
  const double narrow = height(1);
  EXPECT_GT(narrow, 92);
  table.setFrame(platform::ui::Rect(0, 0, 1024, 600));
  EXPECT_LT(height(1), narrow);
  // Back to the first width: a height remembered for the row without regard to the width would
  // fail either here or at the wide table.
  table.setFrame(platform::ui::Rect(0, 0, 540, 600));
  EXPECT_EQ(height(1), narrow);
}

// A result's row is as high as the row draws its text: the text drawn with all the room it wants ends
// inside the row's height, so the row, which clips, cuts none of it.
TEST_F(SearchResultsScreenTest, EachRowHoldsItsTextAsTheRowDrawsIt) {
  std::vector<std::string> texts;
  for (const BidiCase& bidi : bidiCases()) {
    std::string repeated;
    for (int i = 0; i < 5; ++i) repeated += (i ? " " : "") + bidi.text;
    texts.push_back(repeated);
  }
  texts.push_back("one\ntwo\nthree\nfour\nfive\nsix");
  texts.push_back(std::string(300, 'w') + " " + std::string(300, 'v'));
  for (const HostileStatus& hostile : HostileStatuses::all())
    if (hostile.reading != HostileStatus::Reading::Held) texts.push_back(hostile.hostile);
  std::string reply = "{\"results\":[";
  for (std::size_t i = 0; i < texts.size(); ++i) {
    std::string escaped;
    // A bare quote would end the JSON string and a bare line break is not allowed in one, so both
    // go as two characters, a backslash first.
    for (char c : texts[i]) escaped += c == '"' ? std::string("\\\"") : c == '\n' ? std::string("\\n") : std::string(1, c);
    // A different author for each result, since rows by one author may be given the same cell, and
    // the loop below changes the cells it gets.
    reply += (i ? "," : "") + resultJSON(i + 1, "bob" + std::to_string(i), escaped);
  }
  service.reply(reply + "]}");
  open("x");
  auto& table = *results->tableView;
  ASSERT_GE(shown(), int(texts.size()));
  for (int row = 0; row < int(texts.size()); ++row) {
    SCOPED_TRACE(row);
    const double height = results->heightForRow(table, IndexPath::forRow(row, 0));
    auto cell = std::dynamic_pointer_cast<FirstLastExampleTableViewCell>(results->cellForRow(table, IndexPath::forRow(row, 0)));
    ASSERT_TRUE(cell);
    // The cell gets 600 points more than its row, so text that runs past the row's height is still
    // drawn and can be measured instead of being clipped away.
    cell->setFrame(platform::ui::Rect(0, 0, table.frame().size.width, height + 600));
    // Read before the text is blanked below, as the failure messages print it.
    const std::string text = cell->lastText();
    platform::display::ViewRenderer renderer;
    const auto with = renderer.renderToImage(*cell);
    cell->setLastText("");
    cell->setNeedsDisplay();
    const auto without = renderer.renderToImage(*cell);
    // The two pictures differ in the text alone: the name, the picture and the background are in
    // both and cancel out, so what is left is the text's ink.
    const auto ink = InkMask::difference(with, without, platform::ui::Rect(0, 0, with.pixelWidth(), with.pixelHeight()));
    // Without ink the bounds would prove nothing, so a row that draws no text fails here first.
    ASSERT_GT(ink.inked(), 0) << text;
    EXPECT_LE(ink.inkBounds().maxY(), height) << "the row cuts its text: " << text;
  }
}

// With no results there is no next-page row either, so the table is empty rather than holding one
// lone row.
TEST_F(SearchResultsScreenTest, AnEmptyFirstPageShowsNothing) {
  service.reply(pageJSON(1, 0, std::nullopt));
  open("none");
  EXPECT_EQ(shown(), 0);
}

// Row 0 has an attachment link and a place, row 1 has neither. The cell passes from one to the
// other, so a field that is set only when the result has it would keep row 0's value.
TEST_F(SearchResultsScreenTest, ReusedRowsTakeEveryFieldOfTheirResult) {
  model.username = "alice";
  service.reply(std::string("{\"results\":[") +
                resultJSON(1, "bob", "hi @alice http://twitpic.com/abc", R"("geo":{"coordinates":[1,2]})") + "," +
                resultJSON(2, "bob", "plain") + "]}");
  open("bob");
  auto& table = *results->tableView;
  table.setFrame(platform::ui::Rect(0, 0, 540, 92));  // one row on screen at a time
  table.reloadData();
  auto first = std::dynamic_pointer_cast<FirstLastExampleTableViewCell>(table.cellForRow(IndexPath::forRow(0, 0)));
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->hasAttachments());
  EXPECT_TRUE(first->isGeo());
  // One row's height: row 0 leaves the screen and its cell becomes free for row 1.
  table.setContentOffset({0, 92}, false);
  auto second = std::dynamic_pointer_cast<FirstLastExampleTableViewCell>(table.cellForRow(IndexPath::forRow(1, 0)));
  ASSERT_TRUE(second);
  EXPECT_EQ(second, first);  // one author shares a row
  EXPECT_FALSE(second->hasAttachments());
  EXPECT_FALSE(second->isGeo());
  EXPECT_EQ(second->textOffSet(), 56);
  EXPECT_EQ(second->lastText(), "plain");
  // The clock starts at the very second resultJSON gives as created_at, and opening the screen
  // takes less than one, so the age is still 0.
  EXPECT_EQ(second->timePosted(), "0 s");
}

TEST_F(SearchResultsScreenTest, APullAtTheThreshold) {
  service.reply(pageJSON(1, 3, std::nullopt));
  open("x");
  auto& table = *results->tableView;
  // 64 points of pull ask for nothing and 65 do, so the limit itself does not count as a pull.
  table.setContentOffset({0, -64}, false);
  results->scrollViewDidEndDragging(table, false);
  EXPECT_FALSE(results->twitterClient);
  service.reply(pageJSON(7, 1, std::nullopt));
  table.setContentOffset({0, -65}, false);
  results->scrollViewDidEndDragging(table, false);
  ASSERT_TRUE(results->twitterClient);
  EXPECT_EQ(results->PullRefreshNoTimeView->state(), PullHeaderLoading);
  // The inset keeps the header in sight above the rows while the request runs.
  EXPECT_EQ(table.contentInset().top, 60);
  settleOn(results);
  // The refresh replaces the three results with its one; adding to them would give four.
  EXPECT_EQ(results->filteredList.size(), 1u);
  EXPECT_EQ(results->PullRefreshNoTimeView->state(), PullHeaderNormal);
}

// Goes through a refused save, a save, a failed removal and a removal. Throughout, queries and ids
// must stay the same length, since an entry in one belongs to the entry at the same index in the
// other.
TEST_F(SearchResultsScreenTest, SaveThenRemoveKeepsTheListsParallel) {
  ScriptedService create{"/saved_searches/create.json"};
  ScriptedService destroy{"/saved_searches/destroy/"};
  service.reply(pageJSON(1, 1, std::nullopt));
  open("#tag");
  // One pair is there beforehand, so a removal that takes the wrong index shows up at the end.
  shell.queries = {"older"};
  shell.ids = {"3"};
  shell.fetched = true;
  ASSERT_TRUE(results->saveButton);
  EXPECT_EQ(results->saveButton->title(), "Save Search");

  create.reply("{\"error\":\"no\"}", 403);
  results->saveUnsaveSearch();
  // Disabled while the request is out, so a second tap cannot send another; the refusal must
  // enable it again.
  EXPECT_FALSE(results->saveButton->isEnabled());
  settleOn(results);
  EXPECT_TRUE(results->saveButton->isEnabled());
  EXPECT_FALSE(results->isSaved);
  EXPECT_EQ(shell.queries.size(), 1u);

  // The id is 2^53 + 1, which a double cannot hold: read as one it would become 9007199254740992,
  // and the removal would name another search.
  create.reply(R"({"id":9007199254740993,"query":"#tag"})");
  results->saveUnsaveSearch();
  settleOn(results);
  EXPECT_TRUE(results->isSaved);
  EXPECT_EQ(results->saveButton->title(), "Remove Saved Search");
  EXPECT_EQ(shell.queries, (std::vector<std::string>{"older", "#tag"}));
  EXPECT_EQ(shell.ids, (std::vector<std::string>{"3", "9007199254740993"}));

  // The service goes away mid-way: the pair stays.
  destroy.replies.push_back(platform::net::TestResponder::Response::failure(
      platform::foundation::Error("NSURLErrorDomain", -1004, "Could not connect to the server.")));
  // The same call now removes, because isSaved is true.
  results->saveUnsaveSearch();
  settleOn(results);
  EXPECT_TRUE(results->isSaved);
  EXPECT_EQ(shell.ids.size(), shell.queries.size());
  EXPECT_EQ(shell.ids.size(), 2u);

  destroy.reply(R"({"id":9007199254740993,"query":"#tag"})");
  results->saveUnsaveSearch();
  settleOn(results);
  // The id goes into the path, digit for digit as the save returned it.
  EXPECT_NE(destroy.requests.back().url.find("/destroy/9007199254740993.json"), std::string::npos);
  EXPECT_FALSE(results->isSaved);
  EXPECT_EQ(results->saveButton->title(), "Save Search");
  EXPECT_EQ(shell.queries, (std::vector<std::string>{"older"}));
  EXPECT_EQ(shell.ids, (std::vector<std::string>{"3"}));
}

TEST_F(SearchResultsScreenTest, LeavingCancelsTheLiveRequest) {
  service.reply(pageJSON(1, 1, std::nullopt));
  open("x");
  // The clock is not advanced after this, so the request is still out when the screen leaves.
  results->doRefresh();
  ASSERT_TRUE(results->twitterClient);
  results->viewWillDisappear(false);
  EXPECT_FALSE(results->twitterClient);
}

}  // namespace
}  // namespace veltrin::testing
