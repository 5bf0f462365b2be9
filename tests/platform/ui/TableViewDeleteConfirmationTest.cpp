// A row's Delete button as a person meets it: a swipe across a deletable row, or its minus in edit mode,
// shows the button on that row alone; a tap on the button deletes the row through the data source, and
// hiding it deletes nothing. Rows the data source or the delegate do not let delete show nothing.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/TableView.h"
#include "support/VirtualClock.h"

namespace platform::ui {
namespace {

struct Rows : TableViewDataSource, TableViewDelegate {
  std::vector<std::string> names;
  std::set<int> locked;                  // rows canEditRow refuses
  std::map<int, TableViewCell::EditingStyle> styles;  // rows with another editing style than Delete
  std::vector<std::string> committed;    // names of the rows deleted
  std::vector<std::string> events;       // the delegate's begin and end of a swipe

  int numberOfRows(TableView&, int) override { return int(names.size()); }
  std::shared_ptr<TableViewCell> cellForRow(TableView& table, const IndexPath& p) override {
    auto cell = table.dequeueReusableCell("row");
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCell::Style::Default, "row");
    cell->textLabel()->setText(names[std::size_t(p.row)]);
    return cell;
  }
  bool canEditRow(TableView&, const IndexPath& p) override { return !locked.count(p.row); }
  TableViewCell::EditingStyle editingStyleForRow(TableView&, const IndexPath& p) override {
    auto it = styles.find(p.row);
    return it == styles.end() ? TableViewCell::EditingStyle::Delete : it->second;
  }
  std::string titleForDeleteConfirmationButton(TableView&, const IndexPath&) override { return "Remove"; }
  void willBeginEditingRow(TableView&, const IndexPath& p) override { events.push_back("begin " + names[std::size_t(p.row)]); }
  void didEndEditingRow(TableView&, const IndexPath& p) override { events.push_back("end " + std::to_string(p.row)); }
  void commitEditingStyle(TableView& table, TableViewCell::EditingStyle style, const IndexPath& p) override {
    if (style != TableViewCell::EditingStyle::Delete) return;
    committed.push_back(names[std::size_t(p.row)]);
    names.erase(names.begin() + p.row);
    table.deleteRows({p}, TableView::RowAnimation::Left);
  }
};

class TableViewDeleteConfirmationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 20; ++i) rows_->names.push_back("row " + std::to_string(i));
    table_->setDataSource(rows_);
    table_->setDelegate(rows_);
    table_->reloadData();
  }
  // The rows whose cells on screen show the button.
  std::vector<int> showing(TableView& table) {
    std::vector<int> rows;
    for (const auto& p : table.indexPathsForVisibleRows())
      if (table.cellForRow(p)->showingDeleteConfirmation()) rows.push_back(p.row);
    return rows;
  }

  veltrin::testing::VirtualClock clock_;
  std::shared_ptr<Rows> rows_ = std::make_shared<Rows>();
  std::shared_ptr<TableView> table_ = std::make_shared<TableView>(Rect(0, 0, 320, 440));
};

TEST_F(TableViewDeleteConfirmationTest, ASwipeShowsTheButtonThatDeletesTheRowWhenTapped) {
  ASSERT_TRUE(table_->userSwipeRow({0, 2}));
  EXPECT_EQ(table_->deleteConfirmationRow(), (IndexPath{0, 2}));
  EXPECT_EQ(showing(*table_), std::vector<int>{2});
  EXPECT_EQ(table_->cellForRow({0, 2})->deleteConfirmationTitle(), "Remove");
  EXPECT_FALSE(table_->cellForRow({0, 2})->isEditing()) << "a swipe shows no minus";
  EXPECT_EQ(TableView::tableShowingDeleteConfirmation(), table_);
  EXPECT_TRUE(rows_->committed.empty()) << "showing the button deletes nothing";
  EXPECT_FALSE(table_->indexPathForSelectedRow());

  // A second swipe on another row moves the button there.
  ASSERT_TRUE(table_->userSwipeRow({0, 4}));
  EXPECT_EQ(showing(*table_), std::vector<int>{4});

  ASSERT_TRUE(table_->userTapDeleteConfirmation());
  EXPECT_EQ(rows_->committed, std::vector<std::string>{"row 4"});
  EXPECT_EQ(table_->numberOfRowsInSection(0), 19);
  EXPECT_EQ(table_->cellForRow({0, 4})->textLabel()->text(), "row 5");
  EXPECT_TRUE(showing(*table_).empty());
  EXPECT_FALSE(table_->deleteConfirmationRow());
  EXPECT_FALSE(TableView::tableShowingDeleteConfirmation());
  EXPECT_FALSE(table_->userTapDeleteConfirmation()) << "no button, nothing to delete";
  EXPECT_EQ(rows_->committed.size(), 1u);
  EXPECT_EQ(rows_->events, (std::vector<std::string>{"begin row 2", "end 2", "begin row 4", "end 4"}));
}

TEST_F(TableViewDeleteConfirmationTest, HidingTheButtonDeletesNothing) {
  struct Case {
    const char* name;
    std::function<void(TableView&)> hide;
  };
  const Case cases[] = {
      {"hidden (a tap elsewhere)", [](TableView& t) { t.hideDeleteConfirmation(); }},
      {"reloaded", [](TableView& t) { t.reloadData(); }},
      {"put into edit mode", [](TableView& t) { t.setEditing(true, true); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    table_->setEditing(false);
    rows_->events.clear();
    ASSERT_TRUE(table_->userSwipeRow({0, 1}));
    c.hide(*table_);
    EXPECT_FALSE(table_->deleteConfirmationRow());
    EXPECT_TRUE(showing(*table_).empty());
    EXPECT_FALSE(TableView::tableShowingDeleteConfirmation());
    EXPECT_EQ(rows_->events, (std::vector<std::string>{"begin row 1", "end 1"}));
    EXPECT_FALSE(table_->userTapDeleteConfirmation());
  }
  EXPECT_TRUE(rows_->committed.empty());
  EXPECT_EQ(table_->numberOfRowsInSection(0), 20);
}

TEST_F(TableViewDeleteConfirmationTest, RowsThatCannotBeDeletedShowNoButton) {
  rows_->locked = {3};
  rows_->styles = {{5, TableViewCell::EditingStyle::None}, {6, TableViewCell::EditingStyle::Insert}};
  for (int row : {3, 5, 6}) {
    SCOPED_TRACE(row);
    EXPECT_FALSE(table_->userSwipeRow({0, row}));
    EXPECT_FALSE(table_->userSwipeToDelete({0, row}));
  }
  EXPECT_FALSE(table_->deleteConfirmationRow());
  EXPECT_TRUE(showing(*table_).empty());
  // In edit mode a swipe shows nothing either: the minus is the way there.
  table_->setEditing(true);
  EXPECT_FALSE(table_->userSwipeRow({0, 1}));
  EXPECT_FALSE(table_->userSwipeToDelete({0, 1}));
  // Nor does the minus of a row that cannot be deleted; a row the data source does not let edit has none.
  for (int row : {3, 5, 6}) EXPECT_FALSE(table_->userTapDeleteControl({0, row})) << row;
  EXPECT_FALSE(table_->cellForRow({0, 3})->isEditing());
  EXPECT_TRUE(table_->cellForRow({0, 4})->isEditing());
  EXPECT_TRUE(showing(*table_).empty());
  EXPECT_TRUE(rows_->committed.empty());
}

TEST_F(TableViewDeleteConfirmationTest, TheMinusInEditModeShowsAndHidesTheSameButton) {
  EXPECT_FALSE(table_->userTapDeleteControl({0, 1})) << "no minus outside edit mode";
  table_->setEditing(true, true);
  ASSERT_TRUE(table_->userTapDeleteControl({0, 1}));
  EXPECT_EQ(showing(*table_), std::vector<int>{1});
  EXPECT_TRUE(table_->cellForRow({0, 1})->isEditing());
  ASSERT_TRUE(table_->userTapDeleteControl({0, 1}));
  EXPECT_TRUE(showing(*table_).empty()) << "the same minus again hides the button";
  ASSERT_TRUE(table_->userTapDeleteControl({0, 1}));
  ASSERT_TRUE(table_->userTapDeleteControl({0, 3}));
  EXPECT_EQ(showing(*table_), std::vector<int>{3});
  ASSERT_TRUE(table_->userTapDeleteConfirmation());
  EXPECT_EQ(rows_->committed, std::vector<std::string>{"row 3"});
  EXPECT_TRUE(table_->isEditing()) << "the table stays in edit mode";
  EXPECT_TRUE(rows_->events.empty()) << "edit mode is not a swipe's editing";
  ASSERT_TRUE(table_->userTapDeleteControl({0, 0}));
  table_->setEditing(false, true);
  EXPECT_TRUE(showing(*table_).empty());
  EXPECT_EQ(rows_->committed.size(), 1u);
}

TEST_F(TableViewDeleteConfirmationTest, TheButtonStaysWithItsRow) {
  ASSERT_TRUE(table_->userSwipeRow({0, 3}));
  // A row inserted above moves it down with its row.
  rows_->names.insert(rows_->names.begin(), "new");
  table_->insertRows({{0, 0}}, TableView::RowAnimation::Top);
  EXPECT_EQ(table_->deleteConfirmationRow(), (IndexPath{0, 4}));
  EXPECT_EQ(showing(*table_), std::vector<int>{4});
  // Scrolled off and back: the row's new cell shows it again; the reused cell that takes another row does not.
  table_->setContentOffset({0, table_->contentSize().height - table_->bounds().height()});
  EXPECT_TRUE(showing(*table_).empty());
  table_->setContentOffset({0, 0});
  EXPECT_EQ(showing(*table_), std::vector<int>{4});
  // Its row deleted some other way: the button goes with it.
  rows_->names.erase(rows_->names.begin() + 4);
  table_->deleteRows({{0, 4}}, TableView::RowAnimation::Fade);
  EXPECT_FALSE(table_->deleteConfirmationRow());
  EXPECT_TRUE(showing(*table_).empty());
  EXPECT_TRUE(rows_->committed.empty());
}

TEST_F(TableViewDeleteConfirmationTest, OneTableShowsTheButtonAtATimeAndTheTestPathGoesThroughIt) {
  auto other = std::make_shared<Rows>();
  other->names = {"a", "b"};
  auto second = std::make_shared<TableView>(Rect(0, 0, 320, 200));
  second->setDataSource(other);
  second->setDelegate(other);
  ASSERT_TRUE(table_->userSwipeRow({0, 0}));
  ASSERT_TRUE(second->userSwipeRow({0, 1}));
  EXPECT_TRUE(showing(*table_).empty());
  EXPECT_EQ(showing(*second), std::vector<int>{1});
  EXPECT_EQ(TableView::tableShowingDeleteConfirmation(), second);

  // The test driver's swipe shows the same button, and taps it only when asked to.
  ASSERT_TRUE(table_->userSwipeToDelete({0, 5}, false));
  EXPECT_EQ(showing(*table_), std::vector<int>{5});
  EXPECT_TRUE(showing(*second).empty());
  ASSERT_TRUE(table_->userSwipeToDelete({0, 6}));
  EXPECT_EQ(rows_->committed, std::vector<std::string>{"row 6"});
  EXPECT_FALSE(TableView::tableShowingDeleteConfirmation());
  EXPECT_TRUE(other->committed.empty());
}

}  // namespace
}  // namespace platform::ui
