#pragma once
// The favourites tab in the tab bar: the shell sends it only account changes and redraws.
#include "Classes/shell/TabScreen.h"
#include "Classes/variants/FavoritesView.h"

namespace veltrin {

class FavoritesTabScreen : public FavoritesView, public TabScreen {
 public:
  void changeAccounts() override {
    view();
    FavoritesView::changeAccounts();
  }
  void reloadTable() override {
    if (isViewLoaded()) FavoritesView::reloadTable();
  }
};

}  // namespace veltrin
