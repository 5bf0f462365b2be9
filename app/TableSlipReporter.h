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
  // Installs the reporter for every table; without a log, to the console log.
  static void install(Log log = {});
  // The class of the table's data source, the screen that feeds it.
  static std::string screenNameOf(platform::ui::TableView& table);
};
