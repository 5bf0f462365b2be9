#pragma once
// The one line of text a field or search bar shows, set where its painter draws it, in the view's own
// space (origin at its top left): the caret and selection of the one being edited stand on it, and a
// click finds its place in it. Secure text shows a dot per UTF-16 unit, so its places are the text's.
// While edited the line is not truncated: it slides sideways, from where it was last drawn, only as far as
// keeps the caret in its box. How far each view's line slid is kept here, on the display's side, from one
// drawing to the next; a view not being edited stands unslid and its slide is forgotten.
#include <memory>
#include <string>
#include <vector>

#include "platform/display/DrawingKit.h"
#include "platform/foundation/Range.h"
#include "platform/graphics/IsolatedStretches.h"
#include "platform/graphics/StringLayout.h"

namespace platform::ui {
class SearchBar;
class TextField;
class TextSelection;
class View;
}  // namespace platform::ui

namespace platform::display {

class FieldText {
 public:
  static constexpr double kSearchFontSize = 14;

  // `KeepCaretInSight` lays the line out to be drawn (drawing it edited keeps its slide for the view);
  // `AsLastDrawn` as the person saw it last, to find what a click or drag points at.
  enum class Slide { KeepCaretInSight, AsLastDrawn };
  explicit FieldText(const ui::TextField& field, Slide slide = Slide::KeepCaretInSight);
  explicit FieldText(const ui::SearchBar& bar, Slide slide = Slide::KeepCaretInSight);
  FieldText(const FieldText&) = delete;
  FieldText& operator=(const FieldText&) = delete;

  // Where the text is set, inside the border, beside the side views and before the clear button.
  const Rect& box() const { return box_; }
  // The field's text as it shows: dots for secure text (empty when there is none).
  const std::string& shown() const { return shown_; }
  // How far the line stands slid sideways from where it would stand unslid.
  double slide() const { return slide_; }
  // The line being edited, clipped to the box: its selection behind the letters, else its caret (while the
  // caret shows). The slide it is drawn at is the one the next layout of the view starts from.
  void drawEdited(cairo_t* cr, const ui::TextSelection& selection, const Color& ink) const;
  // The caret before the character at `index` (UTF-16), a line high and no wide.
  Rect caretRect(std::size_t index) const;
  std::vector<Rect> selectionRects(foundation::Range range) const;
  // The caret place (UTF-16) nearest to a point of the view's own space.
  std::size_t indexAtPoint(Point point) const;

 private:
  void layOut(const Font& font, const graphics::IsolatedStretches& isolated, std::size_t caret, Slide slide);
  // The slide the view's line was last drawn at while edited; 0 (and forgotten) when it is not being edited.
  static double lastSlide(const ui::View& view, bool editing);
  static void keepSlide(const ui::View& view, double slide);

  const ui::View* view_ = nullptr;

  std::string shown_;
  Rect box_;
  graphics::TextAlignment alignment_ = graphics::TextAlignment::Natural;  // a search bar's; a field's own otherwise
  std::unique_ptr<graphics::StringLayout> layout_;
  Point topLeft_;
  double slide_ = 0;
  bool rightToLeft_ = false;
};

}  // namespace platform::display
