// A search typed in the search tab's bar while the service fails it: the bar keeps the words, and once the
// short notice has gone the empty list still says the search failed, until the next answer: a search that
// finds something, or a pull that finds nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Classes/shell/SearchTabScreen.h"
#include "DemoShellTest.h"
#include "FingerPull.h"
#include "platform/net/ConnectionPool.h"
#include "platform/ui/ControllerTestDriver.h"
#include "platform/ui/Label.h"
#include "platform/ui/Popover.h"
#include "platform/ui/SearchBar.h"

namespace veltrin::testing {
namespace {

class SearchFailureWordTest : public DemoShellTest {
 protected:
  // Whether a label in the window shows `text`, drawn: hiding it changes the window's pixels where it lies.
  bool drawnInWindow(const std::string& text) {
    platform::ui::TestDriver::layoutAndDisplayWindows();
    platform::ui::Label* found = nullptr;
    std::function<void(platform::ui::View&)> visit = [&](platform::ui::View& view) {
      if (view.isHidden() || view.alpha() <= 0) return;
      if (auto* label = dynamic_cast<platform::ui::Label*>(&view); label && label->text() == text) found = label;
      for (const auto& sub : view.subviews()) visit(*sub);
    };
    visit(*delegate->window());
    return found && pixelsShownBy(*found, found->convertRectToView(found->bounds(), nullptr)) > 30;
  }
  // Types `words` into the tab's bar and presses its search key, then waits for the answer.
  void searchFor(SearchTabScreen& search, const std::string& words) {
    if (!platform::ui::Popover::visiblePopovers().empty())
      platform::ui::ControllerTestDriver::dismissPopoverByTappingOutside();
    auto& bar = *search.searchBar;
    ASSERT_TRUE(bar.becomeFirstResponder());
    ASSERT_TRUE(bar.selectAll() || bar.text().empty());
    ASSERT_TRUE(platform::ui::TestDriver::type(bar, words));
    bar.tapSearchButton();
    ASSERT_TRUE(realTime.runUntil([&] { return !search.twitterClient; }, 30));
  }
  // Has the stand-in fail every search with 503 (`failing`) or answer them again.
  void failSearches(bool failing) {
    std::string error;
    ASSERT_TRUE(service.restart(&error, failing ? std::vector<std::string>{"--fail", "/search.json=503"}
                                                : std::vector<std::string>{}))
        << error;
    platform::net::ConnectionPool::current().closeAll();
  }
  // Launches and searches `words` on the search tab while the service fails searches; the short notice
  // has gone when it returns.
  void failASearchFor(const std::string& words) {
    launchAsDemo();
    search = selectTab<SearchTabScreen>();
    ASSERT_NE(search, nullptr);
    failSearches(true);
    searchFor(*search, words);
    realTime.advance(3);
  }

  std::shared_ptr<SearchTabScreen> search;
};

TEST_F(SearchFailureWordTest, AFailedSearchKeepsItsWordsAndSaysSoUntilTheNext) {
  ASSERT_NO_FATAL_FAILURE(failASearchFor("coffee beans"));
  EXPECT_EQ(search->searchBar->text(), "coffee beans");
  EXPECT_TRUE(search->searchResults.empty());
  EXPECT_TRUE(drawnInWindow("Error Loading")) << "the empty list does not say the search failed";

  // The next search that succeeds takes the word away.
  failSearches(false);
  searchFor(*search, service.demoAccounts().at(0).screenName);
  realTime.advance(3);
  EXPECT_FALSE(search->searchResults.empty());
  EXPECT_FALSE(drawnInWindow("Error Loading"));
}

// The service fails a search, then answers the person's pull for the same words with no results: the list
// stays empty, and no longer says the search failed.
TEST_F(SearchFailureWordTest, APullAnsweredWithNoResultsTakesTheFailuresWordAway) {
  ASSERT_NO_FATAL_FAILURE(failASearchFor("zqxv nowhere"));
  ASSERT_TRUE(drawnInWindow("Error Loading"));

  failSearches(false);
  FingerPull pull(*search->tableView);
  pull.release();
  ASSERT_TRUE(search->twitterClient) << "the pull asked nothing";
  ASSERT_TRUE(realTime.runUntil([&] { return !search->twitterClient; }, 30));
  realTime.advance(3);
  EXPECT_TRUE(search->searchResults.empty());
  EXPECT_EQ(search->searchBar->text(), "zqxv nowhere");
  EXPECT_FALSE(drawnInWindow("Error Loading")) << "the pull's answer left the failure's word over the list";
}

}  // namespace
}  // namespace veltrin::testing
