#include "platform/ui/TableView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/StringDrawing.h"
#include "platform/ui/InconsistencyError.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "support/VirtualClock.h"

namespace platform::ui {
namespace {

// A data source over a list of sections of row names; heights come from a per-row table.
struct Model : TableViewDataSource, TableViewDelegate {
  std::vector<std::vector<std::string>> sections{{}};
  std::map<IndexPath, double> heights;
  int cellsMade = 0;
  int cellsAsked = 0;
  std::vector<IndexPath> selected;
  std::vector<IndexPath> deleted;
  bool editable = true;

  int numberOfSections(TableView&) override { return int(sections.size()); }
  int numberOfRows(TableView&, int section) override { return int(sections[std::size_t(section)].size()); }
  std::shared_ptr<TableViewCell> cellForRow(TableView& table, const IndexPath& p) override {
    ++cellsAsked;
    auto cell = table.dequeueReusableCell("row");
    if (!cell) {
      ++cellsMade;
      cell = std::make_shared<TableViewCell>(TableViewCell::Style::Default, "row");
    }
    cell->textLabel()->setText(sections[std::size_t(p.section)][std::size_t(p.row)]);
    return cell;
  }
  double heightForRow(TableView& table, const IndexPath& p) override {
    auto it = heights.find(p);
    return it == heights.end() ? table.rowHeight() : it->second;
  }
  bool canEditRow(TableView&, const IndexPath&) override { return editable; }
  void commitEditingStyle(TableView& table, TableViewCell::EditingStyle, const IndexPath& p) override {
    deleted.push_back(p);
    auto& rows = sections[std::size_t(p.section)];
    rows.erase(rows.begin() + p.row);
    table.deleteRows({p}, TableView::RowAnimation::Fade);
  }
  void didSelectRow(TableView&, const IndexPath& p) override { selected.push_back(p); }

  void fill(int section, int count) {
    sections.resize(std::max(sections.size(), std::size_t(section) + 1));
    for (int i = 0; i < count; ++i) sections[std::size_t(section)].push_back("row " + std::to_string(i));
  }
};

class TableViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    table_->setDataSource(model_);
    table_->setDelegate(model_);
  }
  std::vector<int> visibleRows() {
    std::vector<int> rows;
    for (const auto& p : table_->indexPathsForVisibleRows()) rows.push_back(p.row);
    return rows;
  }
  veltrin::testing::VirtualClock clock_;
  std::shared_ptr<Model> model_ = std::make_shared<Model>();
  std::shared_ptr<TableView> table_ = std::make_shared<TableView>(Rect(0, 0, 320, 200));
};

TEST_F(TableViewTest, InsertWithoutChangingTheDataSourceFails) {
  model_->fill(0, 3);
  table_->reloadData();
  try {
    table_->insertRows({IndexPath{0, 3}}, TableView::RowAnimation::Bottom);
    FAIL() << "the update was accepted";
  } catch (const InconsistencyError& error) {
    EXPECT_STREQ(error.what(),
                 "attempt to insert row 3 into section 0, but there are only 3 rows in section 0 after the update");
  }
  // Inside a batch that deletes and inserts different amounts, the count check speaks.
  model_->sections[0].push_back("new");
  table_->reloadData();
  table_->beginUpdates();
  table_->deleteRows({IndexPath{0, 0}}, TableView::RowAnimation::Left);
  table_->insertRows({IndexPath{0, 0}, IndexPath{0, 1}}, TableView::RowAnimation::Top);
  EXPECT_THROW(
      {
        try {
          table_->endUpdates();
        } catch (const InconsistencyError& error) {
          EXPECT_NE(std::string(error.what()).find("invalid number of rows in section 0"), std::string::npos);
          EXPECT_NE(std::string(error.what()).find("(4) must be equal"), std::string::npos);
          EXPECT_NE(std::string(error.what()).find("(2 inserted, 1 deleted)"), std::string::npos);
          throw;
        }
      },
      InconsistencyError);
  // The table carries on with what the data source holds.
  EXPECT_EQ(table_->numberOfRowsInSection(0), 4);
}

TEST_F(TableViewTest, ConsistentUpdatesPassAndKeepCellsOfMovedRows) {
  model_->fill(0, 3);
  table_->reloadData();
  auto firstCell = table_->cellForRow({0, 0});
  ASSERT_NE(firstCell, nullptr);

  model_->sections.reserve(4);  // keeps `rows` below valid
  // Two new rows at the top and a new section after the first, in one batch.
  auto& rows = model_->sections[0];
  rows.insert(rows.begin(), {"a", "b"});

  model_->sections.push_back({"x"});
  table_->beginUpdates();
  table_->insertRows({IndexPath{0, 0}, IndexPath{0, 1}}, TableView::RowAnimation::Top);
  table_->insertSections({1}, TableView::RowAnimation::Fade);
  EXPECT_NO_THROW(table_->endUpdates());
  EXPECT_EQ(table_->numberOfSections(), 2);
  EXPECT_EQ(table_->numberOfRowsInSection(0), 5);
  EXPECT_EQ(table_->cellForRow({0, 2}), firstCell);  // the old first row moved down with its cell

  // Deleting a section and a row of another one.
  model_->sections.erase(model_->sections.begin() + 1);
  rows.erase(rows.begin());
  table_->beginUpdates();
  table_->deleteSections({1}, TableView::RowAnimation::Fade);
  table_->deleteRows({IndexPath{0, 0}}, TableView::RowAnimation::Left);
  EXPECT_NO_THROW(table_->endUpdates());
  EXPECT_EQ(table_->cellForRow({0, 1}), firstCell);

  // A section count that does not add up.
  model_->sections.push_back({"y"});
  EXPECT_THROW(table_->reloadSections({0}, TableView::RowAnimation::None), InconsistencyError);

  ASSERT_FALSE(table_->changes().empty());
}

TEST_F(TableViewTest, UpdatesBeforeTheFirstLoadJustLoad) {
  model_->fill(0, 2);
  EXPECT_NO_THROW(table_->insertRows({IndexPath{0, 1}}, TableView::RowAnimation::Fade));
  EXPECT_EQ(table_->numberOfRowsInSection(0), 2);
}

TEST_F(TableViewTest, VisibleRowsFollowTheOffsetAndHeights) {
  model_->fill(0, 30);
  model_->heights[{0, 1}] = 100;  // rows: 0-44, 44-144, then 44 each
  table_->reloadData();
  EXPECT_EQ(visibleRows(), (std::vector<int>{0, 1, 2, 3}));  // 200 points high: row 3 starts at 188
  EXPECT_EQ(table_->contentSize().height, 29 * 44 + 100);

  table_->setContentOffset({0, 150});  // 150..350: rows 2 (144-188) to 6 (320-364)
  EXPECT_EQ(visibleRows(), (std::vector<int>{2, 3, 4, 5, 6}));
  EXPECT_EQ(table_->cellForRow({0, 0}), nullptr);
  ASSERT_NE(table_->cellForRow({0, 4}), nullptr);
  EXPECT_EQ(table_->cellForRow({0, 4})->textLabel()->text(), "row 4");
  EXPECT_EQ(table_->cellForRow({0, 4})->frame(), Rect(0, 232, 320, 44));
  // Cells were reused rather than made for every row shown.
  EXPECT_LE(model_->cellsMade, 7);

  table_->scrollToRow({0, 29}, TableView::ScrollPosition::Bottom, false);
  EXPECT_EQ(table_->contentOffset().y, table_->contentSize().height - 200);
  table_->scrollToRow({0, 10}, TableView::ScrollPosition::Top, false);
  EXPECT_EQ(table_->contentOffset().y, 100 + 9 * 44);
  table_->scrollToRow({0, 10}, TableView::ScrollPosition::Middle, false);
  EXPECT_EQ(table_->contentOffset().y, 100 + 9 * 44 + 22 - 100);
  EXPECT_THROW(table_->scrollToRow({0, 30}, TableView::ScrollPosition::Top, false), InconsistencyError);
}

// A grouped table's cells stand in from its sides, by more on a wider table, and everything the cell shows
// (its content, its background) lies inside that frame; a plain table's cells take the whole width.
TEST_F(TableViewTest, GroupedCellsAreInsetFromTheTableSides) {
  struct Case {
    TableView::Style style;
    double tableWidth;
    double margin;
  };
  const Case cases[] = {
      {TableView::Style::Grouped, 320, 10},  {TableView::Style::Grouped, 540, 30},
      {TableView::Style::Grouped, 768, 45},  {TableView::Style::Grouped, 1024, 45},
      {TableView::Style::Grouped, 12, 6},    {TableView::Style::Plain, 540, 0},
  };
  model_->fill(0, 2);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(int(c.style)) + " table " + std::to_string(c.tableWidth) + " wide");
    auto table = std::make_shared<TableView>(Rect(0, 0, c.tableWidth, 300), c.style);
    table->setDataSource(model_);
    table->setDelegate(model_);
    table->reloadData();
    auto cell = table->cellForRow({0, 1});
    ASSERT_NE(cell, nullptr);
    cell->setBackgroundView(std::make_shared<View>());
    cell->layoutIfNeeded();
    const Rect row = table->rectForRow({0, 1});
    EXPECT_EQ(cell->frame(), Rect(c.margin, row.minY(), c.tableWidth - 2 * c.margin, 44));
    EXPECT_EQ(cell->contentView()->frame(), cell->bounds());
    EXPECT_EQ(cell->backgroundView()->frame(), cell->bounds());
  }
}

TEST_F(TableViewTest, GroupedCellsTakeTheMarginOfTheTablesNewWidth) {
  auto table = std::make_shared<TableView>(Rect(0, 0, 540, 300), TableView::Style::Grouped);
  model_->fill(0, 3);
  table->setDataSource(model_);
  table->setDelegate(model_);
  table->reloadData();
  const double top = table->rectForRow({0, 2}).minY();
  EXPECT_EQ(table->cellForRow({0, 2})->frame(), Rect(30, top, 480, 44));
  table->setFrame(Rect(0, 0, 320, 300));
  EXPECT_EQ(table->cellForRow({0, 2})->frame(), Rect(10, top, 300, 44));
  EXPECT_EQ(table->cellForRow({0, 2})->contentView()->frame(), Rect(0, 0, 300, 44));
}

TEST_F(TableViewTest, RowsDrawnOutOfEveryWindowAreAskedForAgainOnceInOne) {
  model_->fill(0, 30);
  table_->reloadData();  // no window yet: rows 0 to 4 are built all the same
  ASSERT_EQ(model_->cellsAsked, 5);
  auto window = std::make_shared<Window>(Rect(0, 0, 320, 480));
  window->addSubview(table_);
  EXPECT_EQ(model_->cellsAsked, 10);
  EXPECT_EQ(visibleRows(), (std::vector<int>{0, 1, 2, 3, 4}));
  // Rows drawn inside a window are not asked for again when the table comes back to one.
  table_->removeFromSuperview();
  window->addSubview(table_);
  EXPECT_EQ(model_->cellsAsked, 10);
  // Nor are rows reloaded inside it.
  table_->reloadData();
  table_->removeFromSuperview();
  window->addSubview(table_);
  EXPECT_EQ(model_->cellsAsked, 15);
}

TEST_F(TableViewTest, HeadersTakeTheirHeightOnlyWithATitle) {
  struct Titled : Model {
    std::optional<std::string> titleForHeader(TableView&, int section) override {
      if (section == 0) return std::nullopt;
      return "Section " + std::to_string(section);
    }
  };
  auto titled = std::make_shared<Titled>();
  titled->fill(0, 2);
  titled->fill(1, 2);
  table_->setDataSource(titled);
  table_->setDelegate(titled);
  EXPECT_EQ(table_->rectForRow({0, 0}).minY(), 0);
  EXPECT_EQ(table_->rectForHeaderInSection(1), Rect(0, 88, 320, 22));
  EXPECT_EQ(table_->rectForRow({1, 0}).minY(), 110);
  EXPECT_EQ(table_->headerTitle(1), std::optional<std::string>("Section 1"));
}

// A grouped table's titles lie inside its rows' inset and get the height their wrapped lines need, so a
// long footer or a header is read whole rather than cut to the group's gap.
TEST_F(TableViewTest, GroupedTitlesAreAsTallAsTheirLinesInsideTheRowsInset) {
  struct Titled : Model {
    std::optional<std::string> titleForHeader(TableView&, int) override { return "General"; }
    std::optional<std::string> titleForFooter(TableView&, int) override {
      return "You can find your login and key at http://links.example/account/your_key once signed in";
    }
  };
  auto titled = std::make_shared<Titled>();
  titled->fill(0, 2);
  for (double width : {320.0, 540.0}) {
    SCOPED_TRACE(width);
    auto grouped = std::make_shared<TableView>(Rect(0, 0, width, 400), TableView::Style::Grouped);
    grouped->setDataSource(titled);
    grouped->setDelegate(titled);
    grouped->layoutIfNeeded();
    for (const auto& [view, title] : {std::pair{grouped->headerView(0), std::string("General")},
                                      std::pair{grouped->footerView(0), *titled->titleForFooter(*grouped, 0)}}) {
      auto label = std::dynamic_pointer_cast<Label>(view);
      ASSERT_NE(label, nullptr) << title;
      const Rect frame = label->frame();
      // In line with the rows, which stand in from the table's sides.
      const Rect row = grouped->cellForRow({0, 0})->frame();
      EXPECT_GT(frame.minX(), row.minX()) << title;
      EXPECT_LT(frame.maxX(), row.maxX()) << title;
      EXPECT_EQ(label->numberOfLines(), 0) << title;
      const Size needed = graphics::StringDrawing::sizeWithFont(title, label->font(), Size{frame.width(), 10000});
      EXPECT_LE(needed.height, frame.height()) << title;
    }
    EXPECT_EQ(grouped->rectForRow({0, 0}).minY(), grouped->rectForHeaderInSection(0).maxY());
  }
}

// While the table edits, each row's content moves right of the delete control drawn at its left and
// gives up the room of the accessory that editing hides; it comes back when editing ends.
TEST_F(TableViewTest, EditingMovesTheContentClearOfTheDeleteControl) {
  model_->fill(0, 2);
  table_->reloadData();
  auto cell = table_->cellForRow({0, 0});
  ASSERT_NE(cell, nullptr);
  cell->setAccessoryType(TableViewCell::AccessoryType::DisclosureIndicator);
  cell->layoutIfNeeded();
  const Rect still = cell->contentView()->frame();
  EXPECT_EQ(still.minX(), 0);

  table_->setEditing(true, false);
  cell->layoutIfNeeded();
  const Rect editing = cell->contentView()->frame();
  EXPECT_GE(editing.minX(), 31);  // the control's circle ends 31 points in
  EXPECT_EQ(editing.maxX(), cell->bounds().width());
  EXPECT_GE(cell->textLabel()->convertRectToView(cell->textLabel()->bounds(), cell.get()).minX(), 31);

  table_->setEditing(false, false);
  cell->layoutIfNeeded();
  EXPECT_EQ(cell->contentView()->frame(), still);
}

TEST_F(TableViewTest, UserSelectionAndSwipeDelete) {
  model_->fill(0, 3);
  EXPECT_TRUE(table_->userSelectRow({0, 1}));
  EXPECT_EQ(model_->selected, (std::vector<IndexPath>{IndexPath{0, 1}}));
  EXPECT_TRUE(table_->cellForRow({0, 1})->isSelected());
  table_->deselectRow({0, 1}, true);
  EXPECT_FALSE(table_->indexPathForSelectedRow());
  EXPECT_FALSE(table_->cellForRow({0, 1})->isSelected());

  EXPECT_TRUE(table_->userSwipeToDelete({0, 0}));
  EXPECT_EQ(model_->deleted, (std::vector<IndexPath>{IndexPath{0, 0}}));
  EXPECT_EQ(table_->numberOfRowsInSection(0), 2);
  model_->editable = false;
  EXPECT_FALSE(table_->userSwipeToDelete({0, 0}));

  table_->setEditing(true);
  EXPECT_FALSE(table_->userSelectRow({0, 0}));  // no selection while editing by default
}

}  // namespace
}  // namespace platform::ui
