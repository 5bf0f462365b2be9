#pragma once
// The mentions tab in the tab bar, wired as the home tab is: messages that only restyle or redraw wait
// for the view; the rest load it first.
#include "Classes/shell/TabScreen.h"
#include "Classes/variants/MentionsView.h"

namespace veltrin {

class MentionsTabScreen : public MentionsView, public TabScreen {
 public:
  Kind tabKind() const override { return Kind::Mentions; }
  void getTimeline() override { withView([this] { MentionsView::getTimeline(); }); }
  void changeAccounts() override { withView([this] { MentionsView::changeAccounts(); }); }
  void reloadTable() override {
    if (isViewLoaded()) MentionsView::reloadTable();
  }
  void setTheme() override {
    if (isViewLoaded()) MentionsView::setTheme();
  }
  void clearBadges() override { withView([this] { MentionsView::clearBadges(); }); }
  void markAsRead() override { withView([this] { MentionsView::markAsRead(); }); }
  void handleTabBarAction() override { withView([this] { MentionsView::handleTabBarAction(); }); }

 private:
  // The message runs as the screen's own (a qualified call): these overrides take its place.
  template <typename Message>
  void withView(Message message) {
    view();
    message();
  }
};

}  // namespace veltrin
