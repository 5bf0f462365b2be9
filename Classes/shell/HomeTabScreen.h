#pragma once
// The home timeline in the tab bar: the shell's tab messages go to the timeline's own operations.
#include "Classes/compose/ComposeView.h"
#include "Classes/shell/TabScreen.h"
#include "Classes/timeline/TimeLineView.h"

namespace veltrin {

// Messages that only restyle or redraw wait for the view, which draws in the current look when it loads;
// the rest load it first, since they fill it.
class HomeTabScreen : public TimeLineView, public TabScreen, public ComposeViewDelegate {
 public:
  void refreshContent() override { TimeLineView::refreshContent(); }
  Kind tabKind() const override { return Kind::Home; }
  void initializeFirstLoad() override { withView([this] { TimeLineView::initializeFirstLoad(); }); }
  void getTimeline() override { withView([this] { TimeLineView::getTimeline(); }); }
  void changeAccounts() override { withView([this] { TimeLineView::changeAccounts(); }); }
  void reloadTable() override {
    if (isViewLoaded()) TimeLineView::reloadTable();
  }
  void setTheme() override {
    if (isViewLoaded()) TimeLineView::setTheme();
  }
  void clearBadges() override { withView([this] { TimeLineView::clearBadges(); }); }
  void markAsRead() override { withView([this] { TimeLineView::markAsRead(); }); }
  void handleTabBarAction() override { withView([this] { TimeLineView::handleTabBarAction(); }); }
  void statusDeleted(std::uint64_t statusID) override { forgetDeletedStatus(statusID); }

 private:
  // The message runs as the screen's own (a qualified call): these overrides take its place.
  template <typename Message>
  void withView(Message message) {
    view();
    message();
  }
};

}  // namespace veltrin
