#include "platform/ui/NavigationBar.h"

namespace platform::ui {

NavigationBar::NavigationBar() : NavigationBar(Rect(0, 0, 768, kHeight)) {}

NavigationBar::NavigationBar(const Rect& frame) : View(frame) { setBackgroundColor(Color(0.43, 0.52, 0.62)); }

void NavigationBar::setItems(std::vector<std::shared_ptr<NavigationItem>> items, bool) { items_ = std::move(items); }

void NavigationBar::pushNavigationItem(std::shared_ptr<NavigationItem> item, bool) {
  if (item) items_.push_back(std::move(item));
}

std::shared_ptr<NavigationItem> NavigationBar::popNavigationItem(bool) {
  if (items_.empty()) return nullptr;
  auto top = items_.back();
  items_.pop_back();
  return top;
}

std::string NavigationBar::backButtonTitle() const {
  auto back = backItem();
  if (!back) return {};
  if (back->backBarButtonItem() && !back->backBarButtonItem()->title().empty()) return back->backBarButtonItem()->title();
  return back->title().empty() ? "Back" : back->title();
}

}  // namespace platform::ui
