/*
 * Paints toolbars, navigation bars, tab bars and search bars, as well as the status bar and the
 * upload progress strip. `paint` finds the kind of bar by its dynamic type and draws it in its own
 * coordinates, taking the places of its parts from ChromeLayout. A bar's tint comes from one
 * lookup that the painting, the backdrop and the state hash share. The ink of words and glyphs is
 * then chosen from the colour they lie on. `addState` has to cover what the painting reads, or a
 * change in a bar would leave its hash as it was.
 */
#include "platform/display/BarPainter.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

#include "platform/display/BarGlyphs.h"
#include "platform/display/CaretBlink.h"
#include "platform/display/ChromeLayout.h"
#include "platform/display/FieldText.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Popover.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/Toolbar.h"

namespace platform::display {

namespace {

// The opacity customViewOpacity gives the view of a disabled toolbar item.
constexpr double kDisabledCustomViewOpacity = 0.4;



// Bars in a popover take on its dark panel, as they always have; elsewhere an untinted bar is silver.
const Color kPopoverBarTint = Color(0.43, 0.52, 0.63);

// Climbs from the view's parent to the root, looking for the container of a popover on show. The
// container itself doesn't count as inside, and with no popover showing the climb is skipped.
bool inPopover(const ui::View& view) {
  auto popovers = ui::Popover::visiblePopovers();
  if (popovers.empty()) return false;
  for (const ui::View* v = view.superview(); v; v = v->superview())
    for (auto& popover : popovers)
      if (popover->containerView().get() == v) return true;
  return false;
}

// The popover colour applies just to a bar left wholly plain: a tint of its own or a style other
// than 0 wins even inside a popover.
Color tintOf(int barStyle, bool hasTint, const Color& tint, const ui::View& bar) {
  if (!hasTint && barStyle == 0 && inPopover(bar)) return kPopoverBarTint;
  return DrawingKit::barTint(barStyle, hasTint, tint);
}

// What it takes to draw a bar's background.
struct BarLook {
  Color tint;
  bool translucent = false;
};

// Gives the tint and translucency of a toolbar, navigation bar or search bar, and nothing for
// other views. A tab bar has no look, as paintTabBar uses fixed colours. Style 2 counts as
// translucent even when the bar's own flag is off, and a search bar is treated as opaque.
std::optional<BarLook> lookOf(const ui::View& view) {
  if (auto* bar = dynamic_cast<const ui::Toolbar*>(&view))
    return BarLook{tintOf(bar->barStyle(), bar->hasTintColor(), bar->tintColor(), view),
                   bar->isTranslucent() || bar->barStyle() == 2};
  if (auto* bar = dynamic_cast<const ui::NavigationBar*>(&view))
    return BarLook{tintOf(bar->barStyle(), bar->hasTintColor(), bar->tintColor(), view),
                   bar->isTranslucent() || bar->barStyle() == 2};
  if (auto* bar = dynamic_cast<const ui::SearchBar*>(&view))
    return BarLook{tintOf(bar->barStyle(), bar->hasTintColor(), bar->tintColor(), view), false};
  return std::nullopt;
}

void paintBarBackground(cairo_t* cr, const Rect& rect, const Color& tint, bool translucent) {
  Color top = DrawingKit::lighter(tint, 0.35), bottom = tint;
  if (translucent) {
    top = top.withAlpha(0.75);
    bottom = bottom.withAlpha(0.75);
  }
  DrawingKit::fillGradient(cr, rect, 0, top, bottom);
  // The line's centre lies half a unit above the lower edge, at 43.5 in a bar 44 high, so a line
  // one unit wide stays within the bar.
  DrawingKit::line(cr, {rect.minX(), rect.maxY() - 0.5}, {rect.maxX(), rect.maxY() - 0.5}, DrawingKit::darker(tint, 0.5));
}

// Draws an item's button, if its style has one, and its face on top. The ink is chosen against the
// button's fill, or against the bar's backdrop for a plain item, which has nothing of its own
// behind it.
void paintItem(cairo_t* cr, const ui::BarButtonItem& item, const Rect& rect, const Color& tint, const Color& backdrop) {
  if (item.customView()) return;  // the renderer draws custom views
  bool bordered = item.style() != ui::BarButtonItem::Style::Plain;
  Color fill = item.style() == ui::BarButtonItem::Style::Done ? Color(0.16, 0.4, 0.85) : DrawingKit::borderedFill(tint);
  // The item's own tint comes last, so it beats both the blue of a Done button and the colour
  // taken from the bar. An alpha of zero means it has none.
  if (item.tintColor().alpha() > 0) fill = item.tintColor();
  if (bordered) {
    DrawingKit::fillGradient(cr, rect.insetBy(0.5, 0.5), 5, DrawingKit::lighter(fill, 0.25), DrawingKit::darker(fill, 0.1));
    DrawingKit::strokeRoundedRect(cr, rect, 5, DrawingKit::darker(fill, 0.45));
  }
  BarPainter::paintItemFace(cr, item, rect, DrawingKit::barInk(bordered ? fill : backdrop, item.isEnabled()), true);
}

// The outline starts at the tip in the middle of the left edge, slants 10 units in to the top, and
// comes back along the bottom after two rounded corners on the right.
void paintBackButton(cairo_t* cr, const std::string& title, const Rect& rect, const Color& tint) {
  double arrow = 10;
  cairo_new_path(cr);
  cairo_move_to(cr, rect.minX(), rect.midY());
  cairo_line_to(cr, rect.minX() + arrow, rect.minY() + 0.5);
  cairo_line_to(cr, rect.maxX() - 5, rect.minY() + 0.5);
  // Corner centres lie 5.5 in for a radius of 5, so the outline runs half a unit inside the
  // rectangle and its one-unit stroke isn't cut by the edge.
  cairo_arc(cr, rect.maxX() - 5.5, rect.minY() + 5.5, 5, -M_PI / 2, 0);
  cairo_line_to(cr, rect.maxX() - 0.5, rect.maxY() - 5.5);
  cairo_arc(cr, rect.maxX() - 5.5, rect.maxY() - 5.5, 5, 0, M_PI / 2);
  cairo_line_to(cr, rect.minX() + arrow, rect.maxY() - 0.5);
  cairo_close_path(cr);
  cairo_pattern_t* pattern = cairo_pattern_create_linear(0, rect.minY(), 0, rect.maxY());
  Color top = DrawingKit::lighter(tint, 0.25), bottom = DrawingKit::darker(tint, 0.1);
  cairo_pattern_add_color_stop_rgb(pattern, 0, top.redComponent(), top.greenComponent(), top.blueComponent());
  cairo_pattern_add_color_stop_rgb(pattern, 1, bottom.redComponent(), bottom.greenComponent(), bottom.blueComponent());
  cairo_set_source(cr, pattern);
  // Keeps the path, which the stroke below uses again for the border.
  cairo_fill_preserve(cr);
  // The context holds its own reference to the pattern, so this one can be given up while the
  // pattern is still the source.
  cairo_pattern_destroy(pattern);
  DrawingKit::setColor(cr, DrawingKit::darker(tint, 0.45));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  // The title gets the room right of the slanted part, less a margin: in a button 60 wide it
  // starts at 10 and has 46.
  DrawingKit::barText(cr, title, Rect(rect.minX() + arrow, rect.minY(), rect.width() - arrow - 4, rect.height()),
                      ChromeLayout::barItemFont(), DrawingKit::barInk(tint));
}

// Draws the background first, since the rest lies on it, and stops there when the bar has no top
// item. The title is left out when the item brings a title view.
void paintNavigationBar(cairo_t* cr, const ui::NavigationBar& bar) {
  Color tint = lookOf(bar)->tint;
  paintBarBackground(cr, DrawingKit::ownRect(bar), tint, bar.isTranslucent() || bar.barStyle() == 2);
  auto top = bar.topItem();
  if (!top) return;
  auto parts = ChromeLayout::navigationBar(bar);
  Color backdrop = BarPainter::itemBackdrop(bar);
  if (!parts.back.isEmpty()) paintBackButton(cr, bar.backButtonTitle(), DrawingKit::toOwn(bar, parts.back), tint);
  if (auto item = top->leftBarButtonItem()) paintItem(cr, *item, DrawingKit::toOwn(bar, parts.left), tint, backdrop);
  if (auto item = top->rightBarButtonItem()) paintItem(cr, *item, DrawingKit::toOwn(bar, parts.right), tint, backdrop);
  if (!top->titleView()) {
    Rect title = DrawingKit::toOwn(bar, parts.title);
    auto ink = DrawingKit::barInk(backdrop);
    // White titles are set off by a dark shadow above them; dark ones are embossed by the ink's own.
    if (!ink.onLight) ink.shadow = Color::fromWhite(0, 0.4);
    // The shadow goes down first so that the title covers it: one unit below for dark ink, one
    // above for white.
    DrawingKit::text(cr, top->title(), title.offsetBy(0, ink.onLight ? 1 : -1), Font::boldSystemFont(20), ink.shadow,
                     graphics::TextAlignment::Center);
    DrawingKit::text(cr, top->title(), title, Font::boldSystemFont(20), ink.ink, graphics::TextAlignment::Center);
  }
}

// A badge is at least as wide as it is high, 22, so a short one is a circle, while text 20 wide
// makes it 32. It starts 6 right of the item's middle but is pushed left to stay within the item:
// in one from 0 to 64, a badge 22 wide starts at 38 and one 32 wide at 32.
void paintBadge(cairo_t* cr, const std::string& badge, const Rect& item) {
  Font font = Font::boldSystemFont(13);
  double w = std::max(22.0, DrawingKit::textWidth(badge, font) + 12), h = 22;
  Rect rect(std::min(item.maxX() - w, item.midX() + 6), item.minY() - 2, w, h);
  DrawingKit::fillRoundedRect(cr, rect, h / 2, Color::white());
  // The red part is inset by 2 with its radius cut by the same amount, which leaves an even white
  // rim.
  DrawingKit::fillGradient(cr, rect.insetBy(2, 2), h / 2 - 2, Color(0.95, 0.3, 0.3), Color(0.75, 0.05, 0.05));
  DrawingKit::text(cr, badge, rect, font, Color::white(), graphics::TextAlignment::Center);
}

void paintTabBar(cairo_t* cr, const ui::TabBar& bar) {
  Rect b = DrawingKit::ownRect(bar);
  DrawingKit::fillGradient(cr, b, 0, Color::fromWhite(0.22), Color::fromWhite(0.02));
  DrawingKit::line(cr, {0, 0.5}, {b.width(), 0.5}, Color::fromWhite(0.35));
  auto rects = ChromeLayout::tabBarItems(bar);
  auto selected = bar.selectedItem();
  // The rectangles match the bar's items by index, so the layout must give them in the same order
  // and no more of them than there are items.
  for (std::size_t i = 0; i < rects.size(); ++i) {
    const auto& item = bar.items()[i];
    Rect r = DrawingKit::toOwn(bar, rects[i]);
    bool isSelected = item == selected;
    if (isSelected) DrawingKit::fillRoundedRect(cr, r.insetBy(2, 1), 4, Color::fromWhite(1, 0.15));
    Color ink = isSelected ? Color(0.3, 0.65, 1) : Color::fromWhite(0.6);
    if (!item->isEnabled()) ink = ink.withAlpha(0.4);
    Rect glyph(r.minX(), r.minY() + 3, r.width(), 30);
    // A system item takes its word from the glyph table, so a title set on it isn't shown.
    std::string title = item->isSystemItem() ? BarGlyphs::tabItemTitle(item->systemItem()) : item->title();
    if (item->isSystemItem()) {
      BarGlyphs::drawTabItem(cr, item->systemItem(), glyph, ink);
    } else if (!item->image().isNull()) {
      // Tab images are masks: their alpha shows in the item's colour.
      DrawingKit::imageMask(cr, item->image(), Rect(glyph.midX() - 15, glyph.minY(), 30, 30), ink);
    }
    DrawingKit::text(cr, title, Rect(r.minX(), r.maxY() - 16, r.width(), 14), Font::boldSystemFont(10), ink,
                     graphics::TextAlignment::Center);
    // Last, so that the badge lies over the glyph and the title.
    if (item->badgeValue()) paintBadge(cr, *item->badgeValue(), r);
  }
}

// Draws the background, the field with its magnifier, the clear button, the text, the Cancel
// button and the scopes. An empty rectangle in the layout means that part isn't shown.
void paintSearchBar(cairo_t* cr, const ui::SearchBar& bar) {
  Rect b = DrawingKit::ownRect(bar);
  Color tint = lookOf(bar)->tint;
  paintBarBackground(cr, b, tint, false);
  auto parts = ChromeLayout::searchBar(bar);
  Rect field = DrawingKit::toOwn(bar, parts.field);
  DrawingKit::fillRoundedRect(cr, field, field.height() / 2, Color::white());
  DrawingKit::strokeRoundedRect(cr, field, field.height() / 2, DrawingKit::darker(tint, 0.4));
  cairo_save(cr);
  DrawingKit::setColor(cr, Color::fromWhite(0.5));
  cairo_set_line_width(cr, 1.8);
  cairo_new_path(cr);
  cairo_arc(cr, field.minX() + 16, field.midY() - 1.5, 5.5, 0, 2 * M_PI);
  cairo_stroke(cr);
  cairo_move_to(cr, field.minX() + 20, field.midY() + 2.5);
  cairo_line_to(cr, field.minX() + 25, field.midY() + 7.5);
  cairo_stroke(cr);
  cairo_restore(cr);
  bool empty = bar.text().empty();
  if (!parts.clear.isEmpty()) {
    double r = 9;
    Rect clear = DrawingKit::toOwn(bar, parts.clear);
    Point c{clear.midX(), clear.midY()};
    DrawingKit::fillCircle(cr, c, r, Color::fromWhite(0.7));
    DrawingKit::line(cr, {c.x - 3.5, c.y - 3.5}, {c.x + 3.5, c.y + 3.5}, Color::white(), 2);
    DrawingKit::line(cr, {c.x + 3.5, c.y - 3.5}, {c.x - 3.5, c.y + 3.5}, Color::white(), 2);
  }
  const FieldText line(bar);
  const bool editing = bar.isFirstResponder();
  // Text that isn't being edited is drawn here, and so is the placeholder of an empty field. An
  // empty field being edited gets both this and drawEdited, with the placeholder underneath.
  if (!editing || empty) {
    DrawingKit::text(cr, empty ? bar.placeholder() : bar.text(), line.box(), Font::systemFont(FieldText::kSearchFontSize),
                     empty ? Color::fromWhite(0.65) : Color::black(), graphics::TextAlignment::Natural,
                     graphics::LineBreakMode::TailTruncation, true, bar.isolatedStretches());
  }
  if (editing) line.drawEdited(cr, bar.selection(), Color::black());
  if (!parts.cancel.isEmpty()) {
    // A passing item with no owner, made so that Cancel goes through paintItem and looks like
    // other bordered buttons.
    ui::BarButtonItem cancel;
    cancel.setStyle(ui::BarButtonItem::Style::Bordered);
    cancel.setTitle("Cancel");
    paintItem(cr, cancel, DrawingKit::toOwn(bar, parts.cancel), tint, tint);
  }
  // On a light bar the chosen scope is a deeper slate, so its white word reads.
  double deeper = DrawingKit::barInk(tint).onLight ? 0.2 : 0;
  for (std::size_t i = 0; i < parts.scopes.size(); ++i) {
    Rect r = DrawingKit::toOwn(bar, parts.scopes[i]);
    // Compared as signed numbers, so a negative index leaves no scope chosen.
    bool selected = int(i) == bar.selectedScopeButtonIndex();
    // The chosen scope is darkened by 0.2 at the top and 0.35 at the bottom on a dark bar, and by
    // 0.4 and 0.55 on a light one.
    Color top = selected ? DrawingKit::darker(tint, 0.2 + deeper) : DrawingKit::lighter(tint, 0.3);
    Color bottom = selected ? DrawingKit::darker(tint, 0.35 + deeper) : tint;
    DrawingKit::fillGradient(cr, r, 0, top, bottom);
    DrawingKit::strokeRoundedRect(cr, r, 0, DrawingKit::darker(tint, 0.45));
    // The ink is judged from this button's own colour rather than the bar's, as the chosen scope
    // may need a different one from its neighbours.
    DrawingKit::barText(cr, bar.scopeButtonTitles()[i], r.insetBy(4, 0), ChromeLayout::barItemFont(),
                        DrawingKit::barInk(DrawingKit::darker(top, 0.1)));
  }
}

}  // namespace

// Returns true once the view has been painted as a bar, and false, with nothing drawn, for other
// views. A toolbar gets just its background here; its items are not part of this call.
bool BarPainter::paint(cairo_t* cr, ui::View& view) {
  if (auto* bar = dynamic_cast<ui::Toolbar*>(&view)) {
    paintBarBackground(cr, DrawingKit::ownRect(view), lookOf(view)->tint, bar->isTranslucent() || bar->barStyle() == 2);
    return true;
  }
  if (auto* bar = dynamic_cast<ui::NavigationBar*>(&view)) {
    paintNavigationBar(cr, *bar);
    return true;
  }
  if (auto* bar = dynamic_cast<ui::TabBar*>(&view)) {
    paintTabBar(cr, *bar);
    return true;
  }
  if (auto* bar = dynamic_cast<ui::SearchBar*>(&view)) {
    paintSearchBar(cr, *bar);
    return true;
  }
  return false;
}

// A view without a look, a tab bar among them, gets the colour of an untinted bar of style 0.
Color BarPainter::tint(const ui::View& bar) {
  auto look = lookOf(bar);
  return look ? look->tint : DrawingKit::barTint(0, false, Color());
}

// Finds the one colour that ink on the bar should be judged against. An opaque bar without drawing
// of its own is settled from its tint alone; a translucent or self-drawn one is rendered small and
// averaged. A view that has no look gives a clear colour.
Color BarPainter::itemBackdrop(const ui::View& view) {
  auto look = lookOf(view);
  if (!look) return Color::clear();
  auto drawing = view.lastDrawing();
  bool drawsItself = drawing && !drawing->commands().empty();
  bool plain = !look->translucent && !drawsItself;
  Rect b = DrawingKit::ownRect(view);
  // A bar less than one unit wide or high also stops here, since the scale below divides by its
  // size.
  if (plain || b.width() < 1 || b.height() < 1) return DrawingKit::barMiddle(look->tint);
  // The bar drawn small, as the renderer draws it, and its pixels averaged.
  constexpr int kWidth = 48, kHeight = 12;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  // The squeeze may be uneven, about 0.15 across and 0.27 down for a bar of 320 by 44, because
  // just the average is wanted.
  cairo_scale(cr, kWidth / b.width(), kHeight / b.height());
  Color background = view.backgroundColor();
  if (background.alpha() > 0 && !background.isPattern()) DrawingKit::fillRoundedRect(cr, b, 0, background);
  paintBarBackground(cr, b, look->tint, look->translucent);
  if (drawsItself) {
    // Moves the recorded drawing so that the origin of the view's bounds falls on the corner of
    // the surface.
    cairo_translate(cr, -view.bounds().origin.x, -view.bounds().origin.y);
    drawing->replay(cr);
  }
  cairo_destroy(cr);
  // Cairo asks for a flush before the pixels are read directly, as drawing may still be pending.
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  double red = 0, green = 0, blue = 0, alpha = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      std::uint32_t p;
      // A pixel is a 32-bit number in the machine's own byte order, with alpha on top, so copying
      // it whole and shifting works on either byte order.
      std::memcpy(&p, data + y * stride + x * 4, sizeof p);
      red += (p >> 16) & 0xff;  // premultiplied by alpha
      green += (p >> 8) & 0xff;
      blue += p & 0xff;
      alpha += (p >> 24) & 0xff;
    }
  }
  cairo_surface_destroy(surface);
  // With nothing but clear pixels the division below would be by zero.
  if (alpha <= 0) return DrawingKit::barMiddle(look->tint);
  // The sums are premultiplied, so dividing by the alpha sum both undoes that and brings the
  // result to 0 to 1: pixels of half-clear red, 128 over 128, come out as full red. Clearer pixels
  // weigh less.
  return Color(red / alpha, green / alpha, blue / alpha);
}

// Takes the first face that applies: a system item's word, the title if `drawsTitle` is set, the
// system glyph, then the image. Without `drawsTitle` a titled item falls through to its image, but
// a system word is still drawn, across the full rectangle.
void BarPainter::paintItemFace(cairo_t* cr, const ui::BarButtonItem& item, const Rect& rect,
                               const DrawingKit::BarInk& ink, bool drawsTitle) {
  std::string word = item.isSystemItem() ? BarGlyphs::systemItemTitle(item.systemItem()) : std::string();
  if (word.empty() && drawsTitle) word = item.title();
  if (!word.empty()) {
    DrawingKit::barText(cr, word, drawsTitle ? rect.insetBy(6, 0) : rect, ChromeLayout::barItemFont(), ink);
  } else if (item.isSystemItem()) {
    // A glyph has no shadow of its own, so it is drawn twice: in the shadow's colour one unit
    // lower, then in ink over it.
    if (ink.shadow.alpha() > 0) BarGlyphs::drawSystemItem(cr, item.systemItem(), rect.offsetBy(0, 1), ink.shadow);
    BarGlyphs::drawSystemItem(cr, item.systemItem(), rect, ink.ink);
  } else if (!item.image().isNull()) {
    DrawingKit::barImageMask(cr, item.image(), rect, ink);
  }
}

// Looks for the item that owns the view, just among the items of a toolbar that is its direct
// parent. Views elsewhere, or claimed by no item, keep full opacity.
double BarPainter::customViewOpacity(const ui::View& view) {
  auto* bar = dynamic_cast<const ui::Toolbar*>(view.superview());
  if (!bar) return 1;
  for (auto& item : bar->items())
    if (item && item->customView().get() == &view) return item->isEnabled() ? 1 : kDisabledCustomViewOpacity;
  return 1;
}

namespace {

// A missing item still leaves a mark, so an item that moves from the left place to the right one
// changes the hash. Of a custom view just its presence counts, because paintItem doesn't draw it.
void addItem(StateHash& hash, const ui::BarButtonItem* item) {
  if (!item) {
    hash.add(0);
    return;
  }
  hash.add(item->title()).add(item->image()).add(int(item->style())).add(item->isEnabled()).add(item->isSystemItem());
  hash.add(int(item->systemItem())).add(item->width()).add(item->tintColor()).add(item->customView() != nullptr);
}

}  // namespace

void BarPainter::addState(StateHash& hash, const ui::View& view) {
  // The tint as drawn goes in besides the bar's own, since a plain bar changes colour on entering
  // a popover while its properties stay the same.
  if (lookOf(view)) hash.add(lookOf(view)->tint);
  if (auto* bar = dynamic_cast<const ui::Toolbar*>(&view)) {
    hash.add(bar->barStyle()).add(bar->tintColor()).add(bar->isTranslucent());
  } else if (auto* bar = dynamic_cast<const ui::NavigationBar*>(&view)) {
    hash.add(bar->barStyle()).add(bar->tintColor()).add(bar->isTranslucent()).add(bar->backButtonTitle());
    hash.add(std::uint64_t(bar->items().size()));
    if (auto top = bar->topItem()) {
      hash.add(top->title()).add(top->hidesBackButton()).add(top->titleView() != nullptr);
      addItem(hash, top->leftBarButtonItem().get());
      addItem(hash, top->rightBarButtonItem().get());
    }
  } else if (auto* bar = dynamic_cast<const ui::TabBar*>(&view)) {
    auto selected = bar->selectedItem();
    for (auto& item : bar->items()) {
      hash.add(item->title()).add(item->image()).add(item->isEnabled()).add(item == selected);
      // Whether there is a badge is added before its text, so an empty badge differs from none.
      hash.add(item->isSystemItem()).add(int(item->systemItem())).add(item->badgeValue().has_value());
      if (item->badgeValue()) hash.add(*item->badgeValue());
    }
  } else if (auto* bar = dynamic_cast<const ui::SearchBar*>(&view)) {
    hash.add(bar->text()).add(bar->placeholder()).add(bar->showsCancelButton()).add(bar->isFirstResponder());
    hash.add(std::uint64_t(bar->selection().range().location)).add(std::uint64_t(bar->selection().range().length));
    // The caret's blink is part of the picture, so each turn of it has to change the hash.
    hash.add(CaretBlink::shows());
    hash.add(bar->showsScopeBar()).add(bar->selectedScopeButtonIndex()).add(bar->barStyle()).add(bar->tintColor());
    for (auto& title : bar->scopeButtonTitles()) hash.add(title);
  }
}

// Style 0 is a light gradient with black ink. Other styles are black with white ink, see-through
// at 0.6 for style 1 and solid for the rest.
void BarPainter::paintStatusBar(cairo_t* cr, double width, const std::string& time) {
  auto& app = ui::Application::shared();
  Rect bar(0, 0, width, kStatusBarHeight);
  bool black = app.statusBarStyle() != 0;
  if (black) DrawingKit::fillRoundedRect(cr, bar, 0, Color::fromWhite(0, app.statusBarStyle() == 1 ? 0.6 : 1));
  else DrawingKit::fillGradient(cr, bar, 0, Color::fromWhite(0.78), Color::fromWhite(0.6));
  Color ink = black ? Color::white() : Color::black();
  Font font = Font::boldSystemFont(14);
  DrawingKit::text(cr, "Veltrin", Rect(6, 0, 100, kStatusBarHeight), font, ink);
  DrawingKit::text(cr, time, bar, font, ink, graphics::TextAlignment::Center);
  // The battery, full.
  Rect battery(width - 34, 5, 24, 11);
  // At a width of 320 the case spans 286 to 310 and its knob 310 to 312, both centred at a height
  // of 10.5.
  DrawingKit::strokeRoundedRect(cr, battery, 2, ink);
  DrawingKit::fillRoundedRect(cr, battery.insetBy(2, 2), 1, ink);
  DrawingKit::fillRoundedRect(cr, Rect(battery.maxX(), 8, 2, 5), 0, ink);
  if (app.isNetworkActivityIndicatorVisible()) {
    double cx = 76, cy = kStatusBarHeight / 2, r = 7;
    // Twelve spokes 30 degrees apart, their opacity rising evenly from 0.25 for the first to 1 for
    // the last.
    for (int i = 0; i < 12; ++i) {
      double angle = i * M_PI / 6;
      DrawingKit::line(cr, {cx + std::cos(angle) * r * 0.45, cy + std::sin(angle) * r * 0.45},
                       {cx + std::cos(angle) * r, cy + std::sin(angle) * r}, ink.withAlpha(0.25 + 0.75 * i / 11.0), 1.5);
    }
  }
}

void BarPainter::paintUploadProgress(cairo_t* cr, double width, double top, double fraction) {
  // Clamping would let a NaN through, so a fraction that isn't finite becomes 0 first, infinity
  // included. At a width of 320, 0.25 fills 80 and 1.5 fills all 320.
  double filled = std::clamp(std::isfinite(fraction) ? fraction : 0.0, 0.0, 1.0) * width;
  DrawingKit::fillRoundedRect(cr, Rect(0, top, width, kUploadBarHeight), 0, Color::fromWhite(0.85, 0.9));
  if (filled > 0) DrawingKit::fillRoundedRect(cr, Rect(0, top, filled, kUploadBarHeight), 0, DrawingKit::selectionBlue());
}

// The time and the width reach paintStatusBar as arguments and are not in this hash; a caller that
// must notice a change in them has to add them itself.
void BarPainter::addStatusBarState(StateHash& hash) {
  auto& app = ui::Application::shared();
  hash.add(app.statusBarStyle()).add(app.isNetworkActivityIndicatorVisible()).add(app.isStatusBarHidden());
}

}  // namespace platform::display
