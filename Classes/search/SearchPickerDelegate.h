#pragma once
// What the recent, saved and trend pickers hand their choice back to: the search tab.
#include <string>

namespace veltrin {

class SearchPickerDelegate {
 public:
  virtual ~SearchPickerDelegate() = default;
  virtual void updateSearch(const std::string& term) = 0;
};

}  // namespace veltrin
