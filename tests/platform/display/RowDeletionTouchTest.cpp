// Deleting a row with the mouse: a press dragged sideways across a row its table lets delete draws the
// row's red Delete button (a drag down still scrolls), the edit-mode minus draws the same button, a click
// on the button deletes the row, and a click anywhere else hides the button without selecting or deleting.
// What is drawn is read from the screen as the renderer draws it.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/display/Screenshot.h"
#include "platform/display/TouchTranslator.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "support/VirtualClock.h"

namespace {

using namespace platform;
using display::TouchTranslator;
using graphics::Point;
using graphics::Rect;
using ui::IndexPath;

struct Names : ui::TableViewDataSource, ui::TableViewDelegate {
  std::vector<std::string> names;
  std::set<std::string> locked;  // rows that cannot be deleted
  std::vector<std::string> deleted, selected;

  int numberOfRows(ui::TableView&, int) override { return int(names.size()); }
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, const IndexPath& p) override {
    auto cell = table.dequeueReusableCell("name");
    if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCell::Style::Default, "name");
    cell->textLabel()->setText(names[std::size_t(p.row)]);
    return cell;
  }
  bool canEditRow(ui::TableView&, const IndexPath& p) override { return !locked.count(names[std::size_t(p.row)]); }
  void commitEditingStyle(ui::TableView& table, ui::TableViewCell::EditingStyle, const IndexPath& p) override {
    deleted.push_back(names[std::size_t(p.row)]);
    names.erase(names.begin() + p.row);
    table.deleteRows({p}, ui::TableView::RowAnimation::Left);
  }
  void didSelectRow(ui::TableView&, const IndexPath& p) override { selected.push_back(names[std::size_t(p.row)]); }
};

class RowDeletionTouchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::TestDriver::reset();
    window_ = std::make_shared<ui::Window>();
    window_->makeKeyAndVisible();
    for (int i = 0; i < 30; ++i) names_->names.push_back("name " + std::to_string(i));
    table_->setDataSource(names_);
    table_->setDelegate(names_);
    window_->addSubview(table_);
    table_->layoutIfNeeded();
  }
  void TearDown() override {
    window_.reset();
    ui::TestDriver::reset();
  }

  // The middle of a row on screen, as far from its left edge as asked.
  Point rowPoint(int row, double x) {
    Rect frame = table_->cellForRow({0, row})->convertRectToView(table_->cellForRow({0, row})->bounds(), nullptr);
    return {frame.minX() + x, frame.midY()};
  }
  void drag(Point from, Point to) {
    double t = clock_.now();
    touches_.press(from, t, 1);
    touches_.move({from.x + (to.x - from.x) / 2, from.y + (to.y - from.y) / 2}, t + 0.05);
    touches_.move(to, t + 0.1);
    touches_.release(to, t + 0.15);
    clock_.advance(0.5);
  }
  void click(Point point) {
    touches_.press(point, clock_.now(), 1);
    touches_.release(point, clock_.now() + 0.05);
    clock_.advance(0.5);
  }
  // The rows whose red Delete button the screen shows: red where the row's button lies, beside its title.
  std::vector<std::string> drawnButtons() {
    auto screen = display::Screenshot::capture("9:41");
    std::vector<std::string> rows;
    for (const auto& p : table_->indexPathsForVisibleRows()) {
      auto cell = table_->cellForRow(p);
      Rect button = cell->convertRectToView(cell->deleteConfirmationButtonFrame(), nullptr);
      if (!table_->convertRectToView(table_->bounds(), nullptr).contains({button.midX(), button.midY()})) continue;
      auto pixel = screen.pixel(int(button.minX() + 5), int(button.midY()));
      if (pixel.r > 150 && pixel.g < 120 && pixel.b < 120) rows.push_back(cell->textLabel()->text());
    }
    return rows;
  }
  Point buttonCentre(int row) {
    auto cell = table_->cellForRow({0, row});
    Rect button = cell->convertRectToView(cell->deleteConfirmationButtonFrame(), nullptr);
    return {button.midX(), button.midY()};
  }

  veltrin::testing::VirtualClock clock_;
  std::shared_ptr<ui::Window> window_;
  std::shared_ptr<Names> names_ = std::make_shared<Names>();
  std::shared_ptr<ui::TableView> table_ = std::make_shared<ui::TableView>(Rect(100, 100, 500, 440));
  TouchTranslator touches_;
};

TEST_F(RowDeletionTouchTest, ASidewaysDragShowsTheButtonAndAClickOnItDeletesTheRow) {
  using Names = std::vector<std::string>;
  ASSERT_TRUE(drawnButtons().empty());
  // Either way across.
  for (double to : {30.0, 460.0}) {
    SCOPED_TRACE(to);
    drag(rowPoint(2, 250), rowPoint(2, to));
    EXPECT_EQ(drawnButtons(), Names{"name 2"});
    EXPECT_DOUBLE_EQ(table_->contentOffset().y, 0) << "a swipe does not scroll";
    // A click elsewhere on the list only hides the button: no row is selected, none deleted.
    click(rowPoint(5, 100));
    EXPECT_TRUE(drawnButtons().empty());
    EXPECT_TRUE(names_->selected.empty());
    EXPECT_TRUE(names_->deleted.empty());
  }
  // A click beside the list hides it too.
  drag(rowPoint(3, 400), rowPoint(3, 100));
  EXPECT_EQ(drawnButtons(), Names{"name 3"});
  click({50, 300});
  EXPECT_TRUE(drawnButtons().empty());

  drag(rowPoint(4, 400), rowPoint(4, 100));
  EXPECT_EQ(drawnButtons(), Names{"name 4"});
  click(buttonCentre(4));
  EXPECT_EQ(names_->deleted, Names{"name 4"});
  EXPECT_EQ(table_->cellForRow({0, 4})->textLabel()->text(), "name 5");
  EXPECT_TRUE(drawnButtons().empty());
  EXPECT_TRUE(names_->selected.empty());
  // The list takes clicks as before.
  click(rowPoint(1, 100));
  EXPECT_EQ(names_->selected, Names{"name 1"});
}

TEST_F(RowDeletionTouchTest, ADragDownScrollsAndARowThatCannotBeDeletedShowsNothing) {
  drag(rowPoint(8, 200), rowPoint(2, 210));
  EXPECT_GT(table_->contentOffset().y, 200);
  EXPECT_TRUE(drawnButtons().empty());
  table_->setContentOffset({0, 0});

  names_->locked = {"name 2"};
  drag(rowPoint(2, 400), rowPoint(2, 100));
  EXPECT_TRUE(drawnButtons().empty());
  EXPECT_FALSE(table_->deleteConfirmationRow());
  EXPECT_TRUE(names_->selected.empty()) << "a drag is no tap";
  EXPECT_TRUE(names_->deleted.empty());
}

TEST_F(RowDeletionTouchTest, TheMinusInEditModeShowsTheSameButton) {
  using Names = std::vector<std::string>;
  names_->locked = {"name 1"};
  table_->setEditing(true, true);
  table_->layoutIfNeeded();
  // The minus of a row that cannot be deleted is not there to take the click.
  click(rowPoint(1, 20));
  EXPECT_TRUE(drawnButtons().empty());
  // A sideways drag in edit mode shows nothing: the minus is the way.
  drag(rowPoint(3, 400), rowPoint(3, 100));
  EXPECT_TRUE(drawnButtons().empty());

  click(rowPoint(3, 20));
  EXPECT_EQ(drawnButtons(), Names{"name 3"});
  // The minus again hides it; so does a click on another row's text, which selects nothing in edit mode.
  click(rowPoint(3, 20));
  EXPECT_TRUE(drawnButtons().empty());
  click(rowPoint(3, 20));
  click(rowPoint(6, 200));
  EXPECT_TRUE(drawnButtons().empty());
  click(rowPoint(6, 20));
  EXPECT_EQ(drawnButtons(), Names{"name 6"});
  click(buttonCentre(6));
  EXPECT_EQ(names_->deleted, Names{"name 6"});
  EXPECT_TRUE(table_->isEditing());
  EXPECT_TRUE(drawnButtons().empty());
  EXPECT_TRUE(names_->selected.empty());
}

}  // namespace
