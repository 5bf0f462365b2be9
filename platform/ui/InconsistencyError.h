#pragma once
// A programming error the toolkit refuses outright, as the platform does with its internal-inconsistency
// exception: a table update that does not match the data source's counts, a data source that returns no
// cell. It is meant to fail the test or the program that made it, not to be caught and handled.
#include <stdexcept>
#include <string>

namespace platform::ui {

class InconsistencyError : public std::logic_error {
 public:
  explicit InconsistencyError(const std::string& message) : std::logic_error(message) {}
};

}  // namespace platform::ui
