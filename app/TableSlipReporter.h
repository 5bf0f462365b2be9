#pragma once
// A table update that its screen's data contradicts must not end the program: the table reloads and the
// slip goes to the log with the name of the screen whose table it was.
#include <functional>
#include <string>
#include <string_view>

namespace platform::ui {
class TableView;
}

class TableSlipReporter {
 public:
  using Log = std::function<void(std::string_view)>;
  // Reports the slips of every table while it lives; without a log, to the console log.
  explicit TableSlipReporter(Log log = {});
  ~TableSlipReporter();
  TableSlipReporter(const TableSlipReporter&) = delete;
  TableSlipReporter& operator=(const TableSlipReporter&) = delete;
  // The class of the table's data source, the screen that feeds it.
  static std::string screenNameOf(platform::ui::TableView& table);
};
