// The drawn result row: where its icons go, and when it asks to be drawn again.
#include <gtest/gtest.h>

#include "Classes/api/KWJSON.h"
#include "Classes/search/SearchCellView.h"
#include "SearchTestSupport.h"

namespace veltrin::testing {
namespace {

// Checks the drawn row's icon layout and its redraw rules without a screen. The layout comes from
// a static function that takes the width and three flags, so it needs no view; the redraw test
// draws once to clear the dirty flag, then changes one property at a time.
TEST(SearchCellView, IconsSitLeftOfTheAge) {
  struct Case {
    bool attachment, location, favourite;
    std::optional<double> a, l, f;
  };
  const double w = 768, a = 40;
  // Icons fill slots from the right, and a missing one gives its slot to the next. At width 768
  // the first slot is 698 and the second 673; a favourite behind both others lands at 653.
  const Case cases[] = {
      {true, true, true, w - 70, w - 95, w - 115},
      {false, false, true, std::nullopt, std::nullopt, w - 70},
      {false, true, true, std::nullopt, w - 70, w - 95},
      {true, false, true, w - 70, std::nullopt, w - 95},
      {false, false, false, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    auto origins = SearchCellView::iconOrigins(w, a, c.attachment, c.location, c.favourite);
    EXPECT_EQ(origins.attachment, c.a);
    EXPECT_EQ(origins.location, c.l);
    EXPECT_EQ(origins.favourite, c.f);
  }
}

TEST(SearchCellView, RedrawsForEveryResultButOnlyForAChangedHighlight) {
  VirtualClock clock{1265104800};
  SearchModelShell model;
  RecordingSearchShell shell;
  auto item = std::make_shared<SearchItem>(*KWJSON().objectWithString(resultJSON(1, "bob")));
  auto view = std::make_shared<SearchCellView>(platform::ui::Rect(0, 0, 768, 100));
  view->setStatus(item);
  view->displayIfNeeded();
  EXPECT_FALSE(view->needsDisplay());
  view->setStatus(item);
  EXPECT_TRUE(view->needsDisplay());
  view->displayIfNeeded();
  // The view is not highlighted yet, so this changes nothing.
  view->setHighlighted(false);
  EXPECT_FALSE(view->needsDisplay());
  view->setHighlighted(true);
  EXPECT_TRUE(view->needsDisplay());
  view->displayIfNeeded();
  // The clock stands at 10:00:00 UTC that day, 59 seconds later.
  EXPECT_EQ(SearchCellView::getPostedTime("Tue, 02 Feb 2010 09:59:01 +0000"), "59 s ");
}

}  // namespace
}  // namespace veltrin::testing
