/*
 * Computes the rectangles of the parts inside bars, alerts, sheets and segmented controls, and
 * turns a tap into the action of the part under it. Each layout function reads the view's current
 * state and keeps nothing, so `tap` lays the view out again and tests the point against the same
 * rectangles a painter gets. Rectangles are in the view's own bounds coordinates, and those kept
 * in vectors are in index order, because `tap` passes the position on as the item, button, segment
 * or scope index.
 */
#include "platform/display/ChromeLayout.h"

#include <algorithm>

#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarItem.h"

namespace platform::display {

namespace {

const Font kTitleFont = Font::boldSystemFont(20);

// Parts that are not shown keep an empty rectangle, and this test makes them impossible to hit.
bool hit(const Rect& rect, Point point) { return !rect.isEmpty() && rect.contains(point); }

}  // namespace

const Font& ChromeLayout::barItemFont() {
  static const Font font = Font::boldSystemFont(12);
  return font;
}

// Works inwards from both ends: `left` and `right` start 5 points inside the bar and move past
// each button plus a 5 point gap, so the title must be placed last. A left item takes the place of
// the back button.
ChromeLayout::NavigationBarParts ChromeLayout::navigationBar(const ui::NavigationBar& bar) {
  NavigationBarParts parts;
  Rect b = bar.bounds();
  double y = b.minY() + (b.height() - kBarItemHeight) / 2;
  double left = b.minX() + 5, right = b.maxX() - 5;
  auto top = bar.topItem();
  if (!top) return parts;
  if (auto item = top->leftBarButtonItem()) {
    parts.left = bar.rectForBarButtonItem(*item);
    left += parts.left.width() + 5;
  } else if (bar.backItem() && !top->hidesBackButton()) {
    double w = std::min(120.0, DrawingKit::textWidth(bar.backButtonTitle(), ChromeLayout::barItemFont()) + 24);
    // The button is as wide as its title plus 24 points, held between 50 and 120: a 20 point title
    // gives 50, a 150 point one 120.
    parts.back = Rect(left, y, std::max(50.0, w), kBarItemHeight);
    left += parts.back.width() + 5;
  }
  if (auto item = top->rightBarButtonItem()) {
    parts.right = bar.rectForBarButtonItem(*item);
    right -= parts.right.width() + 5;
  }
  // The title sits in the middle of the bar when it fits there, else in the middle of what is left.
  double titleWidth = top->titleView() ? top->titleView()->frame().width() : DrawingKit::textWidth(top->title(), kTitleFont);
  double room = std::max(0.0, right - left);
  titleWidth = std::min(titleWidth, room);
  double x = b.midX() - titleWidth / 2;
  // Moves a centred title only as far as needed to clear the buttons. In a 320 point bar with
  // `left` 90 and `right` 315, a 200 point title would start at 60 and is moved to 90. The inner
  // max keeps the upper limit from falling below the lower one, which std::clamp does not allow.
  x = std::clamp(x, left, std::max(left, right - titleWidth));
  parts.title = Rect(x, b.minY(), titleWidth, b.height());
  return parts;
}

std::vector<Rect> ChromeLayout::tabBarItems(const ui::TabBar& bar) {
  std::vector<Rect> rects;
  std::size_t n = bar.items().size();
  if (n == 0) return rects;
  Rect b = bar.bounds();
  double total = double(n) * kTabItemWidth + double(n - 1) * kTabItemGap;
  double width = kTabItemWidth, gap = kTabItemGap;
  // Items keep their fixed size and are centred as a group while they fit; otherwise they share
  // the bar equally without gaps. In 320 points, three items take 296 and start at 12, while five
  // would need 516 and get 64 each.
  if (total > b.width()) {
    width = b.width() / double(n);
    gap = 0;
    total = b.width();
  }
  double x = b.minX() + (b.width() - total) / 2;
  for (std::size_t i = 0; i < n; ++i) {
    rects.emplace_back(x, b.minY() + 1, width, b.height() - 2);
    x += width + gap;
  }
  return rects;
}

// Stacks title, message and inputs from the top, with `y` moving down only for parts that exist,
// while the buttons are placed up from the bottom edge.
ChromeLayout::AlertParts ChromeLayout::alert(const ui::AlertView& alert) {
  AlertParts parts;
  Rect b = alert.bounds();
  double inner = b.width() - 24;
  double y = b.minY() + 12;
  if (!alert.title().empty()) {
    parts.title = Rect(b.minX() + 12, y, inner, 24);
    y += 26;
  }
  if (!alert.message().empty()) {
    Font font = Font::systemFont(16);
    // Estimates the wrapped height from the text's width on one line, plus one spare line: 520
    // points of text in a 260 point column at a line height of 20 gives 2 * 20 + 20 = 60. The
    // estimate stays between 20 and 80.
    double h = std::max(20.0, std::min(80.0, DrawingKit::textWidth(alert.message(), font) / inner * font.lineHeight() + font.lineHeight()));
    h = std::max(h, alert.messageHeight());  // a message of many lines gets them all (the box grew for them)
    parts.message = Rect(b.minX() + 12, y, inner, h);
    y += h + 4;
  }
  for (int i = 0; i < alert.numberOfTextInputs(); ++i) {
    parts.inputs.emplace_back(b.minX() + 12, y, inner, 28);
    y += 32;
  }
  int n = alert.numberOfButtons();
  if (n == 0) return parts;
  if (n == 2) {
    double w = (inner - 8) / 2;
    double top = b.maxY() - 12 - kAlertButtonHeight;
    parts.buttons.emplace_back(b.minX() + 12, top, w, kAlertButtonHeight);
    parts.buttons.emplace_back(b.minX() + 12 + w + 8, top, w, kAlertButtonHeight);
  } else {
    // Stacked under the text, as high as the box leaves room for.
    double room = b.maxY() - 12 - (y + 4);
    double height = std::clamp((room - 6 * double(n - 1)) / double(n), 24.0, kAlertButtonHeight);
    // Counts back from the bottom margin; the final 6 takes off the gap that the last button does
    // not need. Three buttons of 43 take 3 * 49 - 6 = 141 points. A single button comes through
    // here too and lands on the row a pair would use.
    double top = b.maxY() - 12 - double(n) * (height + 6) + 6;
    for (int i = 0; i < n; ++i) {
      parts.buttons.emplace_back(b.minX() + 12, top, inner, height);
      top += height + 6;
    }
  }
  return parts;
}

ChromeLayout::SheetParts ChromeLayout::actionSheet(const ui::ActionSheet& sheet) {
  SheetParts parts;
  Rect b = sheet.bounds();
  double y = b.minY();
  if (!sheet.title().empty()) {
    parts.title = Rect(b.minX(), y, b.width(), ui::ActionSheet::kButtonHeight);
    y += ui::ActionSheet::kButtonHeight;
  }
  for (int i = 0; i < sheet.numberOfButtons(); ++i) {
    // Each button is inset by 3 points above and below within its row, so a tap on the gap between
    // two buttons hits neither.
    parts.buttons.emplace_back(b.minX() + 8, y + 3, b.width() - 16, ui::ActionSheet::kButtonHeight - 6);
    y += ui::ActionSheet::kButtonHeight;
  }
  return parts;
}

std::vector<Rect> ChromeLayout::segments(const ui::SegmentedControl& control) {
  std::vector<Rect> rects;
  int n = control.numberOfSegments();
  if (n == 0) return rects;
  Rect b = control.bounds();
  double fixed = 0;
  int flexible = 0;
  for (int i = 0; i < n; ++i) {
    if (control.widthForSegment(i) > 0) fixed += control.widthForSegment(i); else ++flexible;
  }
  // Segments without a width of their own split what the fixed ones leave: in 300 points with one
  // segment fixed at 60, two others get 120 each. If the fixed widths use up the control, the
  // share is 0 and those segments cannot be tapped.
  double share = flexible > 0 ? std::max(0.0, b.width() - fixed) / flexible : 0;
  double x = b.minX();
  for (int i = 0; i < n; ++i) {
    double w = control.widthForSegment(i) > 0 ? control.widthForSegment(i) : share;
    rects.emplace_back(x, b.minY(), w, b.height());
    x += w;
  }
  return rects;
}

ChromeLayout::SearchBarParts ChromeLayout::searchBar(const ui::SearchBar& bar) {
  SearchBarParts parts;
  Rect b = bar.bounds();
  // The scope strip is cut off the bottom first, so that the field and the cancel button centre in
  // the part above it.
  double barHeight = bar.showsScopeBar() && !bar.scopeButtonTitles().empty() ? b.height() - kSearchScopeHeight : b.height();
  double right = b.maxX() - 8;
  if (bar.showsCancelButton()) {
    double w = DrawingKit::textWidth("Cancel", ChromeLayout::barItemFont()) + 20;
    parts.cancel = Rect(right - w, b.minY() + (barHeight - kBarItemHeight) / 2, w, kBarItemHeight);
    right -= w + 6;
  }
  parts.field = Rect(b.minX() + 8, b.minY() + (barHeight - 30) / 2, std::max(0.0, right - b.minX() - 8), 30);
  if (!bar.text().empty() && parts.field.width() > 60)
    parts.clear = Rect(parts.field.maxX() - 32, parts.field.minY(), 32, parts.field.height());
  // The heights differ only when there are scope titles to show, so `n` is at least 1 in the
  // division. Two scopes in a 320 point bar are capped at 120 each and start at 40.
  if (barHeight < b.height()) {
    std::size_t n = bar.scopeButtonTitles().size();
    double w = std::min(120.0, (b.width() - 16) / double(n));
    double x = b.midX() - w * double(n) / 2;
    for (std::size_t i = 0; i < n; ++i) parts.scopes.emplace_back(x + w * double(i), b.minY() + barHeight + 7, w, 30);
  }
  return parts;
}

bool ChromeLayout::tapBackButton(ui::NavigationBar& bar) {
  if (navigationBar(bar).back.isEmpty()) return false;
  // The back item's own button when it has an action, else the bar pops (as its controller asks).
  if (auto back = bar.backItem(); back && back->backBarButtonItem() && back->backBarButtonItem()->hasAction())
    return back->backBarButtonItem()->tap() || true;
  // Climbs the responder chain to the controller that owns this very bar; comparing addresses
  // passes over a navigation controller that merely encloses it. Popping through the controller
  // takes its view controller off as well, and the bar is popped directly only when no owner is
  // found.
  for (ui::Responder* r = bar.nextResponder(); r; r = r->nextResponder()) {
    auto* navigation = dynamic_cast<ui::NavigationController*>(r);
    if (navigation && navigation->navigationBar().get() == &bar) {
      navigation->popViewControllerAnimated(true);
      return true;
    }
  }
  bar.popNavigationItem(true);
  return true;
}

// Tries each kind of view in turn and lays it out afresh. The `|| true` after a call means that a
// hit on a part counts as handled whatever the action itself returns.
bool ChromeLayout::tap(ui::View& view, Point point) {
  if (auto* bar = dynamic_cast<ui::NavigationBar*>(&view)) {
    NavigationBarParts parts = navigationBar(*bar);
    auto top = bar->topItem();
    if (!top) return false;
    if (hit(parts.left, point) && top->leftBarButtonItem()) return top->leftBarButtonItem()->tap() || true;
    if (hit(parts.right, point) && top->rightBarButtonItem()) return top->rightBarButtonItem()->tap() || true;
    if (hit(parts.back, point)) return tapBackButton(*bar) || true;
    return false;
  }
  if (auto* tabs = dynamic_cast<ui::TabBar*>(&view)) {
    auto rects = tabBarItems(*tabs);
    for (std::size_t i = 0; i < rects.size(); ++i)
      if (hit(rects[i], point)) return tabs->tapItem(int(i)) || true;
    return false;
  }
  if (auto* alert = dynamic_cast<ui::AlertView*>(&view)) {
    auto parts = ChromeLayout::alert(*alert);
    for (std::size_t i = 0; i < parts.buttons.size(); ++i)
      if (hit(parts.buttons[i], point)) return alert->tapButton(int(i)) || true;
    return false;
  }
  if (auto* sheet = dynamic_cast<ui::ActionSheet*>(&view)) {
    auto parts = actionSheet(*sheet);
    for (std::size_t i = 0; i < parts.buttons.size(); ++i)
      if (hit(parts.buttons[i], point)) return sheet->tapButton(int(i)) || true;
    return false;
  }
  if (auto* control = dynamic_cast<ui::SegmentedControl*>(&view)) {
    auto rects = segments(*control);
    for (std::size_t i = 0; i < rects.size(); ++i)
      if (hit(rects[i], point)) return control->tapSegment(int(i)) || true;
    return false;
  }
  if (auto* bar = dynamic_cast<ui::SearchBar*>(&view)) {
    auto parts = searchBar(*bar);
    if (hit(parts.cancel, point)) return bar->tapCancelButton() || true;
    // As the platform's field does: the text goes and the field takes the keyboard for a new word.
    if (hit(parts.clear, point)) {
      bar->clearText();
      bar->becomeFirstResponder();
      return true;
    }
    for (std::size_t i = 0; i < parts.scopes.size(); ++i)
      if (hit(parts.scopes[i], point)) return bar->tapScopeButton(int(i)) || true;
    if (hit(parts.field, point)) return bar->becomeFirstResponder() || true;
    return false;
  }
  return false;
}

}  // namespace platform::display
