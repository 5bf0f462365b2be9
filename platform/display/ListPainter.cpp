/*
 * Sorts each view by dynamic_cast and draws it with cairo according to what it turns out to be;
 * other views pass through untouched. A cell's look comes from its own flags and from the table
 * directly above it, which supplies the style, the separators and the row's place in its section.
 * hasForeground repeats the conditions under which paintForeground draws, and addState hashes
 * flags that the cell and index drawing read, so a change to that drawing has to be carried into
 * both. Nothing is kept between calls.
 */
#include "platform/display/ListPainter.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace platform::display {

using ui::TableView;
using ui::TableViewCell;

namespace {


// Looks one level up only. For a cell whose direct superview is no table this is null, and
// paintCell then treats it as a plain row without a separator.
TableView* tableOf(const ui::View& cell) { return dynamic_cast<TableView*>(cell.superview()); }

struct RowPlace {
  bool first = true, last = true;
};

// A cell the table has no index path for keeps both defaults and is outlined as a lone row. In a
// section of three, row 0 is first, row 2 is last and row 1 is neither.
RowPlace placeOf(TableView& table, const TableViewCell& cell) {
  RowPlace place;
  if (auto path = table.indexPathForCell(&cell)) {
    place.first = path->row == 0;
    place.last = path->row == table.numberOfRowsInSection(path->section) - 1;
  }
  return place;
}

// The outline of a grouped row: rounded at the top of the first row and the bottom of the last.
void groupedRowPath(cairo_t* cr, const Rect& r, RowPlace place) {
  double radius = 10;
  double top = place.first ? radius : 0, bottom = place.last ? radius : 0;
  // The outline runs clockwise from the left edge. Cairo's y axis points down, so M_PI to 3 * M_PI
  // / 2 is the upper left corner, and cairo_arc itself draws the line to the arc's start. With a
  // radius of 0 the lines alone meet in a square corner.
  cairo_new_path(cr);
  cairo_move_to(cr, r.minX(), r.minY() + top);
  if (top > 0) cairo_arc(cr, r.minX() + top, r.minY() + top, top, M_PI, 3 * M_PI / 2);
  cairo_line_to(cr, r.maxX() - top, r.minY());
  if (top > 0) cairo_arc(cr, r.maxX() - top, r.minY() + top, top, 3 * M_PI / 2, 2 * M_PI);
  cairo_line_to(cr, r.maxX(), r.maxY() - bottom);
  if (bottom > 0) cairo_arc(cr, r.maxX() - bottom, r.maxY() - bottom, bottom, 0, M_PI / 2);
  cairo_line_to(cr, r.minX() + bottom, r.maxY());
  if (bottom > 0) cairo_arc(cr, r.minX() + bottom, r.maxY() - bottom, bottom, M_PI / 2, M_PI);
  cairo_close_path(cr);
}

void paintCell(cairo_t* cr, TableViewCell& cell) {
  Rect b = DrawingKit::ownRect(cell);
  TableView* table = tableOf(cell);
  bool grouped = table && table->style() == TableView::Style::Grouped;
  // A selectedBackgroundView takes the place of the drawn highlight.
  bool lit = (cell.isSelected() || cell.isHighlighted()) && cell.selectionStyle() != TableViewCell::SelectionStyle::None &&
             !cell.selectedBackgroundView();
  Color selection = cell.selectionStyle() == TableViewCell::SelectionStyle::Gray ? Color::fromWhite(0.6)
                                                                                 : DrawingKit::selectionBlue();
  if (grouped) {
    RowPlace place = placeOf(*table, cell);
    // The table insets a grouped row's cell from its sides; the rounded row fills the cell.
    Rect row = b.insetBy(0.5, 0);
    // The border is 1 wide and centred on its path, so half of it falls outside: the inset keeps
    // the side lines within the cell, and this does the same for the bottom line of the last row.
    // Between rows the edge stays on the shared boundary, where the next row strokes its top.
    row.size.height -= place.last ? 0.5 : 0;
    groupedRowPath(cr, row, place);
    if (lit) {
      cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, b.height());
      Color top = DrawingKit::lighter(selection, 0.2);
      cairo_pattern_add_color_stop_rgb(g, 0, top.redComponent(), top.greenComponent(), top.blueComponent());
      cairo_pattern_add_color_stop_rgb(g, 1, selection.redComponent(), selection.greenComponent(), selection.blueComponent());
      cairo_set_source(cr, g);
      cairo_fill_preserve(cr);
      cairo_pattern_destroy(g);
    } else {
      DrawingKit::setColor(cr, cell.backgroundColor().alpha() > 0 ? cell.backgroundColor() : Color::white());
      cairo_fill_preserve(cr);
    }
    // The path was preserved by either fill, so the border follows the same outline. A fully
    // transparent separator colour gives way to grey, and the separator style is not asked.
    DrawingKit::setColor(cr, table->separatorColor().alpha() > 0 ? table->separatorColor() : Color::fromWhite(0.67));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    return;
  }
  if (lit) DrawingKit::fillGradient(cr, b, 0, DrawingKit::lighter(selection, 0.2), selection);
  if (table && table->separatorStyle() != TableView::SeparatorStyle::None)
    DrawingKit::line(cr, {0, b.height() - 0.5}, {b.width(), b.height() - 0.5}, table->separatorColor());
}

// `c` is the middle of the mark: at size 10 the tip lies 3.5 to its right, and the arms end 3.5 to
// its left, 6 above and below.
void chevron(cairo_t* cr, Point c, const Color& color, double size) {
  cairo_new_path(cr);
  cairo_move_to(cr, c.x - size * 0.35, c.y - size * 0.6);
  cairo_line_to(cr, c.x + size * 0.35, c.y);
  cairo_line_to(cr, c.x - size * 0.35, c.y + size * 0.6);
  DrawingKit::setColor(cr, color);
  cairo_set_line_width(cr, 3);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  cairo_stroke(cr);
}

void paintAccessory(cairo_t* cr, TableViewCell& cell, const Rect& b) {
  // The Delete button takes the accessory's place.
  if (cell.accessoryView() || cell.showingDeleteConfirmation()) return;
  auto type = cell.isEditing() ? cell.editingAccessoryType() : cell.accessoryType();
  bool lit = cell.isSelected() || cell.isHighlighted();
  Point c{b.maxX() - 20, b.midY()};
  switch (type) {
    case TableViewCell::AccessoryType::None: break;
    case TableViewCell::AccessoryType::DisclosureIndicator:
      chevron(cr, c, lit ? Color::white() : Color::fromWhite(0.5), 10);
      break;
    case TableViewCell::AccessoryType::DetailDisclosureButton:
      DrawingKit::fillCircle(cr, c, 12, Color::white());
      DrawingKit::fillCircle(cr, c, 10.5, DrawingKit::selectionBlue());
      chevron(cr, {c.x + 1, c.y}, Color::white(), 9);
      break;
    case TableViewCell::AccessoryType::Checkmark:
      cairo_new_path(cr);
      cairo_move_to(cr, c.x - 8, c.y);
      cairo_line_to(cr, c.x - 2, c.y + 7);
      cairo_line_to(cr, c.x + 9, c.y - 9);
      DrawingKit::setColor(cr, lit ? Color::white() : Color(0.2, 0.3, 0.55));
      cairo_set_line_width(cr, 3);
      cairo_stroke(cr);
      break;
  }
}

void paintDeleteControls(cairo_t* cr, TableViewCell& cell, const Rect& b) {
  if (cell.isEditing()) {
    Point c{b.minX() + 20, b.midY()};
    DrawingKit::fillCircle(cr, c, 11, Color::white());
    DrawingKit::fillCircle(cr, c, 9.5, Color(0.85, 0.1, 0.1));
    if (cell.showingDeleteConfirmation()) {
      DrawingKit::line(cr, {c.x, c.y - 5}, {c.x, c.y + 5}, Color::white(), 3);
    } else {
      DrawingKit::line(cr, {c.x - 5, c.y}, {c.x + 5, c.y}, Color::white(), 3);
    }
  }
  // Tested apart from editing: a cell can show its Delete button without being in editing mode,
  // and then has no round control.
  if (cell.showingDeleteConfirmation()) {
    // Where the cell says it lies, so that a tap finds it where it is drawn.
    Rect button = cell.deleteConfirmationButtonFrame();
    DrawingKit::fillGradient(cr, button, 5, Color(0.95, 0.35, 0.35), Color(0.75, 0.05, 0.05));
    DrawingKit::strokeRoundedRect(cr, button, 5, Color(0.5, 0, 0));
    DrawingKit::text(cr, cell.deleteConfirmationTitle(), button, Font::boldSystemFont(15), Color::white(),
                     graphics::TextAlignment::Center);
  }
}

}  // namespace

bool ListPainter::paint(cairo_t* cr, ui::View& view) {
  if (auto* cell = dynamic_cast<TableViewCell*>(&view)) {
    paintCell(cr, *cell);
    return true;
  }
  // A plain table's section headers are labels on a bar.
  if (auto* label = dynamic_cast<ui::Label*>(&view)) {
    // Only a label lying directly in a plain table can be a header. The loop compares it by
    // identity with the header view of each section, so other labels get no bar.
    auto* table = dynamic_cast<TableView*>(label->superview());
    if (!table || table->style() != TableView::Style::Plain) return false;
    for (int s = 0; s < table->numberOfSections(); ++s) {
      if (table->headerView(s).get() == label) {
        Rect b = DrawingKit::ownRect(*label);
        DrawingKit::fillGradient(cr, b, 0, Color(0.62, 0.67, 0.72, 0.95), Color(0.72, 0.76, 0.8, 0.95));
        return false;  // the label draws its text over the bar
      }
    }
  }
  return false;
}

bool ListPainter::paintForeground(cairo_t* cr, ui::View& view) {
  if (auto* table = dynamic_cast<TableView*>(&view)) {
    auto titles = table->sectionIndexTitles();
    if (titles.empty()) return false;
    Rect b = DrawingKit::ownRect(view);
    Font font = Font::boldSystemFont(12);
    // Rows of the index are 16 high until the titles no longer fit, then shrink, with 10 left over
    // for the margins. With 26 titles, a height of 300 gives 290 / 26, about 11.2 each, starting 5
    // from the top; a height of 460 gives the full 16, starting at 22. The empty case has returned
    // above, so the division is by at least 1.
    double step = std::min(16.0, (b.height() - 10) / double(titles.size()));
    double top = b.midY() - step * double(titles.size()) / 2;
    for (std::size_t i = 0; i < titles.size(); ++i)
      DrawingKit::text(cr, titles[i], Rect(b.maxX() - kIndexWidth, top + step * double(i), kIndexWidth, step), font,
                       Color(0.3, 0.35, 0.45), graphics::TextAlignment::Center, graphics::LineBreakMode::Clip);
    return true;
  }
  auto* cell = dynamic_cast<TableViewCell*>(&view);
  if (!cell) return false;
  Rect b = DrawingKit::ownRect(*cell);
  paintAccessory(cr, *cell, b);
  paintDeleteControls(cr, *cell, b);
  return true;
}

bool ListPainter::hasForeground(ui::View& view) {
  if (auto* table = dynamic_cast<TableView*>(&view)) return !table->sectionIndexTitles().empty();
  auto* cell = dynamic_cast<TableViewCell*>(&view);
  if (!cell) return false;
  // The round control is there throughout editing, so the editing accessory needs no test of its
  // own, and the line below has to judge only the normal accessory.
  if (cell->isEditing() || cell->showingDeleteConfirmation()) return true;
  // An accessory view draws itself; only a drawn accessory belongs to the foreground.
  return !cell->accessoryView() && cell->accessoryType() != TableViewCell::AccessoryType::None;
}

void ListPainter::addState(StateHash& hash, const ui::View& view) {
  if (auto* table = dynamic_cast<const TableView*>(&view)) {
    for (auto& title : const_cast<TableView*>(table)->sectionIndexTitles()) hash.add(title);
  }
  if (auto* cell = dynamic_cast<const TableViewCell*>(&view)) {
    hash.add(cell->isSelected()).add(cell->isHighlighted()).add(cell->isEditing()).add(cell->showingDeleteConfirmation());
    if (cell->showingDeleteConfirmation()) hash.add(cell->deleteConfirmationTitle());
    hash.add(int(cell->accessoryType())).add(int(cell->editingAccessoryType())).add(int(cell->selectionStyle()));
    // Presence is enough: the drawing here leaves out its accessory or highlight when such a view
    // exists, and reads nothing else from it.
    hash.add(cell->accessoryView() != nullptr).add(cell->selectedBackgroundView() != nullptr);
    if (auto* table = tableOf(*cell)) {
      hash.add(int(table->style())).add(int(table->separatorStyle())).add(table->separatorColor());
      if (table->style() == TableView::Style::Grouped) {
        // The place can change while the cell itself does not: a row added below the last one
        // takes the rounded bottom from it.
        RowPlace place = placeOf(*table, *cell);
        hash.add(place.first).add(place.last);
      }
    }
  }
}

void ListPainter::paintOverlay(cairo_t* cr, ui::View& view) {
  auto* scroll = dynamic_cast<ui::ScrollView*>(&view);
  if (!scroll) return;
  Rect b = DrawingKit::ownRect(view);
  if (!scroll->isDragging() && !scroll->isDecelerating()) return;
  Size content = scroll->contentSize();
  Point offset = scroll->contentOffset();
  Color ink = scroll->indicatorStyle() == 2 ? Color::fromWhite(1, 0.5) : Color::fromWhite(0, 0.5);
  if (scroll->showsVerticalScrollIndicator() && content.height > b.height()) {
    // The bar is to the track as the visible part is to the content, but at least 12 long; travel
    // leaves 2 free at both ends. A height of 400 over content of 1600 gives a length of 100 and a
    // travel of 296, so an offset of 600, half of the possible 1200, puts the bar at 150.
    double length = std::max(12.0, b.height() * b.height() / content.height);
    double travel = b.height() - length - 4;
    // The clamp holds the bar at its end when the content is pulled past its edge, and the divisor
    // of at least 1 keeps a tiny overflow from blowing up the ratio.
    double y = 2 + travel * std::clamp(offset.y / std::max(1.0, content.height - b.height()), 0.0, 1.0);
    DrawingKit::fillRoundedRect(cr, Rect(b.maxX() - 6, y, 4, length), 2, ink);
  }
  if (scroll->showsHorizontalScrollIndicator() && content.width > b.width()) {
    double length = std::max(12.0, b.width() * b.width() / content.width);
    double travel = b.width() - length - 4;
    double x = 2 + travel * std::clamp(offset.x / std::max(1.0, content.width - b.width()), 0.0, 1.0);
    DrawingKit::fillRoundedRect(cr, Rect(x, b.maxY() - 6, length, 4), 2, ink);
  }
}

}  // namespace platform::display
