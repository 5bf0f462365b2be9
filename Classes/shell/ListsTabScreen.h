#pragma once
// The lists tab in the tab bar: each selection, and a launch on the tab, sends firstLaunch, which opens
// the picker while no list is shown; account changes empty the list.
#include "Classes/lists/ListsView.h"
#include "Classes/shell/TabScreen.h"

namespace veltrin {

class ListsTabScreen : public ListsView, public TabScreen {
 public:
  Kind tabKind() const override { return Kind::Lists; }
  void firstLaunch() override { ListsView::firstLaunch(); }
  void changeAccounts() override {
    if (isViewLoaded()) ListsView::changeAccounts();
  }
  void reloadTable() override {
    if (isViewLoaded()) ListsView::reloadTable();
  }
};

}  // namespace veltrin
