#pragma once
// The bar of tabs at the foot of a tab bar controller's view: one item per tab, one of them selected.
// A tap on an item goes to the handler its controller installs.
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/View.h"

namespace platform::ui {

class TabBarItem;

class TabBar : public View {
 public:
  static constexpr double kHeight = 49;
  using TapHandler = std::function<void(int index)>;

  TabBar();
  explicit TabBar(const Rect& frame);
  ~TabBar() override;

  const std::vector<std::shared_ptr<TabBarItem>>& items() const { return items_; }
  void setItems(std::vector<std::shared_ptr<TabBarItem>> items, bool animated = false);
  std::shared_ptr<TabBarItem> selectedItem() const { return selectedItem_.lock(); }
  void setSelectedItem(const std::shared_ptr<TabBarItem>& item) { selectedItem_ = item; }
  // The index of `item`, or −1.
  int indexOfItem(const TabBarItem* item) const;

  void setTapHandler(TapHandler handler) { tapHandler_ = std::move(handler); }
  // A person's tap on the item at `index` (re-taps of the selected item included); false when there
  // is no such item or it is disabled.
  bool tapItem(int index);

 private:
  std::vector<std::shared_ptr<TabBarItem>> items_;
  std::weak_ptr<TabBarItem> selectedItem_;
  TapHandler tapHandler_;
};

}  // namespace platform::ui
