#include "platform/display/TextTouch.h"

#include "platform/ui/TextView.h"

namespace platform::display {

bool TextTouch::press(ui::View* hit, graphics::Point point, bool extend) {
  view_.reset();
  auto* view = dynamic_cast<ui::TextView*>(hit);
  if (!view || !view->isEditable() || !view->isUserInteractionEnabled()) return false;
  auto keep = view->sharedAs<ui::TextView>();
  const bool wasEditing = view->isFirstResponder();
  // The delegate may refuse the editing; then the press is the view's no more than any other.
  if (!view->becomeFirstResponder()) return false;
  const std::size_t at = view->characterIndexAtPoint(view->convertPointFromWindow(point));
  anchor_ = extend && wasEditing ? view->selectionAnchor() : at;
  view->userSelect(anchor_, at);
  view_ = std::move(keep);
  return true;
}

void TextTouch::move(graphics::Point point) {
  if (!view_ || !view_->isFirstResponder()) return;
  view_->userSelect(anchor_, view_->characterIndexAtPoint(view_->convertPointFromWindow(point)));
}

void TextTouch::end() { view_.reset(); }

}  // namespace platform::display
