#pragma once
// The search tab in the tab bar: a term from a tag link loads the view first, since it fills it; a
// redraw waits for the view.
#include "Classes/search/SearchView.h"
#include "Classes/shell/TabScreen.h"

namespace veltrin {

class SearchTabScreen : public SearchView, public TabScreen {
 public:
  void updateSearch(const std::string& term) override {
    view();
    SearchView::updateSearch(term);
  }
  void changeAccounts() override {
    view();
    SearchView::changeAccounts();
  }
  void reloadTable() override {
    if (isViewLoaded()) SearchView::reloadTable();
  }
};

}  // namespace veltrin
