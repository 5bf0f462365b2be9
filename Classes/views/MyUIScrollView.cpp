#include "Classes/views/MyUIScrollView.h"

namespace veltrin {

void MyUIScrollView::touchesEnded(const std::vector<platform::ui::Touch>& touches, const platform::ui::Event& event) {
  // A lifted finger that did not drag is a tap meant for what lies behind.
  if (!isDragging()) {
    if (auto* next = nextResponder()) next->touchesEnded(touches, event);
  }
  // A scroll view ends its own touch handling here; it does not hand the touches on a second time.
}

}  // namespace veltrin
