#pragma once
// A timeline screen whose statuses end in a Load More row that pages older ones (the favourites and the
// list tabs): the row's height and cell, the fields that point at it, the notice of a failed page, and a
// memory sweep that keeps the list.
#include <memory>

#include "Classes/timeline/TimeLineView.h"
#include "platform/ui/Label.h"

namespace veltrin {

class LoadMoreTimelineView : public TimeLineView {
 public:
  static constexpr double kLoadMoreHeight = 60;

  void didReceiveMemoryWarning() override;
  double heightForRow(platform::ui::TableView&, const IndexPath&) override;
  // The Load More row, or the status row from the timeline screen.
  std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView&, const IndexPath&) override;
  void scrollViewDidEndDecelerating(platform::ui::ScrollView&) override;
  void scrollViewDidEndScrollingAnimation(platform::ui::ScrollView&) override {}

  // The Load More row's cell and label as last configured; its spinner becomes `loadingmore`.
  std::shared_ptr<platform::ui::TableViewCell> loadMoreCell;
  std::shared_ptr<platform::ui::Label> lm;
  bool hasMore = false;

 protected:
  // The Load More row takes the footer's place, and paging starts from the first page.
  void replaceFooterWithLoadMoreRow();
  // The row after the last status, while there are statuses.
  bool isLoadMoreRow(int row) { return !timelineList().empty() && row == static_cast<int>(timelineList().size()); }
  // The service's own text for a refusal (400, 403), else "Error Loading tweets!".
  void pageFailed(TwitterClient& client);
};

}  // namespace veltrin
