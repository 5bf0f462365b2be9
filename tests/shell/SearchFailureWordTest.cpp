// A search typed in the search tab's bar while the service fails it: the bar keeps the words, and once the
// short notice has gone the empty list still says the search failed, until the next search.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Classes/shell/SearchTabScreen.h"
#include "DemoShellTest.h"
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
};

TEST_F(SearchFailureWordTest, AFailedSearchKeepsItsWordsAndSaysSoUntilTheNext) {
  launchAsDemo();
  auto search = selectTab<SearchTabScreen>();
  ASSERT_NE(search, nullptr);
  std::string error;
  ASSERT_TRUE(service.restart(&error, {"--fail", "/search.json=503"})) << error;
  platform::net::ConnectionPool::current().closeAll();
  searchFor(*search, "coffee beans");
  realTime.advance(3);  // the short notice has gone
  EXPECT_EQ(search->searchBar->text(), "coffee beans");
  EXPECT_TRUE(search->searchResults.empty());
  EXPECT_TRUE(drawnInWindow("Error Loading")) << "the empty list does not say the search failed";

  // The next search that succeeds takes the word away.
  ASSERT_TRUE(service.restart(&error, {})) << error;
  platform::net::ConnectionPool::current().closeAll();
  searchFor(*search, service.demoAccounts().at(0).screenName);
  realTime.advance(3);
  EXPECT_FALSE(search->searchResults.empty());
  EXPECT_FALSE(drawnInWindow("Error Loading"));
}

}  // namespace
}  // namespace veltrin::testing
