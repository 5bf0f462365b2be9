#include "LookChecks.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

#include "platform/display/ChromeLayout.h"
#include "platform/display/DrawingKit.h"
#include "platform/display/OverlayPainter.h"
#include "platform/display/ViewRenderer.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/MapView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Popover.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"
#include "support/controls/ClassName.h"

namespace veltrin::gallery {

using platform::display::ChromeLayout;
using platform::graphics::Color;
using platform::graphics::Image;
using platform::graphics::Rect;
namespace ui = platform::ui;
using veltrin::testing::classNameOf;

namespace {

constexpr double kTolerance = 2;  // points a view may stray before it counts

Rect intersection(const Rect& a, const Rect& b) {
  double x0 = std::max(a.minX(), b.minX()), y0 = std::max(a.minY(), b.minY());
  double x1 = std::min(a.maxX(), b.maxX()), y1 = std::min(a.maxY(), b.maxY());
  if (x1 <= x0 || y1 <= y0) return Rect();
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

double area(const Rect& r) { return r.isEmpty() ? 0 : r.width() * r.height(); }

bool within(const Rect& inner, const Rect& outer) {
  return inner.minX() >= outer.minX() - kTolerance && inner.minY() >= outer.minY() - kTolerance &&
         inner.maxX() <= outer.maxX() + kTolerance && inner.maxY() <= outer.maxY() + kTolerance;
}

std::string describe(const Rect& r) {
  std::ostringstream out;
  out << "(" << r.minX() << "," << r.minY() << " " << r.width() << "x" << r.height() << ")";
  return out.str();
}

double effectiveAlpha(const ui::View& view) {
  double alpha = 1;
  for (const ui::View* v = &view; v; v = v->superview()) alpha *= v->alpha();
  return alpha;
}

bool shows(const ui::View& view) {
  for (const ui::View* v = &view; v; v = v->superview())
    if (v->isHidden() || v->alpha() < 0.05) return false;
  return true;
}

// A rectangle of `view` in screen points.
Rect onScreen(const ui::View& view, const Rect& local) {
  Rect r = view.convertRectToView(local, nullptr);
  if (const ui::Window* window = view.window()) r.origin = {r.minX() + window->frame().minX(), r.minY() + window->frame().minY()};
  return r;
}

bool insideScrollView(const ui::View& view) {
  for (const ui::View* v = view.superview(); v; v = v->superview())
    if (dynamic_cast<const ui::ScrollView*>(v)) return true;
  return false;
}

// What of `local` (a rectangle of `view`) the scroll views and clipping views above the view let through,
// in screen points.
Rect clippedPart(const ui::View& view, const Rect& local) {
  Rect r = onScreen(view, local);
  for (const ui::View* v = view.superview(); v && !r.isEmpty(); v = v->superview())
    if (v->clipsToBounds() || dynamic_cast<const ui::ScrollView*>(v)) r = intersection(r, onScreen(*v, v->bounds()));
  return r;
}

// What of `local` is not scrolled out of sight: cut by the scroll views above the view along the
// directions they scroll (what scrolling brings back), not by anything else.
Rect unscrolledPart(const ui::View& view, const Rect& local) {
  Rect r = onScreen(view, local);
  for (const ui::View* v = view.superview(); v && !r.isEmpty(); v = v->superview()) {
    auto* scroll = dynamic_cast<const ui::ScrollView*>(v);
    if (!scroll) continue;
    Rect shown = onScreen(*v, v->bounds());
    double x0 = r.minX(), x1 = r.maxX(), y0 = r.minY(), y1 = r.maxY();
    if (scroll->contentSize().width > v->bounds().width() + 0.5) {
      x0 = std::max(x0, shown.minX());
      x1 = std::min(x1, shown.maxX());
    }
    if (scroll->contentSize().height > v->bounds().height() + 0.5) {
      y0 = std::max(y0, shown.minY());
      y1 = std::min(y1, shown.maxY());
    }
    r = x1 > x0 && y1 > y0 ? Rect(x0, y0, x1 - x0, y1 - y0) : Rect();
  }
  return r;
}

// What of the view shows on the screen: its rectangle cut by the scroll views and clipping views above it.
Rect visiblePart(const ui::View& view, const Rect& screenBounds) {
  return intersection(clippedPart(view, view.bounds()), screenBounds);
}

// Where a label's text is drawn in it: as wide as the text (placed by the alignment), as high as the label.
Rect textRectOf(const ui::Label& label) {
  Rect b = label.bounds();
  double width = std::min(b.width(), label.textRectForBounds(b, label.numberOfLines()).width());
  double x = b.minX();
  if (label.textAlignment() == platform::graphics::TextAlignment::Center) x += (b.width() - width) / 2;
  if (label.textAlignment() == platform::graphics::TextAlignment::Right) x += b.width() - width;
  return Rect(x, b.minY(), width, b.height());
}

// What a view draws of itself, in its own coordinates: a label on a clear background only its text, an
// image view on a clear background only its image; everything else its bounds.
Rect drawnRect(const ui::View& view) {
  if (view.backgroundColor().alpha() > 0.01) return view.bounds();
  if (auto* label = dynamic_cast<const ui::Label*>(&view)) return label->text().empty() ? Rect() : textRectOf(*label);
  if (auto* image = dynamic_cast<const ui::ImageView*>(&view); image && image->image().isNull()) return Rect();
  return view.bounds();
}

// The view's ancestor that sits straight on its window (the main screen, a presented screen, a popover,
// an alert), and the window-level views above it.
const ui::View* branchOf(const ui::View& view) {
  const ui::View* v = &view;
  while (v->superview() && !dynamic_cast<const ui::Window*>(v->superview())) v = v->superview();
  return v;
}

bool coveredByLaterBranch(const ui::View& view, const Rect& rect) {
  const ui::View* branch = branchOf(view);
  const ui::View* window = branch->superview();
  if (!window) return false;
  bool after = false;
  for (const auto& sibling : window->subviews()) {
    if (sibling.get() == branch) {
      after = true;
      continue;
    }
    if (after && shows(*sibling) && area(intersection(onScreen(*sibling, sibling->bounds()), rect)) > 0) return true;
  }
  return false;
}

// `from` less `cut`: up to four rectangles.
void subtract(const Rect& from, const Rect& cut, std::vector<Rect>& into) {
  Rect common = intersection(from, cut);
  if (common.isEmpty()) {
    into.push_back(from);
    return;
  }
  const Rect pieces[] = {
      Rect(from.minX(), from.minY(), from.width(), common.minY() - from.minY()),
      Rect(from.minX(), common.maxY(), from.width(), from.maxY() - common.maxY()),
      Rect(from.minX(), common.minY(), common.minX() - from.minX(), common.height()),
      Rect(common.maxX(), common.minY(), from.maxX() - common.maxX(), common.height()),
  };
  for (const Rect& piece : pieces)
    if (piece.width() > 0.5 && piece.height() > 0.5) into.push_back(piece);
}

// Whether a view fills its frame with no see-through: an opaque background, or a bar the display paints.
bool opaque(const ui::View& view) {
  if (view.alpha() < 0.99) return false;
  constexpr int kSeeThrough = ui::Toolbar::BlackTranslucent;
  if (auto* bar = dynamic_cast<const ui::Toolbar*>(&view))
    return !bar->isTranslucent() && bar->barStyle() != kSeeThrough;
  if (auto* bar = dynamic_cast<const ui::NavigationBar*>(&view))
    return !bar->isTranslucent() && bar->barStyle() != kSeeThrough;
  if (dynamic_cast<const ui::TabBar*>(&view)) return true;
  Color fill = view.backgroundColor();
  return !fill.isPattern() && fill.alpha() >= 0.99;
}

// Whether views drawn after `view` (later siblings of it or of its ancestors) hide all of `rect` (screen
// points) under their opaque backgrounds.
bool hiddenUnderOpaqueView(const ui::View& view, const Rect& rect) {
  std::vector<Rect> left{rect};
  for (const ui::View* v = &view; v->superview() && !left.empty(); v = v->superview()) {
    const auto& siblings = v->superview()->subviews();
    auto self = std::find_if(siblings.begin(), siblings.end(), [v](const auto& s) { return s.get() == v; });
    if (self == siblings.end()) continue;
    for (auto it = std::next(self); it != siblings.end() && !left.empty(); ++it) {
      const ui::View& later = **it;
      if (!opaque(later) || !shows(later)) continue;
      Rect cover = clippedPart(later, later.bounds());
      std::vector<Rect> rest;
      for (const Rect& piece : left) subtract(piece, cover, rest);
      left = std::move(rest);
    }
  }
  return left.empty();
}

// How much of the text's colour the display leaves when it darkens what lies below an alert or a sheet
// (40 % black over everything drawn before it).
double dimmingOver(const ui::View& view) {
  const ui::View* branch = branchOf(view);
  const ui::View* window = branch->superview();
  if (!window) return 1;
  double left = 1;
  bool after = false;
  for (const auto& sibling : window->subviews()) {
    if (sibling.get() == branch) after = true;
    else if (after && shows(*sibling) && platform::display::OverlayPainter::dimsBelow(*sibling)) left *= 0.6;
  }
  return left;
}

class Checker {
 public:
  Checker(const std::string& screenName, const Image& screen)
      : screenName_(screenName), screen_(screen), bounds_(0, 0, screen.size().width, screen.size().height) {}

  std::vector<LookFinding> findings;

  void walk(const ui::View& view) {
    if (!shows(view)) return;
    if (!outOfSight(view)) {
      // Cut away whole by a clipping view above it, it still lies where its frame puts it.
      bool drawn = !intersection(clippedPart(view, view.bounds()), bounds_).isEmpty();
      if (drawn) {
        checkText(view);
        checkBars(view);
        checkMap(view);
        checkControlInk(view);
        collectControl(view);
      }
      checkButton(view, drawn);
      checkInsideSuperview(view);
    }
    for (const auto& sub : view.subviews()) walk(*sub);
  }

  void checkOverlays(const ui::Window& window) {
    std::vector<const ui::View*> overlays;
    for (std::size_t i = 1; i < window.subviews().size(); ++i) overlays.push_back(window.subviews()[i].get());
    for (const auto& popover : ui::Popover::visiblePopovers())
      if (popover->containerView()) overlays.push_back(popover->containerView().get());
    for (const auto& sheet : ui::ActionSheet::visibleSheets()) overlays.push_back(sheet.get());
    for (const auto& alert : ui::AlertView::visibleAlerts()) overlays.push_back(alert.get());
    std::sort(overlays.begin(), overlays.end());
    overlays.erase(std::unique(overlays.begin(), overlays.end()), overlays.end());
    for (const ui::View* overlay : overlays) {
      if (overlay->window() != &window || !shows(*overlay)) continue;
      Rect r = onScreen(*overlay, overlay->bounds());
      if (!within(r, bounds_)) add("overlay-off-screen", *overlay, describe(r), {}, shownScreenClass(*overlay));
    }
  }

  void checkOverlaps() {
    for (std::size_t i = 0; i < controls_.size(); ++i) {
      for (std::size_t j = i + 1; j < controls_.size(); ++j) {
        const auto& [a, ra] = controls_[i];
        const auto& [b, rb] = controls_[j];
        if (branchOf(*a) != branchOf(*b) || a->isDescendantOfView(b) || b->isDescendantOfView(a)) continue;
        double shared = area(intersection(ra, rb));
        if (shared <= 16 || shared < 0.1 * std::min(area(ra), area(rb))) continue;
        add("overlap", *b, "over " + LookChecks::pathOf(*a) + " " + describe(intersection(ra, rb)));
      }
    }
    // A button that shows a title or an image hides the text it lies on.
    for (const auto& [control, rc] : controls_) {
      auto* button = dynamic_cast<const ui::Button*>(control);
      if (!button || (button->currentTitle().empty() && button->currentImage().isNull())) continue;
      for (const auto& [label, rl] : labels_) {
        if (branchOf(*label) != branchOf(*control) || label->isDescendantOfView(control)) continue;
        double shared = area(intersection(rc, rl));
        if (shared > 16 && shared >= 0.1 * std::min(area(rc), area(rl)))
          add("overlap", *label, "under " + LookChecks::pathOf(*control) + " " + describe(intersection(rc, rl)));
      }
    }
  }

 private:
  // Whether the view is out of sight as meant: wholly scrolled out (a row below the fold), or what of it
  // lies on the screen wholly under opaque views drawn after it (a pane behind its table). A view wholly
  // off the screen is in sight: it lies where no one can see or reach it.
  bool outOfSight(const ui::View& view) const {
    Rect part = unscrolledPart(view, view.bounds());
    if (part.isEmpty()) return true;
    Rect onTheScreen = intersection(part, bounds_);
    return !onTheScreen.isEmpty() && hiddenUnderOpaqueView(view, onTheScreen);
  }

  void add(const std::string& check, const ui::View& view, const std::string& detail, const std::string& part = {},
           const std::string& screenClass = {}) {
    findings.push_back(LookFinding{screenName_, check, screenClass.empty() ? LookChecks::screenClassOf(view) : screenClass,
                                   LookChecks::pathOf(view) + part, detail});
  }

  // The screen an overlay shows: its own controller, or the first one inside it (a popover's content).
  static std::string shownScreenClass(const ui::View& overlay) {
    std::vector<const ui::View*> pending{&overlay};
    for (std::size_t i = 0; i < pending.size(); ++i) {
      if (auto* controller = pending[i]->viewController()) return LookChecks::screenClassOf(*controller);
      for (const auto& sub : pending[i]->subviews()) pending.push_back(sub.get());
    }
    return LookChecks::screenClassOf(overlay);
  }

  void checkText(const ui::View& view) {
    std::string text;
    Color ink;
    Rect drawn = view.bounds();
    if (auto* label = dynamic_cast<const ui::Label*>(&view)) {
      text = label->text();
      ink = label->currentTextColor();
      drawn = textRectOf(*label);
    } else if (auto* field = dynamic_cast<const ui::TextField*>(&view)) {
      text = field->text();
      ink = field->textColor();
    } else if (auto* textView = dynamic_cast<const ui::TextView*>(&view)) {
      text = textView->text();
      ink = textView->textColor();
    } else {
      return;
    }
    if (text.find_first_not_of(" \t\n") == std::string::npos || ink.isPattern()) return;
    // A disabled control's title is meant to recede: it asks for no contrast.
    for (const ui::View* v = &view; v; v = v->superview())
      if (auto* control = dynamic_cast<const ui::Control*>(v); control && !control->isEnabled()) return;
    Rect part = intersection(clippedPart(view, drawn), bounds_);
    if (part.width() < 3 || part.height() < 3 || coveredByLaterBranch(view, part)) return;
    double alpha = ink.alpha() * effectiveAlpha(view);
    // What lies below an alert or a sheet is darkened, its text with it.
    double dimming = dimmingOver(view);
    ink = Color(ink.redComponent() * dimming, ink.greenComponent() * dimming, ink.blueComponent() * dimming,
                ink.alpha());
    Color behind = LookChecks::dominantColor(screen_, part, ink);
    Color shown(ink.redComponent() * alpha + behind.redComponent() * (1 - alpha),
                ink.greenComponent() * alpha + behind.greenComponent() * (1 - alpha),
                ink.blueComponent() * alpha + behind.blueComponent() * (1 - alpha));
    double ratio = LookChecks::contrastRatio(shown, behind);
    if (ratio < LookChecks::kMinimumContrast) {
      std::ostringstream detail;
      detail.precision(2);
      detail << std::fixed << "ratio " << ratio << " for \"" << text.substr(0, 30) << "\"";
      add("contrast", view, detail.str());
    }
  }

  // A button with nothing of its own to show passes when it lies over or under a picture or a text it
  // stands for (a sibling, or inside one: an avatar view holding its picture).
  static bool laidOverSomething(const ui::Button& button) {
    const ui::View* parent = button.superview();
    if (!parent) return false;
    Rect tapArea = onScreen(button, button.bounds());
    std::vector<const ui::View*> pending;
    for (const auto& sibling : parent->subviews())
      if (sibling.get() != &button) pending.push_back(sibling.get());
    while (!pending.empty()) {
      const ui::View* v = pending.back();
      pending.pop_back();
      if (v->isHidden() || v->alpha() < 0.05 || area(intersection(onScreen(*v, v->bounds()), tapArea)) <= 0) continue;
      auto* image = dynamic_cast<const ui::ImageView*>(v);
      auto* label = dynamic_cast<const ui::Label*>(v);
      if ((image && !image->image().isNull()) || (label && !label->text().empty())) return true;
      for (const auto& sub : v->subviews()) pending.push_back(sub.get());
    }
    return false;
  }

  // The toolbar item a button stands for: the display draws the item's image, glyph or word on it.
  static std::shared_ptr<ui::BarButtonItem> barItemOf(const ui::Button& button) {
    auto* bar = dynamic_cast<const ui::Toolbar*>(button.superview());
    if (!bar) return nullptr;
    for (const auto& item : bar->items())
      if (item && !item->customView() && !item->isSpace() && item->itemView().get() == &button) return item;
    return nullptr;
  }

  // `drawn`: some of it shows on the screen; a button cut away whole is only checked for lying on it.
  void checkButton(const ui::View& view, bool drawn) {
    auto* button = dynamic_cast<const ui::Button*>(&view);
    if (!button || !button->isUserInteractionEnabled()) return;
    Rect r = onScreen(view, view.bounds());
    if (r.isEmpty()) return;
    auto item = barItemOf(*button);
    bool drawsSomething = !button->currentImage().isNull() || !button->currentBackgroundImage().isNull() ||
                          !button->currentTitle().empty() || button->buttonType() != ui::Button::Type::Custom ||
                          (item && (item->isSystemItem() || !item->image().isNull() || !item->title().empty()));
    if (button->isEnabled()) {
      if (drawn && !drawsSomething && !laidOverSomething(*button)) add("blank-control", view, describe(r));
      if (!insideScrollView(view) && !within(r, bounds_)) {
        add("control-off-screen", view, describe(r));
        offScreen_.insert(&view);
      }
      return;
    }
    bool dimmed = effectiveAlpha(view) < 0.95 || button->hasImageForState(ui::Control::Disabled) ||
                  (button->adjustsImageWhenDisabled() &&
                   (!button->currentImage().isNull() || !button->currentBackgroundImage().isNull())) ||
                  !(button->titleColorForState(ui::Control::Disabled) == button->titleColorForState(ui::Control::Normal));
    if (drawn && drawsSomething && !dimmed) add("disabled-not-dimmed", view, describe(r));
  }

  void checkBars(const ui::View& view) {
    if (auto* bar = dynamic_cast<const ui::NavigationBar*>(&view)) {
      auto top = bar->topItem();
      if (!top) return;
      auto parts = ChromeLayout::navigationBar(*bar);
      checkBarItem(view, top->leftBarButtonItem().get(), parts.left, "/left item");
      checkBarItem(view, top->rightBarButtonItem().get(), parts.right, "/right item");
    } else if (auto* tabs = dynamic_cast<const ui::TabBar*>(&view)) {
      auto rects = ChromeLayout::tabBarItems(*tabs);
      for (std::size_t i = 0; i < tabs->items().size() && i < rects.size(); ++i) {
        auto& item = tabs->items()[i];
        if (!item || !item->isEnabled()) continue;
        Rect r = onScreen(view, rects[i]);
        std::string part = "/tab " + std::to_string(i);
        if (item->title().empty() && item->image().isNull() && !item->isSystemItem()) add("blank-control", view, describe(r), part);
        if (!within(r, bounds_)) add("control-off-screen", view, describe(r), part);
      }
    }
  }

  void checkBarItem(const ui::View& bar, const ui::BarButtonItem* item, const Rect& local, const std::string& part) {
    if (!item || local.isEmpty() || !item->isEnabled()) return;
    Rect r = onScreen(bar, local);
    if (item->title().empty() && item->image().isNull() && !item->isSystemItem() && !item->customView())
      add("blank-control", bar, describe(r), part);
    if (!within(r, bounds_)) add("control-off-screen", bar, describe(r), part);
  }

  // A map shows land, water and tile edges; one colour all over (black, or the ground with no tile on
  // it) means its tiles never came. Its pins are left out.
  void checkMap(const ui::View& view) {
    auto* map = dynamic_cast<const ui::MapView*>(&view);
    if (!map) return;
    Rect shown = intersection(visiblePart(view, bounds_), bounds_);
    if (shown.isEmpty()) return;
    std::vector<Rect> pins;
    for (const auto& sub : map->subviews()) pins.push_back(onScreen(*sub, sub->bounds()));
    double share = LookChecks::detailShare(screen_, shown, pins);
    if (share < LookChecks::kMinimumMapDetail) {
      std::ostringstream detail;
      detail << describe(shown) << " is one colour (" << share * 100 << " % else)";
      add("flat-map", view, detail.str());
    }
  }

  // A control may reach past its row or the window with its tap area, but what it draws stays inside:
  // past its row it lies over the next row's own marks, past the window's side no one sees it. Rows are
  // read whole (scrolling brings back what they lose at the list's top or foot).
  void checkControlInk(const ui::View& view) {
    if (!dynamic_cast<const ui::Control*>(&view)) return;
    const Rect frame = onScreen(view, view.bounds());
    const ui::TableViewCell* row = rowOf(view);
    const Rect rowRect = row ? onScreen(*row, row->bounds()) : Rect();
    const bool pastRow = row && !within(frame, rowRect);
    const bool pastSide = insideScrollView(view) && (frame.minX() < bounds_.minX() || frame.maxX() > bounds_.maxX());
    if (!pastRow && !pastSide) return;
    platform::display::ViewRenderer renderer;
    const Rect ink = inkBounds(renderer.renderToImage(const_cast<ui::View&>(view)));
    if (ink.isEmpty()) return;
    const Rect drawn = onScreen(view, ink.offsetBy(view.bounds().minX(), view.bounds().minY()));
    if (pastRow && !within(drawn, rowRect))
      add("control-ink-outside-row", view, describe(drawn) + " past the row at " + describe(rowRect));
    if (pastSide && (drawn.minX() < bounds_.minX() || drawn.maxX() > bounds_.maxX()))
      add("control-ink-off-window", view, describe(drawn));
  }

  static const ui::TableViewCell* rowOf(const ui::View& view) {
    for (const ui::View* v = view.superview(); v; v = v->superview())
      if (auto* cell = dynamic_cast<const ui::TableViewCell*>(v)) return cell;
    return nullptr;
  }

  // The smallest rectangle (in points of the picture) holding its clearly drawn pixels.
  static Rect inkBounds(const Image& picture) {
    const auto rgba = picture.rgba();
    const int w = picture.pixelWidth(), h = picture.pixelHeight();
    int left = w, top = h, right = -1, bottom = -1;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (rgba[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4 + 3] >= kClearlyDrawn) {
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    if (right < 0) return Rect();
    return Rect(left, top, right - left + 1, bottom - top + 1);
  }
  // An edge's anti-aliasing is not ink.
  static constexpr int kClearlyDrawn = 64;

  void checkInsideSuperview(const ui::View& view) {
    const ui::View* parent = view.superview();
    if (!parent || view.bounds().isEmpty() || offScreen_.count(&view)) return;
    // Views straight on the window are the screens and overlays, checked as such.
    if (dynamic_cast<const ui::Window*>(parent)) return;
    if (parent->clipsToBounds() || dynamic_cast<const ui::ScrollView*>(parent)) return;
    Rect r = view.convertRectToView(view.bounds(), parent);
    if (within(r, parent->bounds())) return;
    // A label or image view on a clear background overhangs only with its text or image, and what is
    // scrolled out of sight shows when scrolled back.
    Rect shown = unscrolledPart(view, drawnRect(view));
    if (shown.isEmpty() || within(shown, onScreen(*parent, parent->bounds()))) return;
    add("outside-superview", view, describe(r) + " in " + describe(parent->bounds()));
  }

  void collectControl(const ui::View& view) {
    if (auto* label = dynamic_cast<const ui::Label*>(&view); label && !label->text().empty()) {
      // A control's own title is the control.
      for (const ui::View* v = view.superview(); v; v = v->superview())
        if (dynamic_cast<const ui::Control*>(v)) return;
      Rect part = intersection(clippedPart(view, textRectOf(*label)), bounds_);
      if (!part.isEmpty()) labels_.emplace_back(&view, part);
      return;
    }
    bool control = dynamic_cast<const ui::Button*>(&view) || dynamic_cast<const ui::TextField*>(&view) ||
                   dynamic_cast<const ui::Switch*>(&view) || dynamic_cast<const ui::SegmentedControl*>(&view) ||
                   dynamic_cast<const ui::SearchBar*>(&view);
    if (!control || !view.isUserInteractionEnabled()) return;
    if (auto* c = dynamic_cast<const ui::Control*>(&view); c && !c->isEnabled()) return;
    Rect part = visiblePart(view, bounds_);
    if (!part.isEmpty()) controls_.emplace_back(&view, part);
  }

  std::string screenName_;
  const Image& screen_;
  Rect bounds_;
  std::vector<std::pair<const ui::View*, Rect>> controls_;
  std::vector<std::pair<const ui::View*, Rect>> labels_;
  std::set<const ui::View*> offScreen_;  // reported as off the screen already
};

}  // namespace

double LookChecks::relativeLuminance(const Color& color) { return platform::display::DrawingKit::relativeLuminance(color); }

double LookChecks::contrastRatio(const Color& a, const Color& b) { return platform::display::DrawingKit::contrastRatio(a, b); }

Color LookChecks::dominantColor(const Image& screen, const Rect& rect, const Color& ink) {
  int x0 = std::max(0, int(std::floor(rect.minX()))), y0 = std::max(0, int(std::floor(rect.minY())));
  int x1 = std::min(screen.pixelWidth(), int(std::ceil(rect.maxX())));
  int y1 = std::min(screen.pixelHeight(), int(std::ceil(rect.maxY())));
  struct Bin {
    int count = 0;
    double r = 0, g = 0, b = 0;
  };
  std::map<int, Bin> bins;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      auto p = screen.pixel(x, y);
      double r = p.r / 255.0, g = p.g / 255.0, b = p.b / 255.0;
      // The text's own pixels (and their nearest edges) are not what lies behind it.
      if (std::abs(r - ink.redComponent()) + std::abs(g - ink.greenComponent()) + std::abs(b - ink.blueComponent()) < 0.12)
        continue;
      Bin& bin = bins[(p.r >> 4) << 8 | (p.g >> 4) << 4 | (p.b >> 4)];
      ++bin.count;
      bin.r += r;
      bin.g += g;
      bin.b += b;
    }
  }
  if (bins.empty()) return ink.withAlpha(1);
  auto most = std::max_element(bins.begin(), bins.end(),
                               [](const auto& a, const auto& b) { return a.second.count < b.second.count; });
  const Bin& bin = most->second;
  return Color(bin.r / bin.count, bin.g / bin.count, bin.b / bin.count);
}

double LookChecks::detailShare(const Image& screen, const Rect& rect, const std::vector<Rect>& leftOut) {
  int x0 = std::max(0, int(std::floor(rect.minX()))), y0 = std::max(0, int(std::floor(rect.minY())));
  int x1 = std::min(screen.pixelWidth(), int(std::ceil(rect.maxX())));
  int y1 = std::min(screen.pixelHeight(), int(std::ceil(rect.maxY())));
  std::map<std::uint32_t, std::size_t> counts;
  std::size_t total = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      if (std::any_of(leftOut.begin(), leftOut.end(), [&](const Rect& r) { return r.contains({x + 0.5, y + 0.5}); }))
        continue;
      auto p = screen.pixel(x, y);
      ++counts[std::uint32_t(p.r) << 16 | std::uint32_t(p.g) << 8 | p.b];
      ++total;
    }
  }
  if (total == 0) return 0;
  std::size_t commonest = 0;
  for (const auto& [colour, count] : counts) commonest = std::max(commonest, count);
  return double(total - commonest) / double(total);
}

std::string LookChecks::pathOf(const ui::View& view) {
  std::vector<std::string> parts;
  for (const ui::View* v = &view; v->superview(); v = v->superview()) {
    const ui::View* parent = v->superview();
    std::string index = "*";
    if (!dynamic_cast<const ui::ScrollView*>(parent)) {
      auto& subs = parent->subviews();
      for (std::size_t i = 0; i < subs.size(); ++i)
        if (subs[i].get() == v) index = std::to_string(i);
    }
    parts.push_back(classNameOf(*v) + "[" + index + "]");
  }
  std::string path;
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) path += (path.empty() ? "" : "/") + *it;
  return path.empty() ? classNameOf(view) : path;
}

std::string LookChecks::screenClassOf(const ui::View& view) {
  for (const ui::View* v = &view; v; v = v->superview())
    if (auto* controller = v->viewController()) return screenClassOf(*controller);
  return "Window";
}

std::string LookChecks::screenClassOf(const ui::Responder& controller) {
  if (auto* navigation = dynamic_cast<const ui::NavigationController*>(&controller))
    if (auto top = navigation->topViewController()) return classNameOf(*top);
  return classNameOf(controller);
}

std::vector<LookFinding> LookChecks::run(const std::string& screenName, const std::vector<ui::Window*>& windows,
                                         const Image& screen, bool overlaysOnly) {
  Checker checker(screenName, screen);
  for (ui::Window* window : windows) {
    if (!shows(*window)) continue;
    const auto& branches = window->subviews();
    for (std::size_t i = overlaysOnly ? 1 : 0; i < branches.size(); ++i) checker.walk(*branches[i]);
    checker.checkOverlays(*window);
  }
  checker.checkOverlaps();
  // One finding per key: a fault in every row of a list is one fault.
  auto& all = checker.findings;
  std::vector<LookFinding> unique;
  for (auto& finding : all) {
    bool seen = std::any_of(unique.begin(), unique.end(), [&](const LookFinding& f) { return f.key() == finding.key(); });
    if (!seen) unique.push_back(std::move(finding));
  }
  return unique;
}

}  // namespace veltrin::gallery
