#pragma once
// Lays attributed text out in frames: words wrap at the frame's width (a word longer than a line breaks
// between characters), line breaks start new lines, and lines stop where the next would not fit the
// frame's height. Text without a font attribute is set in Helvetica 12, without a colour in black.
#include <memory>

#include "platform/foundation/Range.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Rect.h"
#include "platform/graphics/TextLayout.h"

namespace platform::graphics {

class Framesetter {
 public:
  explicit Framesetter(AttributedString text);

  const AttributedString& attributedString() const { return *text_; }
  // Lays out `range` (a length of 0 means to the end of the text) in `rect`.
  std::shared_ptr<const TextLayout> createFrame(foundation::Range range, const Rect& rect) const;

  static Font defaultFont() { return Font("Helvetica", 12); }

 private:
  std::shared_ptr<const AttributedString> text_;
};

}  // namespace platform::graphics
