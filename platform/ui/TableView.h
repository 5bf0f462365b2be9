#pragma once
// A table: sections of rows from a data source, laid out top to bottom from the heights the delegate
// gives, in a scroll view. Cells exist only for the rows on screen (computed from the content offset
// and the heights); rows that scroll off give their cells back to a queue by reuse identifier.
//
// Row and section insertions, deletions and reloads (single or batched between beginUpdates and
// endUpdates) are checked against the data source's new counts as the platform checks them; a mismatch
// throws InconsistencyError with the platform's message, so a screen that forgets to update its model
// fails its tests. A program installs an inconsistency reporter instead: the table then reloads, tells the
// reporter and carries on.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace platform::ui {

class TableView : public ScrollView {
 public:
  enum class Style : int { Plain = 0, Grouped = 1 };
  enum class RowAnimation : int { Fade = 0, Right = 1, Left = 2, Top = 3, Bottom = 4, None = 5, Middle = 6 };
  enum class ScrollPosition : int { None = 0, Top = 1, Middle = 2, Bottom = 3 };
  enum class SeparatorStyle : int { None = 0, SingleLine = 1, SingleLineEtched = 2 };

  // One change made to the table, as recorded for tests.
  struct Change {
    enum class Kind { ReloadData, InsertRows, DeleteRows, ReloadRows, InsertSections, DeleteSections, ReloadSections };
    Kind kind = Kind::ReloadData;
    std::vector<IndexPath> rows;
    std::vector<int> sections;
    RowAnimation animation = RowAnimation::None;
  };

  explicit TableView(const Rect& frame = Rect(), Style style = Style::Plain);
  ~TableView() override;

  Style style() const { return style_; }
  TableViewDataSource* dataSource() const { return dataSource_.lock().get(); }
  void setDataSource(std::weak_ptr<TableViewDataSource> dataSource);
  TableViewDelegate* tableDelegate() const { return tableDelegate_.lock().get(); }
  // Also the scroll view's delegate.
  void setDelegate(std::weak_ptr<TableViewDelegate> delegate);

  double rowHeight() const { return rowHeight_; }
  void setRowHeight(double height);
  double sectionHeaderHeight() const { return sectionHeaderHeight_; }
  void setSectionHeaderHeight(double height);
  double sectionFooterHeight() const { return sectionFooterHeight_; }
  void setSectionFooterHeight(double height);
  const Color& separatorColor() const { return separatorColor_; }
  void setSeparatorColor(const Color& color) { separatorColor_ = color; }
  SeparatorStyle separatorStyle() const { return separatorStyle_; }
  void setSeparatorStyle(SeparatorStyle style) { separatorStyle_ = style; }
  const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
  void setBackgroundView(std::shared_ptr<View> view);
  const std::shared_ptr<View>& tableHeaderView() const { return tableHeaderView_; }
  void setTableHeaderView(std::shared_ptr<View> view);
  const std::shared_ptr<View>& tableFooterView() const { return tableFooterView_; }
  void setTableFooterView(std::shared_ptr<View> view);
  bool allowsSelection() const { return allowsSelection_; }
  void setAllowsSelection(bool allows) { allowsSelection_ = allows; }
  bool allowsSelectionDuringEditing() const { return allowsSelectionDuringEditing_; }
  void setAllowsSelectionDuringEditing(bool allows) { allowsSelectionDuringEditing_ = allows; }

  // --- Data
  void reloadData();
  int numberOfSections();
  int numberOfRowsInSection(int section);
  std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier);

  void beginUpdates();
  void endUpdates();
  // Receives the message of an update the data source's counts contradict, after the table reloaded;
  // none installed (the default, as in tests): the update throws InconsistencyError.
  using InconsistencyReporter = std::function<void(TableView& table, const std::string& message)>;
  static void setInconsistencyReporter(InconsistencyReporter reporter);
  void insertRows(const std::vector<IndexPath>& rows, RowAnimation animation);
  void deleteRows(const std::vector<IndexPath>& rows, RowAnimation animation);
  void reloadRows(const std::vector<IndexPath>& rows, RowAnimation animation);
  void insertSections(const std::vector<int>& sections, RowAnimation animation);
  void deleteSections(const std::vector<int>& sections, RowAnimation animation);
  void reloadSections(const std::vector<int>& sections, RowAnimation animation);
  const std::vector<Change>& changes() const { return changes_; }
  void clearChanges() { changes_.clear(); }

  // --- Geometry (content coordinates)
  // How far a grouped table's cells stand in from each side of a table this wide: 10 on a phone-wide
  // table, 30 on a sheet-wide one (a 540-wide sheet's rows are 480 wide), 45 on a screen-wide one.
  static double groupedCellMargin(double tableWidth);
  Rect rectForSection(int section);
  Rect rectForRow(const IndexPath& indexPath);
  Rect rectForHeaderInSection(int section);
  Rect rectForFooterInSection(int section);
  std::optional<IndexPath> indexPathForRowAtPoint(Point point);
  std::vector<IndexPath> indexPathsForRowsInRect(const Rect& rect);
  std::vector<IndexPath> indexPathsForVisibleRows();
  std::vector<std::shared_ptr<TableViewCell>> visibleCells();
  // The cell of a row on screen; null for a row off screen.
  std::shared_ptr<TableViewCell> cellForRow(const IndexPath& indexPath);
  std::optional<IndexPath> indexPathForCell(const TableViewCell* cell);
  void scrollToRow(const IndexPath& indexPath, ScrollPosition position, bool animated);

  // Header and footer titles and views as the table shows them.
  std::optional<std::string> headerTitle(int section);
  std::optional<std::string> footerTitle(int section);
  std::shared_ptr<View> headerView(int section);
  std::shared_ptr<View> footerView(int section);
  std::vector<std::string> sectionIndexTitles();

  // --- Selection (from code: no delegate calls)
  std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
  void selectRow(const std::optional<IndexPath>& indexPath, bool animated, ScrollPosition position);
  void deselectRow(const IndexPath& indexPath, bool animated);

  // --- Editing
  bool isEditing() const { return editing_; }
  virtual void setEditing(bool editing, bool animated);
  void setEditing(bool editing) { setEditing(editing, false); }

  // --- A user's taps and swipes (the display and the test driver call these). Each returns whether the
  // table took it.
  bool userSelectRow(const IndexPath& indexPath);
  // Deleting a row: a swipe across a row the data source lets delete (outside edit mode), or a tap on a
  // row's minus in edit mode, shows the row's Delete button; a tap on the button commits the deletion
  // and a tap anywhere else hides it. One row on screen shows the button at a time.
  bool userSwipeRow(const IndexPath& indexPath);
  // Shows the row's Delete button, or hides it when the row shows it already.
  bool userTapDeleteControl(const IndexPath& indexPath);
  // Commits the deletion of the row showing the Delete button.
  bool userTapDeleteConfirmation();
  void hideDeleteConfirmation();
  std::optional<IndexPath> deleteConfirmationRow() const { return deleteConfirmation_; }
  // The table whose row shows its Delete button; null when none does.
  static std::shared_ptr<TableView> tableShowingDeleteConfirmation();
  // Swipes across the row and, with `confirm`, taps the Delete button that appears.
  bool userSwipeToDelete(const IndexPath& indexPath, bool confirm = true);
  bool userTapAccessory(const IndexPath& indexPath);
  // Taps the index title at `index`: the table jumps to the section the data source names.
  bool userTapSectionIndex(int index);

  void layoutSubviews() override;
  void setFrame(const Rect& frame) override;
  void setBounds(const Rect& bounds) override;

 protected:
  void contentOffsetDidChange() override;
  void didMoveToWindow() override;

 private:
  struct SectionLayout {
    double top = 0;
    double headerHeight = 0;
    std::vector<double> rowTops;  // one per row, then the end of the last row
    double footerHeight = 0;
    double bottom = 0;
    std::optional<std::string> headerTitle, footerTitle;
    std::shared_ptr<View> header, footer;
  };
  struct PendingUpdate {
    int depth = 0;
    std::set<int> insertSections, deleteSections, reloadSections;
    std::set<IndexPath> insertRows, deleteRows, reloadRows;
  };

  void ensureLoaded();
  // The frame of the row's cell: the row's rectangle, inset from the sides in the grouped style.
  Rect cellFrameForRow(const IndexPath& indexPath);
  void computeLayout(const std::vector<int>& counts);
  void updateVisibleCells();
  void recycle(const std::shared_ptr<TableViewCell>& cell);
  void checkIndexPath(const IndexPath& indexPath, const char* operation);
  std::vector<int> askCounts();
  void applyUpdate(PendingUpdate update);
  void validate(const PendingUpdate& update, const std::vector<int>& newCounts) const;
  bool canEditRow(const IndexPath& indexPath);
  bool canDeleteRow(const IndexPath& indexPath);
  void showDeleteConfirmation(const IndexPath& indexPath, bool bySwipe);
  // Forgets the row showing the Delete button; returns it and whether a swipe showed it.
  std::optional<std::pair<IndexPath, bool>> takeDeleteConfirmation();
  std::shared_ptr<TableViewDataSource> dataSourceRef() const { return dataSource_.lock(); }
  std::shared_ptr<TableViewDelegate> delegateRef() const { return tableDelegate_.lock(); }

  Style style_;
  std::weak_ptr<TableViewDataSource> dataSource_;
  std::weak_ptr<TableViewDelegate> tableDelegate_;
  double rowHeight_ = 44;
  double sectionHeaderHeight_ = 22;
  double sectionFooterHeight_ = 22;
  Color separatorColor_ = Color::fromWhite(0.88);
  SeparatorStyle separatorStyle_ = SeparatorStyle::SingleLine;
  std::shared_ptr<View> backgroundView_;
  std::shared_ptr<View> tableHeaderView_;
  std::shared_ptr<View> tableFooterView_;
  bool allowsSelection_ = true;
  bool allowsSelectionDuringEditing_ = false;
  bool editing_ = false;

  bool loaded_ = false;
  bool updatingCells_ = false;
  // Some visible cell was built while the table was in no window, so no one has seen it yet.
  bool cellsBuiltOutOfWindow_ = false;
  std::vector<int> counts_;
  std::vector<SectionLayout> sections_;
  std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
  std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> reusable_;
  std::optional<IndexPath> selected_;
  std::optional<IndexPath> deleteConfirmation_;
  bool deleteConfirmationBySwipe_ = false;
  PendingUpdate pending_;
  std::vector<Change> changes_;
};

}  // namespace platform::ui
