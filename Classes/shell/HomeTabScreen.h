#pragma once
// The home timeline in the tab bar: the shell's tab messages go to the timeline's own operations.
#include "Classes/shell/TabScreen.h"
#include "Classes/timeline/TimeLineView.h"

namespace veltrin {

class HomeTabScreen : public TimeLineView, public TabScreen {
 public:
  Kind tabKind() const override { return Kind::Home; }
  void initializeFirstLoad() override { TimeLineView::initializeFirstLoad(); }
  void getTimeline() override { TimeLineView::getTimeline(); }
  void changeAccounts() override { TimeLineView::changeAccounts(); }
  void reloadTable() override { TimeLineView::reloadTable(); }
  void setTheme() override { TimeLineView::setTheme(); }
  void clearBadges() override { TimeLineView::clearBadges(); }
  void markAsRead() override { TimeLineView::markAsRead(); }
  void handleTabBarAction() override { TimeLineView::handleTabBarAction(); }
};

}  // namespace veltrin
