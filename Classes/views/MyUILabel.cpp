/*
 * Moves the label's measured text rectangle to the top, middle or bottom of the bounds before the
 * base class draws into it.
 */
#include "Classes/views/MyUILabel.h"

namespace veltrin {

using platform::ui::Rect;

MyUILabel::MyUILabel() = default;

MyUILabel::MyUILabel(const Rect& frame) : Label(frame) {}

void MyUILabel::setVerticalAlignment(int alignment) {
  _verticalAlignment = alignment;
  setNeedsDisplay();
}

Rect MyUILabel::textRectForBounds(const Rect& bounds, int lines) const {
  Rect r = Label::textRectForBounds(bounds, lines);
  double x = bounds.origin.x;
  double y = bounds.origin.y;
  switch (_verticalAlignment) {
    case Top:
      return Rect(x, y, r.size.width, r.size.height);
    case Middle:
      // Only the measured size is kept from the base class: bounds at y 10 and 100 high with text
      // 40 high give y 40 here, and 70 for Bottom.
      return Rect(x, y + (bounds.size.height - r.size.height) / 2, r.size.width, r.size.height);
    case Bottom:
      return Rect(x, y + bounds.size.height - r.size.height, r.size.width, r.size.height);
    default:
      return bounds;
  }
}

void MyUILabel::drawTextInRect(const Rect& rect) {
  Label::drawTextInRect(textRectForBounds(rect, numberOfLines()));
}

}  // namespace veltrin
