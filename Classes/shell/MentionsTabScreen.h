#pragma once
// The mentions tab in the tab bar, wired as the home tab is: messages that only restyle or redraw wait
// for the view; the rest load it first.
#include "Classes/shell/TabScreen.h"
#include "Classes/variants/MentionsView.h"

namespace veltrin {

class MentionsTabScreen : public MentionsView, public TabScreen {
 public:
  Kind tabKind() const override { return Kind::Mentions; }
  void getTimeline() override { withView(&MentionsView::getTimeline); }
  void changeAccounts() override { withView(&MentionsView::changeAccounts); }
  void reloadTable() override {
    if (isViewLoaded()) MentionsView::reloadTable();
  }
  void setTheme() override {
    if (isViewLoaded()) MentionsView::setTheme();
  }
  void clearBadges() override { withView(&MentionsView::clearBadges); }
  void markAsRead() override { withView(&MentionsView::markAsRead); }
  void handleTabBarAction() override { withView(&MentionsView::handleTabBarAction); }

 private:
  void withView(void (TimeLineView::*message)()) {
    view();
    (this->*message)();
  }
};

}  // namespace veltrin
