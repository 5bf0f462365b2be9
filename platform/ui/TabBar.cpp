/*
 * Holds the items, a weak reference to the selected one and the tap handler. A tap is only
 * reported to the handler; the selection changes through setSelectedItem.
 */
#include "platform/ui/TabBar.h"

#include "platform/ui/TabBarItem.h"

namespace platform::ui {

TabBar::TabBar() = default;

TabBar::TabBar(const Rect& frame) : View(frame) {}

TabBar::~TabBar() = default;

void TabBar::setItems(std::vector<std::shared_ptr<TabBarItem>> items, bool) {
  items_ = std::move(items);
  auto selected = selectedItem_.lock();
  // The selection survives a new list only if its item is in it, matched by pointer.
  if (selected && indexOfItem(selected.get()) < 0) selectedItem_.reset();
  setNeedsDisplay();
}

int TabBar::indexOfItem(const TabBarItem* item) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == item) return int(i);
  return -1;
}

bool TabBar::tapItem(int index) {
  if (index < 0 || std::size_t(index) >= items_.size()) return false;
  if (!items_[std::size_t(index)]->isEnabled()) return false;
  if (tapHandler_) tapHandler_(index);
  return true;
}

}  // namespace platform::ui
