/*
 * Makes a table's data source disagree with a row deletion and checks who pays for it. Without a
 * reporter the deletion throws; while a TableSlipReporter lives, the slip becomes one logged line
 * and the table reloads from its source. The fixture prepares the mismatch before each test, and
 * destroying the reporter brings the throwing back.
 */
#include "TableSlipReporter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/InconsistencyError.h"
#include "platform/ui/TableView.h"

namespace {

using platform::ui::IndexPath;
using platform::ui::TableView;

// A screen's data that lost two rows while its update deletes one.
class ShrinkingScreen : public platform::ui::TableViewDataSource {
 public:
  int numberOfRows(TableView&, int) override { return rows; }
  std::shared_ptr<platform::ui::TableViewCell> cellForRow(TableView&, const IndexPath&) override {
    return std::make_shared<platform::ui::TableViewCell>(platform::ui::TableViewCell::Style::Default, "row");
  }
  int rows = 3;
};

class TableSlipReporterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    table.setDataSource(screen);
    table.reloadData();
    // The table has counted 3 rows, so deleting one should leave 2, but the source now says 1.
    screen->rows = 1;
  }
  void deleteOneRow() { table.deleteRows({IndexPath::forRow(0, 0)}, TableView::RowAnimation::Left); }

  std::shared_ptr<ShrinkingScreen> screen = std::make_shared<ShrinkingScreen>();
  TableView table{platform::ui::Rect(0, 0, 320, 480)};
};

TEST_F(TableSlipReporterTest, WithoutTheReporterTheSlipFailsWhoeverMadeIt) {
  EXPECT_THROW(deleteOneRow(), platform::ui::InconsistencyError);
}

TEST_F(TableSlipReporterTest, TheProgramLogsTheScreenAndReloadsTheTable) {
  std::vector<std::string> logged;
  auto reporter = std::make_unique<TableSlipReporter>([&](std::string_view line) { logged.emplace_back(line); });
  EXPECT_NO_THROW(deleteOneRow());
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].rfind("(anonymous namespace)::ShrinkingScreen: Invalid update", 0), 0u) << logged[0];
  EXPECT_EQ(table.numberOfRowsInSection(0), 1) << "the table shows what the screen has";
  // The table goes on taking updates that match.
  screen->rows = 0;
  // The reload left the table at 1 row; deleting it gives the 0 the source reports, so nothing
  // more is logged.
  EXPECT_NO_THROW(deleteOneRow());
  EXPECT_EQ(logged.size(), 1u);

  // The program ended: slips fail again.
  reporter.reset();
  screen->rows = 3;
  // Makes the table count 3 rows again, so the next deletion is a slip once more.
  table.reloadData();
  screen->rows = 1;
  EXPECT_THROW(deleteOneRow(), platform::ui::InconsistencyError);
}

}  // namespace
