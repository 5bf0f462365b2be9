/*
 * Lays rows out in sections down a scrolling view and holds cells for the rows in sight. Counts
 * come from the data source, heights and header views from the delegate; computeLayout turns them
 * into positions, and updateVisibleCells builds, places and recycles cells from those. Loading is
 * lazy: a new data source or delegate clears loaded_, and the next layout or query reloads.
 * Changes to rows and sections gather between beginUpdates and endUpdates, are checked against
 * fresh counts, then carry cells, selection and Delete button to their new places.
 */
#include "platform/ui/TableView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/graphics/StringDrawing.h"
#include "platform/ui/InconsistencyError.h"

namespace platform::ui {

namespace {

// Where a grouped table's section titles lie: in line with the rows' text, with room around their lines.
constexpr double kGroupedTitleIndent = 10;  // in from the rows' edge
// Added once to the height of the text, so the room above and below the lines shares it.
constexpr double kGroupedTitleMargin = 14;

// The arguments go straight to snprintf, so their types must match the pattern: an int for %d, a C
// string for %s.
template <typename... Args>
std::string format(const char* pattern, Args... args) {
  // A longer message is cut to 511 characters and the closing zero.
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, pattern, args...);
  return buffer;
}

// The new positions of the items that survive a change: survivors keep their order and fill the new
// positions that were not inserted. Returns, per old index, the new index or -1.
std::vector<int> mapSurvivors(int oldCount, int newCount, const std::set<int>& removed, const std::set<int>& inserted) {
  // Example: 4 old items, old 1 removed, new 0 inserted, 4 new items. The free slots are 1, 2 and
  // 3, the survivors 0, 2 and 3, and the result is {1, -1, 2, 3}.
  std::vector<int> freeSlots;
  for (int i = 0; i < newCount; ++i)
    if (!inserted.count(i)) freeSlots.push_back(i);
  std::vector<int> result(std::size_t(std::max(0, oldCount)), -1);
  std::size_t next = 0;
  for (int i = 0; i < oldCount; ++i) {
    if (removed.count(i)) continue;
    // With more survivors than free slots the rest stay at -1, as if removed; validate rules that
    // out for rows of sections that are not reloaded.
    if (next < freeSlots.size()) result[std::size_t(i)] = freeSlots[next++];
  }
  return result;
}

// Gives the row numbers of one section in the form mapSurvivors takes. Being a set, its size
// counts a row once even if it was named twice.
std::set<int> rowsIn(const std::set<IndexPath>& paths, int section) {
  std::set<int> rows;
  for (const auto& p : paths)
    if (p.section == section) rows.insert(p.row);
  return rows;
}


}  // namespace

// A delegate that does not override this gets the table's common row height, the same as a table
// without a delegate.
double TableViewDelegate::heightForRow(TableView& table, const IndexPath&) { return table.rowHeight(); }

// Grouped sections get 10 points above and below even without titles, which is what sets one group
// apart from the next; computeLayout uses these heights as fallbacks.
TableView::TableView(const Rect& frame, Style style) : ScrollView(frame), style_(style) {
  setBackgroundColor(style == Style::Grouped ? Color(0.77, 0.8, 0.84) : Color::white());
  if (style == Style::Grouped) {
    sectionHeaderHeight_ = 10;
    sectionFooterHeight_ = 10;
  }
}

TableView::~TableView() = default;

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource) {
  dataSource_ = std::move(dataSource);
  // The old counts and cells stay until the next layout or query finds the flag cleared and
  // reloads, so several setters in a row cost one load.
  loaded_ = false;
  setNeedsLayout();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate) {
  tableDelegate_ = delegate;
  // The scroll view keeps its own weak reference to the same object. Both must be set together, or
  // scrolling would be reported to a former delegate.
  ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
  loaded_ = false;
  setNeedsLayout();
}

void TableView::setRowHeight(double height) {
  rowHeight_ = height;
  // Works from the counts already held: positions move, but the data source is not asked how many
  // rows it has. Before the first load the new height is just stored.
  if (loaded_) computeLayout(counts_);
}

void TableView::setSectionHeaderHeight(double height) {
  sectionHeaderHeight_ = height;
  if (loaded_) computeLayout(counts_);
}

void TableView::setSectionFooterHeight(double height) {
  sectionFooterHeight_ = height;
  if (loaded_) computeLayout(counts_);
}

void TableView::setBackgroundView(std::shared_ptr<View> view) {
  if (backgroundView_) backgroundView_->removeFromSuperview();
  backgroundView_ = std::move(view);
  // Index 0 puts it behind the cells; updateVisibleCells relies on that place when it inserts
  // cells at index 1. Its frame is set there too.
  if (backgroundView_) insertSubviewAtIndex(backgroundView_, 0);
}

void TableView::setTableHeaderView(std::shared_ptr<View> view) {
  if (tableHeaderView_) tableHeaderView_->removeFromSuperview();
  tableHeaderView_ = std::move(view);
  if (tableHeaderView_) addSubview(tableHeaderView_);
  // The header's height shifts each section below it, so the whole layout is done again. A null
  // view removes the header and closes the gap.
  if (loaded_) computeLayout(counts_);
}

void TableView::setTableFooterView(std::shared_ptr<View> view) {
  if (tableFooterView_) tableFooterView_->removeFromSuperview();
  tableFooterView_ = std::move(view);
  if (tableFooterView_) addSubview(tableFooterView_);
  if (loaded_) computeLayout(counts_);
}

// --- Data

std::vector<int> TableView::askCounts() {
  // The answer is returned and not stored, because applyUpdate has to compare it with the old
  // counts_. No data source means no sections, and negative answers count as 0.
  std::vector<int> counts;
  auto source = dataSourceRef();
  if (!source) return counts;
  int sections = std::max(0, source->numberOfSections(*this));
  for (int s = 0; s < sections; ++s) counts.push_back(std::max(0, source->numberOfRows(*this, s)));
  return counts;
}

void TableView::ensureLoaded() {
  if (!loaded_) reloadData();
}

void TableView::reloadData() {
  // Comes first, while the cells showing the button are still in visible_ and a delegate told of a
  // swipe can be told of its end.
  hideDeleteConfirmation();
  // Set before the data source is asked: if it queries the table while answering, ensureLoaded
  // must not start another reload.
  loaded_ = true;
  // The cells go to the reuse pool before computeLayout asks for new ones, so the data source can
  // dequeue them at once.
  for (auto& [path, cell] : visible_) recycle(cell);
  visible_.clear();
  cellsBuiltOutOfWindow_ = false;
  counts_ = askCounts();
  // The selection is kept by position, not by content: section 0, row 3 stays selected while
  // section 0 has at least 4 rows.
  if (selected_ && (selected_->section >= int(counts_.size()) || selected_->row >= counts_[std::size_t(selected_->section)]))
    selected_.reset();
  changes_.push_back(Change{Change::Kind::ReloadData, {}, {}, RowAnimation::None});
  computeLayout(counts_);
}

int TableView::numberOfSections() {
  ensureLoaded();
  return int(counts_.size());
}

int TableView::numberOfRowsInSection(int section) {
  ensureLoaded();
  // An unknown section has 0 rows here; the methods that act on a row throw instead, through
  // checkIndexPath.
  if (section < 0 || section >= int(counts_.size())) return 0;
  return counts_[std::size_t(section)];
}

// Hands out the cell put back last under this identifier, after prepareForReuse. Null means the
// pool has none, and the data source has to make a cell itself.
std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier) {
  auto it = reusable_.find(identifier);
  if (it == reusable_.end() || it->second.empty()) return nullptr;
  auto cell = it->second.back();
  // Taken out of the pool before it is returned, so that one cell cannot serve two rows.
  it->second.pop_back();
  cell->prepareForReuse();
  return cell;
}

void TableView::recycle(const std::shared_ptr<TableViewCell>& cell) {
  cell->removeFromSuperview();
  // A cell without an identifier could not be found again by dequeueReusableCell, so the table
  // lets go of it.
  if (!cell->reuseIdentifier().empty()) reusable_[cell->reuseIdentifier()].push_back(cell);
}

// Rebuilds the positions from the given counts, top to bottom, with y as the running edge. Titles,
// header and footer views and heights are asked for anew each time, so a change of width or height
// needs nothing but another call. Ends by refreshing the cells, whose frames come from the new
// positions.
void TableView::computeLayout(const std::vector<int>& counts) {
  auto source = dataSourceRef();
  auto delegate = delegateRef();
  double width = bounds().size.width;
  // The old header and footer views must leave the table before sections_ is overwritten, since
  // that is where the table finds them.
  for (auto& section : sections_) {
    if (section.header) section.header->removeFromSuperview();
    if (section.footer) section.footer->removeFromSuperview();
  }
  sections_.assign(counts.size(), SectionLayout{});
  double y = 0;
  if (tableHeaderView_) {
    Rect f = tableHeaderView_->frame();
    // The view is stretched to the table's width but keeps its own height, which pushes the first
    // section down.
    tableHeaderView_->setFrame(Rect(0, 0, width, f.height()));
    y += f.height();
  }
  for (std::size_t s = 0; s < counts.size(); ++s) {
    auto& section = sections_[s];
    int si = int(s);
    section.top = y;
    if (source) {
      section.headerTitle = source->titleForHeader(*this, si);
      section.footerTitle = source->titleForFooter(*this, si);
    }
    if (delegate) {
      section.header = delegate->viewForHeader(*this, si);
      section.footer = delegate->viewForFooter(*this, si);
    }
    // No value means the delegate leaves the height to the table; a value, 0 included, replaces
    // the fallback worked out below.
    std::optional<double> header = delegate ? delegate->heightForHeader(*this, si) : std::nullopt;
    std::optional<double> footer = delegate ? delegate->heightForFooter(*this, si) : std::nullopt;
    bool hasHeader = section.header || (section.headerTitle && !section.headerTitle->empty());
    bool hasFooter = section.footer || (section.footerTitle && !section.footerTitle->empty());
    const bool grouped = style_ == Style::Grouped;
    // Titled means the table makes the label itself. A view from the delegate wins over a title,
    // and then the title's font, inset and measured height do not apply.
    const bool titledHeader = !section.header && hasHeader;
    const bool titledFooter = !section.footer && hasFooter;
    const Font headerFont = Font::boldSystemFont(grouped ? 17 : 18);
    const Font footerFont = Font::systemFont(15);
    // A grouped table's titles lie within its rows' inset, on as many lines as they need.
    const double titleInset = grouped ? std::min(groupedCellMargin(width) + kGroupedTitleIndent, width / 2) : 0;
    // In a grouped table 320 wide the inset is 10 + 10 = 20 and the title gets 280. In a very
    // narrow table the inset stops at half the width, so this does not fall below 0.
    const double titleWidth = std::max(0.0, width - 2 * titleInset);
    auto titleHeight = [&](const std::string& title, const Font& font, double fallback) {
      // The height of 10000 is a bound no ordinary title reaches, so the text wraps at titleWidth
      // and reports the height it needs.
      double text = graphics::StringDrawing::sizeWithFont(title, font, Size{titleWidth, 10000}).height;
      // Text 20.4 high gives 21 + 14 = 35, which beats a fallback of 10; a taller
      // sectionHeaderHeight_ or sectionFooterHeight_ would win instead.
      return std::max(fallback, std::ceil(text) + kGroupedTitleMargin);
    };
    // A plain table gives no room to a section without title or view; a grouped one keeps the gap
    // between its groups.
    double headerFallback = hasHeader || grouped ? sectionHeaderHeight_ : 0;
    double footerFallback = hasFooter || grouped ? sectionFooterHeight_ : 0;
    if (grouped && titledHeader) headerFallback = titleHeight(*section.headerTitle, headerFont, headerFallback);
    if (grouped && titledFooter) footerFallback = titleHeight(*section.footerTitle, footerFont, footerFallback);
    section.headerHeight = header.value_or(headerFallback);
    section.footerHeight = footer.value_or(footerFallback);
    // A delegate that answers a height of 0 suppresses the title's label.
    if (titledHeader && section.headerHeight > 0) {
      auto label = std::make_shared<Label>();
      label->setText(*section.headerTitle);
      label->setFont(headerFont);
      label->setBackgroundColor(Color::clear());
      // 0 lifts the limit on lines, to match the wrapped height measured above.
      if (grouped) label->setNumberOfLines(0);
      section.header = label;
    }
    if (titledFooter && section.footerHeight > 0) {
      auto label = std::make_shared<Label>();
      label->setText(*section.footerTitle);
      label->setFont(footerFont);
      label->setTextAlignment(TextAlignment::Center);
      label->setBackgroundColor(Color::clear());
      if (grouped) label->setNumberOfLines(0);
      section.footer = label;
    }
    if (section.header) {
      // Labels are inset to line up with the rows' text; a delegate's own view gets the full
      // width.
      double inset = titledHeader ? titleInset : 0;
      section.header->setFrame(Rect(inset, y, width - 2 * inset, section.headerHeight));
      addSubview(section.header);
    }
    y += section.headerHeight;
    // One entry more than there are rows: the last is the end of the last row. With a header of 10
    // and two rows of 44 from y = 0 the entries are 10, 54 and 98.
    section.rowTops.reserve(std::size_t(counts[s]) + 1);
    for (int r = 0; r < counts[s]; ++r) {
      section.rowTops.push_back(y);
      y += delegate ? delegate->heightForRow(*this, IndexPath{si, r}) : rowHeight_;
    }
    // Pushed for an empty section too, so rowTops is never empty after a layout;
    // indexPathsForRowsInRect starts at its second entry and depends on this.
    section.rowTops.push_back(y);
    if (section.footer) {
      double inset = titledFooter ? titleInset : 0;
      section.footer->setFrame(Rect(inset, y, width - 2 * inset, section.footerHeight));
      addSubview(section.footer);
    }
    y += section.footerHeight;
    // Includes the footer, so the next section's top equals this bottom and the sections leave no
    // gaps.
    section.bottom = y;
  }
  if (tableFooterView_) {
    Rect f = tableFooterView_->frame();
    tableFooterView_->setFrame(Rect(0, y, width, f.height()));
    y += f.height();
  }
  // Must come after the last addition to y, as it sets how far the table can scroll.
  setContentSize({width, y});
  updateVisibleCells();
}

// Brings visible_ in line with the part of the content in sight: cells out of sight are recycled,
// missing ones are asked for, and those present are placed again. Scrolling, layout and changes of
// data come through here.
void TableView::updateVisibleCells() {
  // Data source and delegate are called below and may scroll or query the table. The flag turns
  // such a nested call away, which would otherwise change visible_ under the running loops.
  if (!loaded_ || updatingCells_) return;
  updatingCells_ = true;
  // Clears the flag on each way out, also when a missing cell throws; left set, it would stop the
  // table from updating its cells again.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{updatingCells_};

  auto wanted = indexPathsForRowsInRect(bounds());
  std::set<IndexPath> wantedSet(wanted.begin(), wanted.end());
  // Runs before new cells are asked for, so a row scrolling in can take the cell of a row that has
  // just scrolled out.
  for (auto it = visible_.begin(); it != visible_.end();) {
    if (wantedSet.count(it->first)) {
      ++it;
      continue;
    }
    recycle(it->second);
    it = visible_.erase(it);
  }
  auto source = dataSourceRef();
  auto delegate = delegateRef();
  for (const auto& path : wanted) {
    auto found = visible_.find(path);
    std::shared_ptr<TableViewCell> cell;
    if (found != visible_.end()) {
      cell = found->second;
    } else {
      // Without a data source the missing rows stay blank; the background below is still placed.
      if (!source) break;
      cell = source->cellForRow(*this, path);
      // Remembered for didMoveToWindow, which asks for these rows again once the table is in a
      // window.
      if (!window()) cellsBuiltOutOfWindow_ = true;
      if (!cell)
        throw InconsistencyError(format("the table's data source returned no cell for row %d in section %d",
                                        path.row, path.section));
      // Stored before the calls below, so cellForRow already finds the cell when the delegate asks
      // from willDisplayCell.
      visible_[path] = cell;
      // A reused cell may still carry the state of its former row, so selection, editing and
      // Delete button are set from the table's own state.
      cell->setSelected(selected_ && *selected_ == path, false);
      cell->setEditing(editing_ && canEditRow(path), false);
      cell->setShowingDeleteConfirmation(deleteConfirmation_ == path);
      // Comes after the table's settings, so what the delegate changes on the cell is not
      // overwritten by them.
      if (delegate) delegate->willDisplayCell(*this, *cell, path);
      // Cells go in at the bottom of the stack, just above the background if there is one, so
      // headers, footers and other subviews stay on top of them.
      if (backgroundView_)
        insertSubviewAtIndex(cell, 1);
      else
        insertSubviewAtIndex(cell, 0);
    }
    // Done for cells already present as well: after an update or a change of width the same cell
    // can belong at another place.
    cell->setFrame(cellFrameForRow(path));
    cell->layoutIfNeeded();
  }
  // The bounds move with the scroll offset, so giving the background the same rectangle keeps it
  // still while the rows scroll over it.
  if (backgroundView_) backgroundView_->setFrame(bounds());
}

namespace {
// One reporter serves all tables. While it is empty, applyUpdate throws its InconsistencyError to
// the caller.
TableView::InconsistencyReporter& inconsistencyReporter() {
  static TableView::InconsistencyReporter reporter;
  return reporter;
}
}  // namespace

void TableView::setInconsistencyReporter(InconsistencyReporter reporter) { inconsistencyReporter() = std::move(reporter); }

// Calls nest: the changes are applied when the outermost endUpdates brings the depth back to 0.
void TableView::beginUpdates() { ++pending_.depth; }

void TableView::endUpdates() {
  // An endUpdates without a matching beginUpdates does nothing, so the depth cannot go negative.
  if (pending_.depth == 0) return;
  if (--pending_.depth > 0) return;
  // The batch is taken out and pending_ made new before it is applied, so an update begun from a
  // callback meanwhile starts a batch of its own.
  PendingUpdate update = std::move(pending_);
  pending_ = PendingUpdate{};
  applyUpdate(std::move(update));
}

// The paths count rows as they are after the update. The inner begin and end make a lone call
// apply at once, while inside an open batch the depth goes from 1 to 2 and back, and nothing is
// applied yet.
void TableView::insertRows(const std::vector<IndexPath>& rows, RowAnimation animation) {
  beginUpdates();
  pending_.insertRows.insert(rows.begin(), rows.end());
  changes_.push_back(Change{Change::Kind::InsertRows, rows, {}, animation});
  endUpdates();
}

// The paths count rows as they were before the update, whatever else the batch holds: to delete
// the first two rows, name rows 0 and 1, not row 0 twice.
void TableView::deleteRows(const std::vector<IndexPath>& rows, RowAnimation animation) {
  beginUpdates();
  pending_.deleteRows.insert(rows.begin(), rows.end());
  changes_.push_back(Change{Change::Kind::DeleteRows, rows, {}, animation});
  endUpdates();
}

// Numbered as before the update. The row's cell is recycled and asked for again; the number of
// rows does not change by it.
void TableView::reloadRows(const std::vector<IndexPath>& rows, RowAnimation animation) {
  beginUpdates();
  pending_.reloadRows.insert(rows.begin(), rows.end());
  changes_.push_back(Change{Change::Kind::ReloadRows, rows, {}, animation});
  endUpdates();
}

// Numbered as after the update. The rows of a new section come with it and need no insertRows.
void TableView::insertSections(const std::vector<int>& sections, RowAnimation animation) {
  beginUpdates();
  pending_.insertSections.insert(sections.begin(), sections.end());
  changes_.push_back(Change{Change::Kind::InsertSections, {}, sections, animation});
  endUpdates();
}

// Numbered as before the update; the section's rows go with it.
void TableView::deleteSections(const std::vector<int>& sections, RowAnimation animation) {
  beginUpdates();
  pending_.deleteSections.insert(sections.begin(), sections.end());
  changes_.push_back(Change{Change::Kind::DeleteSections, {}, sections, animation});
  endUpdates();
}

// Numbered as before the update. Besides redrawing, a reload frees the section from the check on
// its row count.
void TableView::reloadSections(const std::vector<int>& sections, RowAnimation animation) {
  beginUpdates();
  pending_.reloadSections.insert(sections.begin(), sections.end());
  changes_.push_back(Change{Change::Kind::ReloadSections, {}, sections, animation});
  endUpdates();
}

// Throws at the first change that does not fit. Deletes and reloads are held against the old
// counts_, inserts against newCounts. The range checks come first because the arithmetic after
// them uses these numbers as indexes.
void TableView::validate(const PendingUpdate& u, const std::vector<int>& newCounts) const {
  const int oldSections = int(counts_.size()), newSections = int(newCounts.size());
  for (int s : u.deleteSections)
    if (s < 0 || s >= oldSections)
      throw InconsistencyError(format("attempt to delete section %d, but there are only %d sections before the update",
                                      s, oldSections));
  for (int s : u.reloadSections)
    if (s < 0 || s >= oldSections)
      throw InconsistencyError(format("attempt to reload section %d, but there are only %d sections before the update",
                                      s, oldSections));
  for (const auto& p : u.deleteRows) {
    if (p.section < 0 || p.section >= oldSections)
      throw InconsistencyError(format("attempt to delete row %d from section %d, but there are only %d sections before "
                                      "the update", p.row, p.section, oldSections));
    if (p.row < 0 || p.row >= counts_[std::size_t(p.section)])
      throw InconsistencyError(format("attempt to delete row %d from section %d which only contains %d rows before the "
                                      "update", p.row, p.section, counts_[std::size_t(p.section)]));
  }
  for (const auto& p : u.reloadRows) {
    if (p.section < 0 || p.section >= oldSections || p.row < 0 || p.row >= counts_[std::size_t(p.section)])
      throw InconsistencyError(format("attempt to reload row %d from section %d which does not exist before the update",
                                      p.row, p.section));
  }
  for (int s : u.insertSections)
    if (s < 0 || s >= newSections)
      throw InconsistencyError(format("attempt to insert section %d but there are only %d sections after the update", s,
                                      newSections));
  for (const auto& p : u.insertRows) {
    if (p.section < 0 || p.section >= newSections)
      throw InconsistencyError(format("attempt to insert row %d into section %d, but there are only %d sections after "
                                      "the update", p.row, p.section, newSections));
    if (p.row < 0 || p.row >= newCounts[std::size_t(p.section)])
      throw InconsistencyError(format("attempt to insert row %d into section %d, but there are only %d rows in section "
                                      "%d after the update", p.row, p.section, newCounts[std::size_t(p.section)],
                                      p.section));
  }
  int inserted = int(u.insertSections.size()), deleted = int(u.deleteSections.size());
  // Example: 3 sections, 1 inserted and 2 deleted must leave 2. Reloads do not enter the sum.
  if (newSections != oldSections + inserted - deleted)
    throw InconsistencyError(format(
        "Invalid update: invalid number of sections. The number of sections contained in the table view after the "
        "update (%d) must be equal to the number of sections contained in the table view before the update (%d), plus "
        "or minus the number of sections inserted or deleted (%d inserted, %d deleted).",
        newSections, oldSections, inserted, deleted));
  auto sectionMap = mapSurvivors(oldSections, newSections, u.deleteSections, u.insertSections);
  for (int old = 0; old < oldSections; ++old) {
    int now = sectionMap[std::size_t(old)];
    // A deleted section has no new count to compare, and a reloaded one may come back with a
    // different number of rows.
    if (now < 0 || u.reloadSections.count(old)) continue;
    // Inserted rows are looked up by the section's new number, deleted ones by its old number.
    // With counts {2, 3}, section 0 deleted and row 3 inserted in section 0, old section 1 is now
    // section 0 and must hold 3 + 1 = 4 rows.
    int rowsInserted = int(rowsIn(u.insertRows, now).size());
    int rowsDeleted = int(rowsIn(u.deleteRows, old).size());
    int before = counts_[std::size_t(old)], after = newCounts[std::size_t(now)];
    if (after != before + rowsInserted - rowsDeleted)
      throw InconsistencyError(format(
          "Invalid update: invalid number of rows in section %d. The number of rows contained in an existing section "
          "after the update (%d) must be equal to the number of rows contained in that section before the update (%d), "
          "plus or minus the number of rows inserted or deleted from that section (%d inserted, %d deleted).",
          now, after, before, rowsInserted, rowsDeleted));
  }
}

void TableView::applyUpdate(PendingUpdate u) {
  if (!loaded_) {
    // Nothing was shown yet: the table just loads what the data source has now.
    reloadData();
    return;
  }
  // The data source must already hold the changed data when the batch ends, since this is where it
  // is asked for the new counts.
  std::vector<int> newCounts = askCounts();
  try {
    validate(u, newCounts);
  } catch (const InconsistencyError& error) {
    // Leave the table showing the data source's present state for whoever carries on.
    reloadData();
    // Without a reporter the caller gets the error; with one, the error is passed on and the
    // program continues with the reloaded table.
    if (!inconsistencyReporter()) throw;
    inconsistencyReporter()(*this, error.what());
    return;
  }

  auto sectionMap = mapSurvivors(int(counts_.size()), int(newCounts.size()), u.deleteSections, u.insertSections);
  // Gives the new place of an old path, or none if the row is gone or has to be drawn anew. It
  // reads the old counts_, so it must run before they are replaced.
  auto mapPath = [&](const IndexPath& p) -> std::optional<IndexPath> {
    int section = sectionMap[std::size_t(p.section)];
    if (section < 0 || u.reloadSections.count(p.section) || u.deleteRows.count(p) || u.reloadRows.count(p))
      return std::nullopt;
    // Rows are matched within the section: with 5 rows, row 1 deleted and a new row 0 inserted,
    // old row 0 becomes row 1 while old row 2 stays row 2.
    auto rowMap = mapSurvivors(counts_[std::size_t(p.section)], newCounts[std::size_t(section)],
                               rowsIn(u.deleteRows, p.section), rowsIn(u.insertRows, section));
    int row = rowMap[std::size_t(p.row)];
    if (row < 0) return std::nullopt;
    return IndexPath{section, row};
  };

  // Built as a separate map because old and new paths overlap: moving row 0 to row 1 in place
  // would overwrite the cell that row 1 still holds.
  std::map<IndexPath, std::shared_ptr<TableViewCell>> kept;
  for (auto& [path, cell] : visible_) {
    if (auto moved = mapPath(path))
      kept[*moved] = cell;
    else
      recycle(cell);
  }
  visible_ = std::move(kept);
  if (selected_) {
    // A reloaded row stays selected; a deleted one loses the selection.
    if (u.reloadRows.count(*selected_))
      ;
    else
      selected_ = mapPath(*selected_);
  }
  // The Delete button moves with its row, and goes with it.
  if (deleteConfirmation_) {
    if (auto moved = mapPath(*deleteConfirmation_))
      deleteConfirmation_ = moved;
    else
      hideDeleteConfirmation();
  }
  // From here on the old numbering is gone; computeLayout then places the kept cells and asks for
  // those still missing.
  counts_ = std::move(newCounts);
  computeLayout(counts_);
}

// --- Geometry

Rect TableView::rectForSection(int section) {
  ensureLoaded();
  // An unknown section gives an empty rectangle, not an error; the other rectangle lookups do the
  // same.
  if (section < 0 || section >= int(sections_.size())) return Rect();
  const auto& s = sections_[std::size_t(section)];
  return Rect(0, s.top, bounds().size.width, s.bottom - s.top);
}

// Guards the calls that act on one row. The operation's name starts the message, so the error
// shows which call had the bad path.
void TableView::checkIndexPath(const IndexPath& p, const char* operation) {
  ensureLoaded();
  if (p.section < 0 || p.section >= int(counts_.size()) || p.row < 0 || p.row >= counts_[std::size_t(p.section)])
    throw InconsistencyError(format("%s: invalid index path (section %d, row %d)", operation, p.section, p.row));
}

Rect TableView::rectForRow(const IndexPath& p) {
  ensureLoaded();
  if (p.section < 0 || p.section >= int(sections_.size())) return Rect();
  const auto& tops = sections_[std::size_t(p.section)].rowTops;
  // Compares with row + 1 because the last entry of rowTops is an end and not a row: 3 entries
  // mean rows 0 and 1.
  if (p.row < 0 || std::size_t(p.row) + 1 >= tops.size()) return Rect();
  return Rect(0, tops[std::size_t(p.row)], bounds().size.width, tops[std::size_t(p.row) + 1] - tops[std::size_t(p.row)]);
}

// Space left and right of a grouped table's cells: 10 at a width of 320, 30 at 500, 45 at 768.
// Section titles start from the same margin.
double TableView::groupedCellMargin(double tableWidth) {
  if (tableWidth < 400) return 10;
  if (tableWidth < 700) return 30;
  return 45;
}

// rectForRow spans the table's full width; a grouped cell is drawn narrower. At a width of 320 it
// starts at x = 10 and is 300 wide.
Rect TableView::cellFrameForRow(const IndexPath& indexPath) {
  Rect row = rectForRow(indexPath);
  if (style_ != Style::Grouped) return row;
  // Stops at half the width, so a table 16 wide gives a cell of width 0 and not a negative one.
  double margin = std::min(groupedCellMargin(row.width()), row.width() / 2);
  return Rect(row.minX() + margin, row.minY(), row.width() - 2 * margin, row.height());
}

Rect TableView::rectForHeaderInSection(int section) {
  ensureLoaded();
  if (section < 0 || section >= int(sections_.size())) return Rect();
  const auto& s = sections_[std::size_t(section)];
  return Rect(0, s.top, bounds().size.width, s.headerHeight);
}

Rect TableView::rectForFooterInSection(int section) {
  ensureLoaded();
  if (section < 0 || section >= int(sections_.size())) return Rect();
  const auto& s = sections_[std::size_t(section)];
  // Measured up from the section's bottom, where computeLayout put the footer.
  return Rect(0, s.bottom - s.footerHeight, bounds().size.width, s.footerHeight);
}

std::vector<IndexPath> TableView::indexPathsForRowsInRect(const Rect& rect) {
  ensureLoaded();
  std::vector<IndexPath> result;
  double top = rect.minY(), bottom = rect.maxY();
  for (std::size_t s = 0; s < sections_.size(); ++s) {
    const auto& section = sections_[s];
    // Skips sections that lie outside or just touch an edge; an empty section at the very top edge
    // is left out too.
    if (section.bottom <= top || section.top >= bottom) continue;
    const auto& tops = section.rowTops;
    // The first row whose end lies below the top edge.
    auto first = std::upper_bound(tops.begin() + 1, tops.end(), top);
    // Each entry from the second on is a row's end, and the one before it is that row's top. With
    // entries 10, 54, 98 and a top edge of 54, the search lands on 98, so the first row is row 1.
    for (auto it = first; it != tops.end(); ++it) {
      double rowTop = *(it - 1);
      if (rowTop >= bottom) break;
      // A row of height 0 is never in sight, so it gets no cell.
      if (*it > rowTop) result.push_back(IndexPath{int(s), int(it - tops.begin()) - 1});
    }
  }
  return result;
}

// Goes by height alone: the point's x is ignored, so the margin beside a grouped cell counts as
// its row.
std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point point) {
  // The strip is 1 high and can touch two rows: at y = 53.5 it reaches past a border at 54. The
  // test on the exact point picks the right one.
  for (const auto& p : indexPathsForRowsInRect(Rect(0, point.y, 1, 1)))
    if (rectForRow(p).contains({0, point.y})) return p;
  return std::nullopt;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
  ensureLoaded();
  // Brings the cells up to date first, so the answer fits the present scroll offset even before
  // the next layout.
  updateVisibleCells();
  std::vector<IndexPath> result;
  for (const auto& [path, cell] : visible_) result.push_back(path);
  return result;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() {
  ensureLoaded();
  std::vector<std::shared_ptr<TableViewCell>> result;
  for (const auto& [path, cell] : visible_) result.push_back(cell);
  return result;
}

// Null for a row out of sight, even if it exists: cells live in visible_ just while their row
// shows.
std::shared_ptr<TableViewCell> TableView::cellForRow(const IndexPath& indexPath) {
  ensureLoaded();
  auto it = visible_.find(indexPath);
  return it == visible_.end() ? nullptr : it->second;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell* cell) {
  for (const auto& [path, visible] : visible_)
    if (visible.get() == cell) return path;
  return std::nullopt;
}

void TableView::scrollToRow(const IndexPath& indexPath, ScrollPosition position, bool animated) {
  checkIndexPath(indexPath, "scrollToRow");
  Rect row = rectForRow(indexPath);
  double height = bounds().size.height;
  double y = contentOffset().y;
  // Example with a table 400 high and a row from 440 to 484: Top gives 440, Middle 462 - 200 =
  // 262, Bottom 484 - 400 = 84.
  switch (position) {
    case ScrollPosition::Top: y = row.minY(); break;
    case ScrollPosition::Middle: y = row.midY() - height / 2; break;
    case ScrollPosition::Bottom: y = row.maxY() - height; break;
    case ScrollPosition::None:
      // None moves as little as it can: a row above the view goes to the top edge, one below to
      // the bottom edge, and a row fully in sight leaves the offset alone.
      if (row.minY() < y)
        y = row.minY();
      else if (row.maxY() > y + height)
        y = row.maxY() - height;
      break;
  }
  // Keeps the offset within the content, so a row near the end asked for at Top may stop lower
  // down.
  y = std::clamp(y, minimumContentOffset().y, maximumContentOffset().y);
  setContentOffset({contentOffset().x, y}, animated);
}

std::optional<std::string> TableView::headerTitle(int section) {
  ensureLoaded();
  return section >= 0 && section < int(sections_.size()) ? sections_[std::size_t(section)].headerTitle : std::nullopt;
}

std::optional<std::string> TableView::footerTitle(int section) {
  ensureLoaded();
  return section >= 0 && section < int(sections_.size()) ? sections_[std::size_t(section)].footerTitle : std::nullopt;
}

std::shared_ptr<View> TableView::headerView(int section) {
  ensureLoaded();
  // The delegate's view or the label made for the title; null if the section has neither.
  return section >= 0 && section < int(sections_.size()) ? sections_[std::size_t(section)].header : nullptr;
}

std::shared_ptr<View> TableView::footerView(int section) {
  ensureLoaded();
  return section >= 0 && section < int(sections_.size()) ? sections_[std::size_t(section)].footer : nullptr;
}

std::vector<std::string> TableView::sectionIndexTitles() {
  // Asked for on each call and not stored, so a changed list shows at once.
  auto source = dataSourceRef();
  return source ? source->sectionIndexTitles(*this) : std::vector<std::string>{};
}

// --- Selection and editing

void TableView::selectRow(const std::optional<IndexPath>& indexPath, bool animated, ScrollPosition position) {
  // The old cell is cleared first, since the table keeps a single selection. The delegate's select
  // and deselect calls are left to userSelectRow.
  if (selected_) {
    if (auto cell = cellForRow(*selected_)) cell->setSelected(false, animated);
  }
  selected_.reset();
  // No path means the call was made to clear the selection.
  if (!indexPath) return;
  checkIndexPath(*indexPath, "selectRow");
  // Set before scrolling, because cells built on the way read selected_ to decide how they look.
  selected_ = indexPath;
  if (position != ScrollPosition::None) scrollToRow(*indexPath, position, animated);
  // Looked up after the scroll, which may just have built the cell. A row still out of sight gets
  // its look when updateVisibleCells builds it.
  if (auto cell = cellForRow(*indexPath)) cell->setSelected(true, animated);
}

void TableView::deselectRow(const IndexPath& indexPath, bool animated) {
  if (auto cell = cellForRow(indexPath)) cell->setSelected(false, animated);
  // Deselecting some other row leaves the table's selection as it is.
  if (selected_ && *selected_ == indexPath) selected_.reset();
}

void TableView::setEditing(bool editing, bool animated) {
  // A button opened by a swipe belongs to the former mode, so it is closed and its editing ended
  // before the mode changes.
  hideDeleteConfirmation();
  editing_ = editing;
  // A row the data source does not let edit shows no editing control.
  for (auto& [path, cell] : visible_) cell->setEditing(editing && canEditRow(path), animated);
}

// Follows a tap through: the delegate may refuse or redirect it, the old row is deselected, then
// the new one is selected and reported. False means nothing was selected.
bool TableView::userSelectRow(const IndexPath& indexPath) {
  checkIndexPath(indexPath, "userSelectRow");
  if (!allowsSelection_ || (editing_ && !allowsSelectionDuringEditing_)) return false;
  auto delegate = delegateRef();
  // The answer may name another row, which is then selected in place of the one tapped; no value
  // refuses the tap.
  std::optional<IndexPath> target = delegate ? delegate->willSelectRow(*this, indexPath) : indexPath;
  if (!target) return false;
  checkIndexPath(*target, "willSelectRow's answer");
  // Tapping the selected row again skips the deselection, yet didSelectRow is still called below.
  if (selected_ && *selected_ != *target) {
    IndexPath previous = *selected_;
    // The delegate may name another row to deselect, or none; with none the old cell keeps its
    // look while selected_ moves on to the new row.
    std::optional<IndexPath> deselect = delegate ? delegate->willDeselectRow(*this, previous) : previous;
    if (deselect) {
      deselectRow(*deselect, false);
      if (delegate) delegate->didDeselectRow(*this, *deselect);
    }
  }
  selected_ = target;
  if (auto cell = cellForRow(*target)) cell->setSelected(true, false);
  // Comes last, so the delegate sees the new selection in place.
  if (delegate) delegate->didSelectRow(*this, *target);
  return true;
}

namespace {
// The one table on screen whose row shows its Delete button.
std::weak_ptr<TableView>& tableShowingConfirmation() {
  // Weak, so being remembered here does not keep a closed table alive.
  static std::weak_ptr<TableView> table;
  return table;
}
}  // namespace

std::shared_ptr<TableView> TableView::tableShowingDeleteConfirmation() {
  auto table = tableShowingConfirmation().lock();
  // Being remembered is not enough: the table must still hold a confirmation, or the answer is
  // null.
  return table && table->deleteConfirmation_ ? table : nullptr;
}

bool TableView::canEditRow(const IndexPath& indexPath) {
  auto source = dataSourceRef();
  // Without a data source no row can be edited, as there is nobody to carry the edit out.
  return source && source->canEditRow(*this, indexPath);
}

bool TableView::canDeleteRow(const IndexPath& indexPath) {
  auto delegate = delegateRef();
  // The data source's refusal settles it, before the delegate is asked for a style. Without a
  // delegate an editable row can be deleted.
  if (!canEditRow(indexPath)) return false;
  return !delegate || delegate->editingStyleForRow(*this, indexPath) == TableViewCell::EditingStyle::Delete;
}

// At most one row shows its button, so an open one is closed first, in whichever remembered table
// it is, then in this one.
void TableView::showDeleteConfirmation(const IndexPath& indexPath, bool bySwipe) {
  if (auto other = tableShowingDeleteConfirmation()) other->hideDeleteConfirmation();
  hideDeleteConfirmation();  // a table that is not shared is not known as the one showing
  auto delegate = delegateRef();
  // A swipe opens an editing of its own, and willBeginEditingRow is answered by didEndEditingRow
  // when the button goes. In editing mode the control opens no such pair.
  if (bySwipe && delegate) delegate->willBeginEditingRow(*this, indexPath);
  deleteConfirmation_ = indexPath;
  deleteConfirmationBySwipe_ = bySwipe;
  tableShowingConfirmation() = sharedAs<TableView>();
  // A row out of sight has no cell to change now; updateVisibleCells turns its button on when the
  // cell is built.
  if (auto cell = cellForRow(indexPath)) {
    cell->setDeleteConfirmationTitle(delegate ? delegate->titleForDeleteConfirmationButton(*this, indexPath) : "Delete");
    cell->setShowingDeleteConfirmation(true);
  }
}

// Clears the confirmation and returns what it was, without telling the delegate. Whoever takes it
// has to report the end if the second value, by swipe, is true.
std::optional<std::pair<IndexPath, bool>> TableView::takeDeleteConfirmation() {
  if (!deleteConfirmation_) return std::nullopt;
  std::pair<IndexPath, bool> taken{*deleteConfirmation_, deleteConfirmationBySwipe_};
  deleteConfirmation_.reset();
  deleteConfirmationBySwipe_ = false;
  // Another table may have been remembered since, and its entry must stay.
  if (tableShowingConfirmation().lock().get() == this) tableShowingConfirmation().reset();
  for (auto& [path, cell] : visible_) cell->setShowingDeleteConfirmation(false);
  return taken;
}

void TableView::hideDeleteConfirmation() {
  auto taken = takeDeleteConfirmation();
  // Nothing was open, or it was opened by the control in editing mode, where the delegate was told
  // of no beginning.
  if (!taken || !taken->second) return;
  if (auto delegate = delegateRef()) delegate->didEndEditingRow(*this, taken->first);
}

bool TableView::userSwipeRow(const IndexPath& indexPath) {
  checkIndexPath(indexPath, "userSwipeRow");
  // In editing mode the row's delete control does this job, so a swipe is refused.
  if (editing_ || !canDeleteRow(indexPath)) return false;
  // A second swipe on the same row leaves the button open and does not tell the delegate of
  // another beginning.
  if (deleteConfirmation_ != indexPath) showDeleteConfirmation(indexPath, true);
  return true;
}

bool TableView::userTapDeleteControl(const IndexPath& indexPath) {
  checkIndexPath(indexPath, "userTapDeleteControl");
  if (!editing_ || !canDeleteRow(indexPath)) return false;
  // The control works as a toggle: a second tap on the same row closes the button again.
  if (deleteConfirmation_ == indexPath)
    hideDeleteConfirmation();
  else
    showDeleteConfirmation(indexPath, false);
  return true;
}

bool TableView::userTapDeleteConfirmation() {
  auto source = dataSourceRef();
  if (!deleteConfirmation_ || !source) return false;
  // The data source may drop the table's last owner while it deletes (a screen that closes).
  auto keep = sharedAs<TableView>();
  // Taken before the commit: the data source may delete the row in there, and applyUpdate would
  // otherwise close the button and report the end of editing too early. This way it is reported
  // once, after the deletion.
  auto [path, bySwipe] = *takeDeleteConfirmation();
  source->commitEditingStyle(*this, TableViewCell::EditingStyle::Delete, path);
  // The delegate is fetched after the commit, which may have changed or removed it.
  if (bySwipe)
    if (auto delegate = delegateRef()) delegate->didEndEditingRow(*this, path);
  return true;
}

bool TableView::userSwipeToDelete(const IndexPath& indexPath, bool confirm) {
  if (!userSwipeRow(indexPath)) return false;
  // Without confirm the swipe is all, and the button stays open.
  return !confirm || userTapDeleteConfirmation();
}

bool TableView::userTapAccessory(const IndexPath& indexPath) {
  checkIndexPath(indexPath, "userTapAccessory");
  auto delegate = delegateRef();
  // False tells the caller that nobody was there to take the tap.
  if (!delegate) return false;
  delegate->accessoryButtonTapped(*this, indexPath);
  return true;
}

bool TableView::userTapSectionIndex(int index) {
  auto titles = sectionIndexTitles();
  auto source = dataSourceRef();
  if (!source || index < 0 || index >= int(titles.size())) return false;
  // The data source maps a title to a section, since the index may have fewer titles than there
  // are sections.
  int section = source->sectionForSectionIndexTitle(*this, titles[std::size_t(index)], index);
  if (section < 0 || section >= numberOfSections()) return false;
  // Brings the section's top to the top of the view, or as near as the end of the content allows.
  double y = std::clamp(rectForSection(section).minY(), minimumContentOffset().y, maximumContentOffset().y);
  setContentOffset({contentOffset().x, y});
  return true;
}

// --- Layout

void TableView::layoutSubviews() {
  // The first layout is where a table normally loads. After a load the call below finds its cells
  // in place and just sets their frames again.
  ensureLoaded();
  updateVisibleCells();
}

void TableView::setFrame(const Rect& frame) {
  Size old = bounds().size;
  ScrollView::setFrame(frame);
  // Widths and wrapped titles depend on the size, so a change of size needs a new layout; a mere
  // move does not.
  if (loaded_ && !(old == bounds().size)) computeLayout(counts_);
}

void TableView::setBounds(const Rect& rect) {
  Size old = bounds().size;
  ScrollView::setBounds(rect);
  // Scrolling changes the origin of the bounds and not the size, so it does not cost a layout of
  // all rows.
  if (loaded_ && !(old == bounds().size)) computeLayout(counts_);
}

// Runs at each change of offset, so rows scrolling in get their cells without waiting for a
// layout.
void TableView::contentOffsetDidChange() { updateVisibleCells(); }

void TableView::didMoveToWindow() {
  // A data source draws a row for a person when the row comes into sight: rows drawn while the table was
  // out of every window (a tab not shown yet) are asked for again once it is in one.
  if (!window() || !cellsBuiltOutOfWindow_) return;
  // Cleared before the cells are built again, as updateVisibleCells sets it anew if the table is
  // out of a window by then.
  cellsBuiltOutOfWindow_ = false;
  // Counts and positions stay; just the cells are put back into the pool and asked for again.
  for (auto& [path, cell] : visible_) recycle(cell);
  visible_.clear();
  updateVisibleCells();
}

}  // namespace platform::ui
