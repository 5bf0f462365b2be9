#pragma once
// A bar item that sends one of a screen's own operations; nothing happens once the screen is gone.
#include <memory>

#include "platform/ui/BarButtonItem.h"

namespace veltrin {

template <typename Screen>
void sendOnTap(const std::shared_ptr<platform::ui::BarButtonItem>& item, const std::weak_ptr<Screen>& screen,
               void (Screen::*action)()) {
  item->setAction(screen, [screen, action](platform::ui::BarButtonItem&) {
    if (auto strong = screen.lock()) ((*strong).*action)();
  });
}

}  // namespace veltrin
