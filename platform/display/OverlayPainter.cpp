/*
 * Paints alerts, action sheets, map pins and annotation views with cairo, picking the code by the
 * run-time type of the view. paint and addState test the types in the same order: one draws the
 * contents, the other hashes the values those contents are drawn from, so a value newly used by
 * the first belongs in the second too. paintUnderlay and paintAbove add what lies outside the
 * view's bounds. Nothing is kept between calls: each reads the view, and where needed the visible
 * popovers and ChromeLayout, afresh.
 */
#include "platform/display/OverlayPainter.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/display/ChromeLayout.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Annotation.h"
#include "platform/ui/PinAnnotationView.h"
#include "platform/ui/Popover.h"
#include "platform/ui/PopoverPlacement.h"
#include "platform/ui/ViewController.h"

namespace platform::display {

namespace {

// The panel's margin round its content and the arrow's reach are taken from PopoverPlacement, so
// that drawing and placement share one value.
constexpr double kPopoverFrame = ui::PopoverPlacement::kFrame;
constexpr double kArrow = ui::PopoverPlacement::kArrow;
const Color kPanel = Color(0.06, 0.1, 0.2, 0.95);
// A popover's panel hides what lies below it: its content is drawn on it, and a clear content view shows
// the panel, never the screen beneath.
const Color kPopoverPanel = kPanel.withAlpha(1);


// Matches by address: the view must be the container of a visible popover itself, not something
// inside it. Any other view gives null.
std::shared_ptr<ui::Popover> popoverOf(const ui::View& view) {
  for (auto& popover : ui::Popover::visiblePopovers())
    if (popover->containerView().get() == &view) return popover;
  return nullptr;
}

// Works from back to front, since each step covers the one before. ChromeLayout gives the
// rectangles of the parts, and toOwn turns them into the alert's own coordinates, the ones ownRect
// uses.
void paintAlert(cairo_t* cr, ui::AlertView& alert) {
  Rect b = DrawingKit::ownRect(alert);
  DrawingKit::fillRoundedRect(cr, b, 10, Color(0.05, 0.12, 0.35, 0.9));
  DrawingKit::strokeRoundedRect(cr, b, 10, Color::fromWhite(1, 0.9), 2);
  auto parts = ChromeLayout::alert(alert);
  DrawingKit::text(cr, alert.title(), DrawingKit::toOwn(alert, parts.title), Font::boldSystemFont(18), Color::white(),
                   graphics::TextAlignment::Center);
  DrawingKit::text(cr, alert.message(), DrawingKit::toOwn(alert, parts.message), Font::systemFont(16), Color::white(),
                   graphics::TextAlignment::Center, graphics::LineBreakMode::WordWrap);
  for (std::size_t i = 0; i < parts.inputs.size(); ++i) {
    Rect field = DrawingKit::toOwn(alert, parts.inputs[i]);
    DrawingKit::fillRoundedRect(cr, field, 4, Color::white());
    std::string text = alert.textOfInput(int(i));
    if (alert.isInputSecure(int(i))) {
      // One bullet stands for each UTF-8 character, not each byte: continuation bytes have 10 as
      // their top bits and are skipped. An "é" is the two bytes C3 A9; C3 adds a bullet and A9
      // adds none.
      std::string bullets;
      for (std::size_t k = 0; k < text.size(); ++k)
        if ((static_cast<unsigned char>(text[k]) & 0xC0) != 0x80) bullets += "\u2022";
      text = bullets;
    }
    DrawingKit::text(cr, text, field.insetBy(6, 0), Font::systemFont(15), Color::black());
  }
  for (std::size_t i = 0; i < parts.buttons.size(); ++i) {
    Rect r = DrawingKit::toOwn(alert, parts.buttons[i]);
    // A cancel index that matches no button leaves them all in the lighter colour.
    bool cancel = int(i) == alert.cancelButtonIndex();
    Color base = cancel ? Color(0.25, 0.3, 0.45) : Color(0.45, 0.52, 0.68);
    DrawingKit::fillGradient(cr, r, 6, DrawingKit::lighter(base, 0.3), base);
    DrawingKit::strokeRoundedRect(cr, r, 6, Color::fromWhite(0, 0.6));
    DrawingKit::text(cr, alert.buttonTitleAtIndex(int(i)), r.insetBy(6, 0), Font::boldSystemFont(17), Color::white(),
                     graphics::TextAlignment::Center);
  }
}

void paintSheet(cairo_t* cr, ui::ActionSheet& sheet) {
  Rect b = DrawingKit::ownRect(sheet);
  DrawingKit::fillRoundedRect(cr, b, 8, kPanel);
  auto parts = ChromeLayout::actionSheet(sheet);
  DrawingKit::text(cr, sheet.title(), DrawingKit::toOwn(sheet, parts.title).insetBy(10, 0), Font::systemFont(13),
                   Color::fromWhite(0.8), graphics::TextAlignment::Center, graphics::LineBreakMode::WordWrap);
  for (std::size_t i = 0; i < parts.buttons.size(); ++i) {
    Rect r = DrawingKit::toOwn(sheet, parts.buttons[i]);
    bool destructive = int(i) == sheet.destructiveButtonIndex();
    bool cancel = int(i) == sheet.cancelButtonIndex();
    // Destructive is tested first here and for the bottom colour, so a button that is both
    // destructive and cancel comes out red.
    Color top = destructive ? Color(0.95, 0.35, 0.35) : cancel ? Color::fromWhite(0.5) : Color::white();
    Color bottom = destructive ? Color(0.75, 0.05, 0.05) : cancel ? Color::fromWhite(0.3) : Color::fromWhite(0.85);
    DrawingKit::fillGradient(cr, r, 6, top, bottom);
    // White text goes on the red and grey buttons, black on the nearly white ones.
    DrawingKit::text(cr, sheet.buttonTitleAtIndex(int(i)), r.insetBy(6, 0), Font::boldSystemFont(18),
                     destructive || cancel ? Color::white() : Color::black(), graphics::TextAlignment::Center);
  }
}

// Any colour value other than green or purple gives a red head. In a box 32 wide and 39 high at
// the origin, the head's centre is (10, 10) with radius 8 and the needle ends at (8, 37).
void pinHead(cairo_t* cr, const Rect& b, int color) {
  Color head = color == ui::PinAnnotationView::Green ? Color(0.1, 0.7, 0.2)
               : color == ui::PinAnnotationView::Purple ? Color(0.55, 0.25, 0.8)
                                                      : Color(0.9, 0.1, 0.1);
  // The needle from the head down to the point the pin marks (bottom left of the view, as the platform's).
  Point tip{b.minX() + 8, b.maxY() - 2};
  Point headCentre{b.minX() + 10, b.minY() + 10};
  // The needle comes first so that the head hides its upper end; then the shadow, shifted by 1,
  // the head over it, and the highlight last.
  DrawingKit::line(cr, headCentre, tip, Color::fromWhite(0.55), 2);
  DrawingKit::fillCircle(cr, {headCentre.x + 1, headCentre.y + 1}, 8, Color::fromWhite(0, 0.3));
  DrawingKit::fillCircle(cr, headCentre, 8, head);
  DrawingKit::fillCircle(cr, {headCentre.x - 2.5, headCentre.y - 2.5}, 2.5, Color::fromWhite(1, 0.7));
}

}  // namespace

// False means that nothing was drawn, because the view is none of the types handled here.
bool OverlayPainter::paint(cairo_t* cr, ui::View& view) {
  if (auto* alert = dynamic_cast<ui::AlertView*>(&view)) {
    paintAlert(cr, *alert);
    return true;
  }
  if (auto* sheet = dynamic_cast<ui::ActionSheet*>(&view)) {
    paintSheet(cr, *sheet);
    return true;
  }
  // The pin is tested before the plain annotation view: a view that is both must get the drawn
  // pin, not its image.
  if (auto* pin = dynamic_cast<ui::PinAnnotationView*>(&view)) {
    pinHead(cr, DrawingKit::ownRect(view), pin->pinColor());
    return true;
  }
  if (auto* annotation = dynamic_cast<ui::AnnotationView*>(&view)) {
    DrawingKit::image(cr, annotation->image(), DrawingKit::ownRect(view));
    return true;
  }
  return false;
}

// What paintUnderlay and paintAbove use, such as an arrow's direction or a callout's title, is not
// hashed here. A view of any other type adds nothing.
void OverlayPainter::addState(StateHash& hash, const ui::View& view) {
  if (auto* alert = dynamic_cast<const ui::AlertView*>(&view)) {
    hash.add(alert->title()).add(alert->message()).add(alert->cancelButtonIndex());
    for (auto& title : alert->buttonTitles()) hash.add(title);
    // The secure flag is hashed beside the text because the same text is drawn either as it is or
    // as bullets.
    for (int i = 0; i < alert->numberOfTextInputs(); ++i) hash.add(alert->textOfInput(i)).add(alert->isInputSecure(i));
  } else if (auto* sheet = dynamic_cast<const ui::ActionSheet*>(&view)) {
    hash.add(sheet->title()).add(sheet->cancelButtonIndex()).add(sheet->destructiveButtonIndex());
    for (auto& title : sheet->buttonTitles()) hash.add(title);
  } else if (auto* pin = dynamic_cast<const ui::PinAnnotationView*>(&view)) {
    hash.add(pin->pinColor());
  } else if (auto* annotation = dynamic_cast<const ui::AnnotationView*>(&view)) {
    hash.add(annotation->image());
  }
}

void OverlayPainter::paintUnderlay(cairo_t* cr, ui::View& view) {
  // Popovers, and action sheets shown from a control, float in a framed panel with an arrow.
  int direction = 0;
  Rect target;
  // A popover's container is looked for first, so its popover decides the arrow and anchor. An
  // action sheet counts only with a nonzero arrow direction; every other view leaves without any
  // drawing.
  if (auto popover = popoverOf(view)) {
    direction = popover->popoverArrowDirection();
    target = popover->anchorInWindow();
  } else if (auto* sheet = dynamic_cast<ui::ActionSheet*>(&view); sheet && sheet->arrowDirection()) {
    direction = sheet->arrowDirection();
    target = sheet->anchorInWindow();
  } else {
    return;
  }
  Rect b = DrawingKit::ownRect(view);
  // A negative inset grows the rectangle, so the panel stands out past the content by
  // kPopoverFrame on each side.
  Rect panel = b.insetBy(-kPopoverFrame, -kPopoverFrame);
  // The shadow is the panel grown by 2 and moved down by 3. Painted before the panel, it shows 2
  // at the sides and 5 below, and nothing above, where its edge lies 1 inside the panel.
  DrawingKit::fillRoundedRect(cr, panel.offsetBy(0, 3).insetBy(-2, -2), 12, Color::fromWhite(0, 0.25));
  DrawingKit::fillRoundedRect(cr, panel, 10, kPopoverPanel);
  // The arrow points from the panel's side towards the anchor.
  Rect anchor = target.offsetBy(-view.frame().minX(), -view.frame().minY());
  cairo_new_path(cr);
  // Each case lays a triangle whose base is twice kArrow long and whose tip stands kArrow outside
  // the panel. The base starts 1 inside the panel so that no gap shows at the join. A direction
  // without a case leaves the path empty, and the fill below draws nothing.
  switch (direction) {
    case ui::Popover::ArrowUp: {
      // The tip follows the anchor's middle but stays 20 from the panel's ends, clear of the
      // rounded corners' start. On a panel from -10 to 210, an anchor centred at 205 puts the tip
      // at 190. The clamp needs a panel at least 40 wide.
      double x = std::clamp(anchor.midX(), panel.minX() + 20, panel.maxX() - 20);
      cairo_move_to(cr, x - kArrow, panel.minY() + 1);
      cairo_line_to(cr, x, panel.minY() - kArrow);
      cairo_line_to(cr, x + kArrow, panel.minY() + 1);
      break;
    }
    case ui::Popover::ArrowDown: {
      double x = std::clamp(anchor.midX(), panel.minX() + 20, panel.maxX() - 20);
      cairo_move_to(cr, x - kArrow, panel.maxY() - 1);
      cairo_line_to(cr, x, panel.maxY() + kArrow);
      cairo_line_to(cr, x + kArrow, panel.maxY() - 1);
      break;
    }
    case ui::Popover::ArrowLeft: {
      // The same limit along the height, for arrows on the left and right sides.
      double y = std::clamp(anchor.midY(), panel.minY() + 20, panel.maxY() - 20);
      cairo_move_to(cr, panel.minX() + 1, y - kArrow);
      cairo_line_to(cr, panel.minX() - kArrow, y);
      cairo_line_to(cr, panel.minX() + 1, y + kArrow);
      break;
    }
    case ui::Popover::ArrowRight: {
      double y = std::clamp(anchor.midY(), panel.minY() + 20, panel.maxY() - 20);
      cairo_move_to(cr, panel.maxX() - 1, y - kArrow);
      cairo_line_to(cr, panel.maxX() + kArrow, y);
      cairo_line_to(cr, panel.maxX() - 1, y + kArrow);
      break;
    }
    default: break;
  }
  cairo_close_path(cr);
  DrawingKit::setColor(cr, kPopoverPanel);
  cairo_fill(cr);
}

void OverlayPainter::paintAbove(cairo_t* cr, ui::View& view) {
  auto* annotationView = dynamic_cast<ui::AnnotationView*>(&view);
  // A callout needs a selected view that may show one, and below also an annotation to take the
  // texts from.
  if (!annotationView || !annotationView->isSelected() || !annotationView->canShowCallout()) return;
  auto annotation = annotationView->annotation();
  if (!annotation) return;
  std::string title = annotation->title(), subtitle = annotation->subtitle();
  Font titleFont = Font::boldSystemFont(17), subtitleFont = Font::systemFont(12);
  // Each accessory view present reserves 36 of the width. Only the room is made here; the
  // accessory itself is not drawn.
  double accessories = (annotationView->leftCalloutAccessoryView() ? 36 : 0) +
                       (annotationView->rightCalloutAccessoryView() ? 36 : 0);
  // The wider of the two texts decides. A text 100 wide with one accessory gives 100 + 24 + 36 =
  // 160; one 400 wide is held at 300, which leaves 240 for the text.
  double width = std::clamp(std::max(DrawingKit::textWidth(title, titleFont), DrawingKit::textWidth(subtitle, subtitleFont)) +
                                24 + accessories, 80.0, 300.0);
  double height = subtitle.empty() ? 44 : 56;
  Rect b = DrawingKit::ownRect(view);
  // Centred over the view, with its bottom edge 12 above the view's top. The pointer drawn below
  // reaches 11 down from that edge, so its tip ends 1 above the view.
  Rect bubble(b.midX() - width / 2, b.minY() - height - 12, width, height);
  DrawingKit::fillRoundedRect(cr, bubble.offsetBy(0, 2), 8, Color::fromWhite(0, 0.3));
  DrawingKit::fillGradient(cr, bubble, 8, Color::fromWhite(0.3, 0.95), Color::fromWhite(0.05, 0.95));
  cairo_new_path(cr);
  // The pointer begins half a unit inside the bubble and takes the colour at the bottom of the
  // bubble's gradient, so that the two join without a seam.
  cairo_move_to(cr, b.midX() - 10, bubble.maxY() - 0.5);
  cairo_line_to(cr, b.midX(), bubble.maxY() + 11);
  cairo_line_to(cr, b.midX() + 10, bubble.maxY() - 0.5);
  cairo_close_path(cr);
  DrawingKit::setColor(cr, Color::fromWhite(0.05, 0.95));
  cairo_fill(cr);
  // Only a left accessory moves the text's start; a right one just shortens it. The 24 taken from
  // the width is the margin of 12 at either end.
  double left = bubble.minX() + 12 + (annotationView->leftCalloutAccessoryView() ? 36 : 0);
  double textWidth = bubble.width() - 24 - accessories;
  // A title alone gets the whole height of 44. With a subtitle the height is 56, the title taking
  // 6 to 30 and the subtitle 30 to 50.
  if (subtitle.empty()) {
    DrawingKit::text(cr, title, Rect(left, bubble.minY(), textWidth, height), titleFont, Color::white());
  } else {
    DrawingKit::text(cr, title, Rect(left, bubble.minY() + 6, textWidth, 24), titleFont, Color::white());
    DrawingKit::text(cr, subtitle, Rect(left, bubble.minY() + 30, textWidth, 20), subtitleFont, Color::white());
  }
}

// An alert is known by its type; for sheets the answer comes from ViewController.
bool OverlayPainter::dimsBelow(const ui::View& view) {
  return dynamic_cast<const ui::AlertView*>(&view) || ui::ViewController::isSheetView(view);
}

}  // namespace platform::display
