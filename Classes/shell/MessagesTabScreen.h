#pragma once
// The direct messages in the tab bar: the shell's tab messages go to the list's own operations.
#include "Classes/detail/MessagesViewController.h"
#include "Classes/shell/TabScreen.h"

namespace veltrin {

// Messages that only restyle or redraw wait for the view, which draws in the current look when it loads;
// the rest load it first, since they fill it.
class MessagesTabScreen : public MessagesViewController, public TabScreen {
 public:
  Kind tabKind() const override { return Kind::Messages; }
  void getMessages() override {
    view();
    MessagesViewController::getMessages();
  }
  void changeAccounts() override { withView(&MessagesViewController::changeAccounts); }
  void reloadTable() override {
    if (isViewLoaded()) MessagesViewController::reloadTable();
  }
  void setTheme() override {
    if (isViewLoaded()) MessagesViewController::setTheme();
  }
  void clearBadges() override { withView(&MessagesViewController::clearBadges); }
  void markAsRead() override { withView(&MessagesViewController::markAsRead); }

 private:
  void withView(void (MessagesViewController::*message)()) {
    view();
    (this->*message)();
  }
};

}  // namespace veltrin
