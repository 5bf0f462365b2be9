/*
 * Stores the bar buttons and the back button flag; the animated argument is ignored, so changes
 * take hold at once.
 */
#include "platform/ui/NavigationItem.h"

namespace platform::ui {

void NavigationItem::setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item, bool) { left_ = std::move(item); }

void NavigationItem::setRightBarButtonItem(std::shared_ptr<BarButtonItem> item, bool) { right_ = std::move(item); }

void NavigationItem::setHidesBackButton(bool hides, bool) { hidesBackButton_ = hides; }

}  // namespace platform::ui
