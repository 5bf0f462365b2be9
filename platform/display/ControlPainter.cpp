/*
 * Draws the standard controls with cairo and feeds the values behind their look into a hash.
 * `paint` finds the view's kind by dynamic cast and hands it to one painter, which draws in
 * coordinates starting at 0,0 with the size of the view's bounds. A button that stands for a
 * toolbar item takes a separate path that borrows tint, backdrop and item face from BarPainter.
 * Segments come from ChromeLayout and field text from FieldText, so drawing shares its geometry
 * with them. `addState` goes through the same kinds, and a value that a painter newly reads
 * belongs there too.
 */
#include "platform/display/ControlPainter.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/display/BarPainter.h"
#include "platform/display/CaretBlink.h"
#include "platform/display/ChromeLayout.h"
#include "platform/display/FieldText.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toolbar.h"

namespace platform::display {

using ui::Button;
using ui::Control;

namespace {

// The bar item a toolbar shows through this button, if any.
std::shared_ptr<ui::BarButtonItem> barItemOf(const ui::View& view) {
  // The cast gives null both for a button with no superview and for one whose parent is not a
  // toolbar, so only direct children of a toolbar go on to the search. The item is then matched by
  // the address of its view.
  auto* bar = dynamic_cast<const ui::Toolbar*>(view.superview());
  if (!bar) return nullptr;
  for (auto& item : bar->items())
    if (item && !item->customView() && !item->isSpace() && item->itemView().get() == &view) return item;
  return nullptr;
}

// Draws a toolbar item's button: a gradient box unless the style is plain, then the item's face on
// top.
void paintBarButton(cairo_t* cr, const Button& button, const ui::BarButtonItem& item) {
  Rect b(0, 0, button.bounds().width(), button.bounds().height());
  auto* bar = dynamic_cast<const ui::Toolbar*>(button.superview());
  Color barTint = bar ? BarPainter::tint(*bar) : DrawingKit::barTint(0, false, Color());
  // A tint with zero alpha counts as not set, and the fill is then derived from the bar's tint.
  // The Done style replaces either one with its own blue below.
  Color tint = item.tintColor().alpha() > 0 ? item.tintColor() : DrawingKit::borderedFill(barTint);
  bool bordered = item.style() != ui::BarButtonItem::Style::Plain;
  if (item.style() == ui::BarButtonItem::Style::Done) tint = Color(0.16, 0.4, 0.85);
  if (bordered) {
    Color top = DrawingKit::lighter(tint, 0.25), bottom = DrawingKit::darker(tint, 0.1);
    // A pressed button swaps the two ends of its gradient, so the darker shade is on top. A plain
    // item has no box to reverse and gets a pale disc behind its face instead.
    if (button.isHighlighted()) std::swap(top, bottom);
    DrawingKit::fillGradient(cr, b.insetBy(0.5, 0.5), 5, top, bottom);
    DrawingKit::strokeRoundedRect(cr, b, 5, DrawingKit::darker(tint, 0.45));
  } else if (button.isHighlighted()) {
    DrawingKit::fillCircle(cr, {b.midX(), b.midY()}, std::min(b.width(), b.height()) / 2, Color::fromWhite(1, 0.35));
  }
  // The button shows its own title; the display draws the item's word, glyph or image.
  Color behind = bordered ? tint : (bar ? BarPainter::itemBackdrop(*bar) : DrawingKit::barMiddle(barTint));
  // The ink is chosen for what really lies behind the face: the button's own fill when bordered,
  // otherwise the bar's backdrop.
  BarPainter::paintItemFace(cr, item, b, DrawingKit::barInk(behind, item.isEnabled()), false);
}

// Draws the built-in look of a button type, used when there is no background image. Round types
// take their radius from the shorter side with an upper limit, so they stay circles in a wide
// button.
void paintButtonType(cairo_t* cr, const Button& button) {
  Rect b(0, 0, button.bounds().width(), button.bounds().height());
  bool pressed = button.isHighlighted();
  switch (button.buttonType()) {
    case Button::Type::RoundedRect:
      DrawingKit::fillRoundedRect(cr, b.insetBy(0.5, 0.5), 9,
                                  pressed ? DrawingKit::selectionBlue() : Color::white());
      DrawingKit::strokeRoundedRect(cr, b, 9, Color::fromWhite(0.55));
      break;
    case Button::Type::DetailDisclosure: {
      // At 40 by 29 points the radius is 29 / 2 - 1 = 13.5. The blue disc is drawn 2 points
      // smaller over the white one, which leaves a white ring.
      double r = std::min({b.width(), b.height(), 29.0}) / 2 - 1;
      Point c{b.midX(), b.midY()};
      DrawingKit::fillCircle(cr, c, r, Color::white());
      DrawingKit::fillCircle(cr, c, r - 2, pressed ? DrawingKit::darker(DrawingKit::selectionBlue(), 0.3) : DrawingKit::selectionBlue());
      // Cairo keeps the current path between calls, so it is cleared here to keep leftover
      // segments out of the stroked arrow.
      cairo_new_path(cr);
      cairo_move_to(cr, c.x - r * 0.2, c.y - r * 0.4);
      cairo_line_to(cr, c.x + r * 0.25, c.y);
      cairo_line_to(cr, c.x - r * 0.2, c.y + r * 0.4);
      DrawingKit::setColor(cr, Color::white());
      cairo_set_line_width(cr, std::max(2.0, r * 0.25));
      cairo_stroke(cr);
      break;
    }
    case Button::Type::InfoLight:
    case Button::Type::InfoDark: {
      double r = std::min({b.width(), b.height(), 18.0}) / 2 - 1;
      Point c{b.midX(), b.midY()};
      Color ink = button.buttonType() == Button::Type::InfoLight ? Color::white() : Color::fromWhite(0.2);
      // cairo_arc joins its start to any current point with a straight line, so the path has to be
      // empty before the ring is added.
      cairo_new_path(cr);
      cairo_arc(cr, c.x, c.y, r, 0, 2 * M_PI);
      DrawingKit::setColor(cr, ink);
      cairo_set_line_width(cr, 1.5);
      cairo_stroke(cr);
      DrawingKit::text(cr, "i", Rect(c.x - r, c.y - r, 2 * r, 2 * r), Font::boldSystemFont(r * 1.3), ink,
                       graphics::TextAlignment::Center);
      break;
    }
    case Button::Type::ContactAdd: {
      double r = std::min({b.width(), b.height(), 29.0}) / 2 - 1;
      Point c{b.midX(), b.midY()};
      DrawingKit::fillCircle(cr, c, r, DrawingKit::selectionBlue());
      DrawingKit::line(cr, {c.x - r * 0.5, c.y}, {c.x + r * 0.5, c.y}, Color::white(), 2.5);
      DrawingKit::line(cr, {c.x, c.y - r * 0.5}, {c.x, c.y + r * 0.5}, Color::white(), 2.5);
      break;
    }
    case Button::Type::Custom: break;
  }
}

// A toolbar item's button is drawn wholly by `paintBarButton` and returns early, so its background
// image and touch glow play no part. For other buttons a background image replaces the look of the
// type, and the glow is laid over either.
void paintButton(cairo_t* cr, const Button& button) {
  if (auto item = barItemOf(button)) {
    paintBarButton(cr, button, *item);
    return;
  }
  Rect b(0, 0, button.bounds().width(), button.bounds().height());
  Image background = button.currentBackgroundImage();
  if (!background.isNull()) {
    // A disabled button without its own disabled background shows the normal one dimmed.
    bool dim = !button.isEnabled() && button.adjustsImageWhenDisabled() &&
               background == button.backgroundImageForState(Control::Normal);
    DrawingKit::image(cr, background, b, dim ? 0.5 : 1);
  } else {
    paintButtonType(cr, button);
  }
  if (button.isHighlighted() && button.showsTouchWhenHighlighted()) {
    // The glow fades from 0.9 alpha at the centre to nothing at 20 points. cairo_paint covers the
    // whole clip, but a gradient extends its last colour outwards by default, and that colour is
    // fully transparent.
    cairo_pattern_t* glow = cairo_pattern_create_radial(b.midX(), b.midY(), 0, b.midX(), b.midY(), 20);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1, 1, 1, 0.9);
    cairo_pattern_add_color_stop_rgba(glow, 1, 1, 1, 1, 0);
    cairo_set_source(cr, glow);
    cairo_paint(cr);
    // The context holds its own reference to the source pattern, so dropping the one from the
    // create call here frees nothing still in use and prevents a leak.
    cairo_pattern_destroy(glow);
  }
}

void paintSwitch(cairo_t* cr, const ui::Switch& control) {
  Rect b(0, 0, control.bounds().width(), control.bounds().height());
  // The switch is drawn at most 94 by 27 points and centred, so larger bounds leave an empty
  // margin around it.
  double h = std::min(b.height(), 27.0), w = std::min(b.width(), 94.0);
  Rect track(b.midX() - w / 2, b.midY() - h / 2, w, h);
  double radius = 5;
  Color fill = control.isOn() ? control.onTintColor() : Color::fromWhite(0.93);
  DrawingKit::fillRoundedRect(cr, track, radius, fill);
  DrawingKit::strokeRoundedRect(cr, track, radius, Color::fromWhite(0.6));
  // The knob takes 42% of the track and the word gets the rest: 39.48 and 54.52 points at the full
  // 94. When on, the knob is at the right and the word starts at the left edge; when off, they
  // trade sides.
  double knob = w * 0.42;
  Rect knobRect(control.isOn() ? track.maxX() - knob : track.minX(), track.minY(), knob, h);
  DrawingKit::fillGradient(cr, knobRect.insetBy(0.5, 0.5), radius, Color::white(), Color::fromWhite(0.82));
  DrawingKit::strokeRoundedRect(cr, knobRect, radius, Color::fromWhite(0.55));
  Rect label(control.isOn() ? track.minX() : knobRect.maxX(), track.minY(), w - knob, h);
  DrawingKit::text(cr, control.isOn() ? "ON" : "OFF", label, Font::boldSystemFont(15),
                   control.isOn() ? Color::white() : Color::fromWhite(0.45), graphics::TextAlignment::Center);
  if (!control.isEnabled()) {
    // This half-transparent white must come last, since it fades track, knob and word together.
    DrawingKit::fillRoundedRect(cr, track, radius, Color::fromWhite(1, 0.5));
  }
}

// Paints from back to front: the body across the whole control, then for each segment its
// selection, divider and image or title, and the outline at the end so that no fill covers it. A
// control without segments draws nothing at all, not even its frame.
void paintSegments(cairo_t* cr, const ui::SegmentedControl& control) {
  auto rects = ChromeLayout::segments(control);
  if (rects.empty()) return;
  Rect b(0, 0, control.bounds().width(), control.bounds().height());
  bool bar = control.segmentedControlStyle() == ui::SegmentedControl::Bar;
  Color tint = control.hasTintColor() ? control.tintColor() : (bar ? Color(0.43, 0.52, 0.63) : DrawingKit::selectionBlue());
  double radius = bar ? 4 : 7;
  if (bar) DrawingKit::fillGradient(cr, b.insetBy(0.5, 0.5), radius, DrawingKit::lighter(tint, 0.3), tint);
  else DrawingKit::fillGradient(cr, b.insetBy(0.5, 0.5), radius, Color::white(), Color::fromWhite(0.9));
  // A momentary control keeps no selection to show; -1 matches no segment index.
  int selected = control.isMomentary() ? -1 : control.selectedSegmentIndex();
  for (std::size_t i = 0; i < rects.size(); ++i) {
    Rect r = rects[i];
    bool isSelected = int(i) == selected;
    if (isSelected) {
      cairo_save(cr);
      // The selected segment is filled as a plain rectangle, so it is clipped to the control's
      // rounded outline; otherwise the first and last segments would show square corners. The
      // restore afterwards lifts the clip before the divider and title are drawn.
      DrawingKit::roundedRectPath(cr, b.insetBy(0.5, 0.5), radius);
      cairo_clip(cr);
      DrawingKit::fillGradient(cr, r, 0, bar ? DrawingKit::darker(tint, 0.15) : DrawingKit::lighter(tint, 0.2),
                               bar ? DrawingKit::darker(tint, 0.3) : tint);
      cairo_restore(cr);
    }
    // Dividers stand at the left edge of each segment but the first, whose left edge is the
    // control's own border.
    if (i > 0) DrawingKit::line(cr, {r.minX() + 0.5, b.minY()}, {r.minX() + 0.5, b.maxY()}, Color::fromWhite(0.5));
    double alpha = control.isEnabledForSegment(int(i)) && control.isEnabled() ? 1 : 0.4;
    Image image = control.imageForSegment(int(i));
    if (!image.isNull()) {
      Size s = image.size();
      // Images keep their natural size and are centred in the segment; nothing here scales a
      // larger one down.
      DrawingKit::image(cr, image, Rect(r.midX() - s.width / 2, r.midY() - s.height / 2, s.width, s.height), alpha);
    } else {
      Color ink = isSelected || bar ? Color::fromWhite(1, alpha) : Color::fromWhite(0.3, alpha);
      DrawingKit::text(cr, control.titleForSegment(int(i)), r.insetBy(4, 0), Font::boldSystemFont(bar ? 12 : 13), ink,
                       graphics::TextAlignment::Center);
    }
  }
  DrawingKit::strokeRoundedRect(cr, b, radius, bar ? DrawingKit::darker(tint, 0.4) : Color::fromWhite(0.5));
}

// Draws frame, clear button and text in that order, so the text lies on top. A background image is
// left out for the rounded style, which fills its own white box.
void paintTextField(cairo_t* cr, const ui::TextField& field) {
  using Style = ui::TextField::BorderStyle;
  Rect b(0, 0, field.bounds().width(), field.bounds().height());
  if (!field.background().isNull() && field.borderStyle() != Style::RoundedRect) {
    DrawingKit::image(cr, field.background(), b);
  }
  switch (field.borderStyle()) {
    case Style::None: break;
    case Style::Line:
      // A 1 point stroke spreads half a point to each side of its path, so the half-point inset
      // keeps the whole line within the bounds.
      cairo_rectangle(cr, 0.5, 0.5, b.width() - 1, b.height() - 1);
      DrawingKit::setColor(cr, Color::black());
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
      break;
    case Style::Bezel:
      DrawingKit::fillRoundedRect(cr, b, 0, Color::white());
      // Darker lines at the top and left and lighter ones at the bottom and right make the field
      // look sunken.
      DrawingKit::line(cr, {0, 0.5}, {b.width(), 0.5}, Color::fromWhite(0.35), 1);
      DrawingKit::line(cr, {0.5, 0}, {0.5, b.height()}, Color::fromWhite(0.5), 1);
      DrawingKit::line(cr, {b.width() - 0.5, 0}, {b.width() - 0.5, b.height()}, Color::fromWhite(0.75), 1);
      DrawingKit::line(cr, {0, b.height() - 0.5}, {b.width(), b.height() - 0.5}, Color::fromWhite(0.8), 1);
      break;
    case Style::RoundedRect:
      DrawingKit::fillRoundedRect(cr, b.insetBy(0.5, 0.5), 7, Color::white());
      DrawingKit::strokeRoundedRect(cr, b, 7, Color::fromWhite(0.6));
      break;
  }
  bool editing = field.isFirstResponder();
  if (Rect clear = field.clearButtonRect(); !clear.isEmpty()) {
    double r = clear.width() / 2;
    Point c{clear.midX(), clear.midY()};
    DrawingKit::fillCircle(cr, c, r, Color::fromWhite(0.7));
    DrawingKit::line(cr, {c.x - 3.5, c.y - 3.5}, {c.x + 3.5, c.y + 3.5}, Color::white(), 2);
    DrawingKit::line(cr, {c.x + 3.5, c.y - 3.5}, {c.x - 3.5, c.y + 3.5}, Color::white(), 2);
  }
  const FieldText line(field);
  Color ink = field.text().empty() ? Color::fromWhite(0.7) : field.textColor();
  if (!field.isEnabled()) ink = ink.withAlpha(ink.alpha() * 0.5);
  // An empty field shows its placeholder, even while it is being edited. A field with text that is
  // not being edited shows its text here, cut off at the tail. Text being edited is left to
  // `drawEdited` below, which also gets the selection, so it is not drawn twice.
  if (!editing || field.text().empty()) {
    DrawingKit::text(cr, field.text().empty() ? field.placeholder() : line.shown(), line.box(), field.font(), ink,
                     field.textAlignment(), graphics::LineBreakMode::TailTruncation, true, field.isolatedStretches());
  }
  if (editing) line.drawEdited(cr, field.selection(), ink);
}

void paintProgress(cairo_t* cr, const ui::ProgressView& progress) {
  Rect b(0, 0, progress.bounds().width(), progress.bounds().height());
  double h = std::min(b.height(), progress.style() == ui::ProgressView::Bar ? 9.0 : 11.0);
  Rect track(0, b.midY() - h / 2, b.width(), h);
  bool bar = progress.style() == ui::ProgressView::Bar;
  DrawingKit::fillGradient(cr, track, h / 2, bar ? Color::fromWhite(0.3) : Color::fromWhite(0.85),
                           bar ? Color::fromWhite(0.45) : Color::fromWhite(0.97));
  double p = std::clamp(progress.progress(), 0.0, 1.0);
  if (p > 0) {
    // The filled part is never narrower than it is high, which leaves room for its two round ends:
    // on a 100 point bar 9 points high, a progress of 0.02 would give 2 points and is drawn as 9.
    // Zero progress skips the fill altogether.
    Rect fill(0, track.minY(), std::max(h, b.width() * p), h);
    DrawingKit::fillGradient(cr, fill, h / 2, bar ? Color::fromWhite(0.95) : Color(0.45, 0.65, 1),
                             bar ? Color::fromWhite(0.75) : Color(0.1, 0.35, 0.9));
  }
  DrawingKit::strokeRoundedRect(cr, track, h / 2, Color::fromWhite(0.45));
}

void paintSpinner(cairo_t* cr, const ui::ActivityIndicator& spinner) {
  Rect b(0, 0, spinner.bounds().width(), spinner.bounds().height());
  double r = std::min(b.width(), b.height()) / 2;
  if (r <= 1) return;
  Color ink = spinner.style() == ui::ActivityIndicator::Gray ? Color::fromWhite(0.35) : Color::white();
  cairo_save(cr);
  // Moving the origin to the centre lets the spokes be given as plain cosine and sine offsets. The
  // restore at the end undoes this together with the line cap and width.
  cairo_translate(cr, b.midX(), b.midY());
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, std::max(1.5, r * 0.2));
  for (int i = 0; i < 12; ++i) {
    // Twelve spokes stand 30 degrees apart, each from half to nine tenths of the radius. Their
    // alpha climbs evenly from 0.25 for the first to 1 for the last, and nothing here depends on
    // time, so the same spinner gives the same picture on each call.
    double angle = i * M_PI / 6;
    DrawingKit::line(cr, {std::cos(angle) * r * 0.5, std::sin(angle) * r * 0.5},
                     {std::cos(angle) * r * 0.9, std::sin(angle) * r * 0.9}, ink.withAlpha(0.25 + 0.75 * i / 11.0),
                     std::max(1.5, r * 0.2));
  }
  cairo_restore(cr);
}

}  // namespace

// Returns false for a view of no kind known here, with nothing drawn. `replacesDrawing` is cleared
// first so that a caller's old value cannot survive, and only a text field sets it.
bool ControlPainter::paint(cairo_t* cr, ui::View& view, bool& replacesDrawing) {
  replacesDrawing = false;
  if (auto* button = dynamic_cast<Button*>(&view)) {
    paintButton(cr, *button);
    return true;
  }
  if (auto* control = dynamic_cast<ui::Switch*>(&view)) {
    paintSwitch(cr, *control);
    return true;
  }
  if (auto* control = dynamic_cast<ui::SegmentedControl*>(&view)) {
    paintSegments(cr, *control);
    return true;
  }
  if (auto* field = dynamic_cast<ui::TextField*>(&view)) {
    paintTextField(cr, *field);
    replacesDrawing = true;
    return true;
  }
  if (auto* progress = dynamic_cast<ui::ProgressView*>(&view)) {
    paintProgress(cr, *progress);
    return true;
  }
  if (auto* spinner = dynamic_cast<ui::ActivityIndicator*>(&view)) {
    paintSpinner(cr, *spinner);
    return true;
  }
  return false;
}

// Adds the general control state first, then the values of the one kind that matches. A look that
// changes through a value not added here leaves the hash as it was.
void ControlPainter::addState(StateHash& hash, const ui::View& view) {
  if (auto* control = dynamic_cast<const Control*>(&view)) hash.add(control->state());
  if (auto* button = dynamic_cast<const Button*>(&view)) {
    hash.add(int(button->buttonType())).add(button->currentBackgroundImage()).add(button->showsTouchWhenHighlighted());
    if (auto item = barItemOf(view)) {
      hash.add(int(item->style())).add(item->isEnabled()).add(int(item->systemItem())).add(item->isSystemItem())
          .add(item->image()).add(item->tintColor());
      // Its ink follows what the bar shows.
      auto& bar = static_cast<const ui::Toolbar&>(*view.superview());
      // The cast to Toolbar above holds because `barItemOf` returns an item only after finding
      // that the superview is one.
      hash.add(bar.barStyle()).add(bar.hasTintColor()).add(bar.tintColor()).add(bar.isTranslucent());
      // The drawing's address stands for its content: when the bar holds a different drawing
      // object, the hash of its buttons changes too, as their ink may have to.
      hash.add(std::uint64_t(reinterpret_cast<std::uintptr_t>(bar.lastDrawing().get())));
    }
  } else if (auto* control = dynamic_cast<const ui::Switch*>(&view)) {
    hash.add(control->isOn()).add(control->onTintColor());
  } else if (auto* control = dynamic_cast<const ui::SegmentedControl*>(&view)) {
    hash.add(control->selectedSegmentIndex()).add(control->isMomentary()).add(control->segmentedControlStyle());
    hash.add(control->tintColor());
    // Each segment adds its title, image, enabled flag and width, since a change of one width
    // moves the segments after it as well.
    for (int i = 0; i < control->numberOfSegments(); ++i)
      hash.add(control->titleForSegment(i)).add(control->imageForSegment(i)).add(control->isEnabledForSegment(i))
          .add(control->widthForSegment(i));
  } else if (auto* field = dynamic_cast<const ui::TextField*>(&view)) {
    hash.add(field->text()).add(field->placeholder()).add(field->isFirstResponder()).add(int(field->borderStyle()));
    hash.add(std::uint64_t(field->selection().range().location)).add(std::uint64_t(field->selection().range().length));
    // Ties the field to the blinking caret: when `CaretBlink::update` flips the look, this value
    // flips the hash. It is added for a field without focus too.
    hash.add(CaretBlink::shows());
    hash.add(int(field->clearButtonMode())).add(field->isSecureTextEntry()).add(field->textColor()).add(field->background());
    hash.add(field->font().pointSize()).add(field->font().fontName()).add(int(field->textAlignment()));
  } else if (auto* progress = dynamic_cast<const ui::ProgressView*>(&view)) {
    hash.add(progress->progress()).add(progress->style());
  } else if (auto* spinner = dynamic_cast<const ui::ActivityIndicator*>(&view)) {
    hash.add(spinner->style()).add(spinner->isAnimating());
  }
}

}  // namespace platform::display
