/*
 * Keeps a stack of items whose last element is on top, and derives from it the back button's words
 * and the frames of the top item's buttons. Widths come from the item itself, so they can be asked
 * for without a bar. Changes to the stack take hold at once, animated or not.
 */
#include "platform/ui/NavigationBar.h"

#include <algorithm>

#include "platform/graphics/StringDrawing.h"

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
  // An untitled item below still yields a word, so the button is never blank.
  return back->title().empty() ? "Back" : back->title();
}

double NavigationBar::widthOfBarButtonItem(const BarButtonItem& item) {
  if (item.width() > 0) return item.width();
  if (auto custom = item.customView()) return custom->frame().width();
  std::string title = item.isSystemItem() ? BarButtonItem::systemItemTitle(item.systemItem()) : item.title();
  // A title measured 20 wide gives 50, the minimum; one measured 60 gives 80.
  if (!title.empty())
    return std::max(50.0, graphics::StringDrawing::sizeWithFont(title, Font::boldSystemFont(12)).width + 20);
  if (!item.image().isNull()) return std::max(30.0, item.image().size().width + 12);
  return 40;
}

Rect NavigationBar::rectForBarButtonItem(const BarButtonItem& item) const {
  auto top = topItem();
  if (!top) return {};
  Rect b = bounds();
  // Centres the button: in a 44 high bar, y is (44 - 30) / 2 = 7.
  double y = b.minY() + (b.height() - kItemHeight) / 2;
  double width = widthOfBarButtonItem(item);
  // Matched by identity, so an equal copy of the button gets an empty rectangle.
  if (top->leftBarButtonItem().get() == &item) return Rect(b.minX() + kItemMargin, y, width, kItemHeight);
  if (top->rightBarButtonItem().get() == &item) return Rect(b.maxX() - kItemMargin - width, y, width, kItemHeight);
  return {};
}

}  // namespace platform::ui
