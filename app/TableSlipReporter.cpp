/*
 * Installs a single process-wide hook on the table view class that turns each reported
 * inconsistency into one log line, led by the screen's name. The hook owns its log function and
 * stays until the destructor puts an empty one in its place.
 */
#include "TableSlipReporter.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "platform/foundation/Log.h"
#include "platform/ui/TableView.h"

TableSlipReporter::~TableSlipReporter() { platform::ui::TableView::setInconsistencyReporter({}); }

TableSlipReporter::TableSlipReporter(Log log) {
  if (!log) log = [](std::string_view message) { platform::foundation::log(message); };
  platform::ui::TableView::setInconsistencyReporter(
      [log = std::move(log)](platform::ui::TableView& table, const std::string& message) {
        log(screenNameOf(table) + ": " + message + " (the table reloaded)");
      });
}

std::string TableSlipReporter::screenNameOf(platform::ui::TableView& table) {
  auto* source = table.dataSource();
  if (!source) return "a table without a data source";
  const char* mangled = typeid(*source).name();
  int status = 0;
  // The demangler allocates with malloc, so the buffer must go back through free, not delete. If
  // demangling fails, the raw type name is returned instead.
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(mangled);
}
