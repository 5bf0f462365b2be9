/*
 * Holds a row of items beside a parallel list of their views, and places them by walking the row
 * twice: first to add up the fixed widths, then to set positions.
 */
#include "platform/ui/Toolbar.h"

#include <algorithm>

namespace platform::ui {

namespace {
constexpr double kMargin = 6;
constexpr double kGap = 10;
}  // namespace

Toolbar::Toolbar() : Toolbar(Rect(0, 0, 768, kHeight)) {}

Toolbar::Toolbar(const Rect& frame) : View(frame) { setBackgroundColor(Color(0.43, 0.52, 0.62)); }

void Toolbar::setItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool) {
  // A view that has since moved to another superview is left there.
  for (auto& view : itemViews_)
    if (view && view->superview() == this) view->removeFromSuperview();
  items_ = std::move(items);
  itemViews_.clear();
  for (auto& item : items_) {
    auto view = item ? item->itemView() : nullptr;
    // Null is stored too, so that both lists keep the same indices.
    itemViews_.push_back(view);
    if (view) addSubview(view);
  }
  setNeedsLayout();
  layoutIfNeeded();
}

void Toolbar::layoutSubviews() {
  double fixed = kMargin * 2;
  int flexible = 0;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (!items_[i]) continue;
    if (items_[i]->isSystemItem() && items_[i]->systemItem() == BarButtonItem::SystemItem::FlexibleSpace)
      ++flexible;
    else if (itemViews_[i])
      fixed += itemViews_[i]->frame().width() + kGap;
    else
      fixed += items_[i]->width();
  }
  // In a width of 768, two views 50 wide around one flexible space take 12 + 2 * 60 = 132, leaving
  // 636; the second view starts at 6 + 60 + 636 = 702.
  double share = flexible ? std::max(0.0, bounds().size.width - fixed) / flexible : 0;
  double x = kMargin;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (!items_[i]) continue;
    if (auto& view = itemViews_[i]) {
      Rect f = view->frame();
      view->setFrame(Rect(x, (bounds().size.height - f.height()) / 2, f.width(), f.height()));
      x += f.width() + kGap;
    } else if (items_[i]->systemItem() == BarButtonItem::SystemItem::FlexibleSpace) {
      x += share;
    } else {
      x += items_[i]->width();
    }
  }
}

}  // namespace platform::ui
