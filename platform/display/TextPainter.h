#pragma once
// Draws a text view whose text is far longer than what can show, laying out only the stretch near its
// content offset, with the selection and caret of an edited one on that stretch. Shorter texts keep their
// own recorded drawing, with the selection behind it and the caret over it while the view is edited.
#include <optional>

#include "platform/display/DrawingKit.h"
#include "platform/display/StateHash.h"

namespace platform::ui {
class TextView;
class View;
}

namespace platform::display {

class TextPainter {
 public:
  // Texts up to this many bytes draw as recorded.
  static constexpr std::size_t kLongText = 16 * 1024;
  // True when it drew `view` (a text view with a long text, and its selection and caret while edited).
  static bool paint(cairo_t* cr, ui::View& view);
  // An edited text view's selection, behind its letters, and its caret, over them (while the caret shows);
  // `cr` in the view's frame space.
  static void paintSelection(cairo_t* cr, ui::View& view);
  static void paintCaret(cairo_t* cr, ui::View& view);
  static void addState(StateHash& hash, const ui::View& view);
  // The stretch of a long text drawn now: its bytes, and the box it is set in (content coordinates).
  struct Stretch {
    std::size_t start, end;
    Rect box;
  };
  static std::optional<Stretch> longStretch(const ui::TextView& textView);
  // The caret place (UTF-16) nearest to a point of a long text's content, on the stretch drawn, where a
  // click there sees its letters; none for a text drawn whole.
  static std::optional<std::size_t> indexAtPoint(const ui::TextView& textView, Point point);
  // The start of the UTF-8 character at or before `index`.
  static std::size_t characterStart(const std::string& text, std::size_t index);
};

}  // namespace platform::display
