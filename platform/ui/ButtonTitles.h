#pragma once
// The buttons of a sheet or an alert: titles by index in the order they were added.
#include <string>
#include <vector>

namespace platform::ui {

class ButtonTitles {
 public:
  // Returns the new button's index.
  int add(const std::string& title) {
    titles_.push_back(title);
    return int(titles_.size()) - 1;
  }
  int count() const { return int(titles_.size()); }
  bool contains(int index) const { return index >= 0 && index < count(); }
  // Empty for an index out of range.
  std::string at(int index) const { return contains(index) ? titles_[std::size_t(index)] : std::string(); }
  // −1 when no button has the title.
  int indexOf(const std::string& title) const {
    for (int i = 0; i < count(); ++i)
      if (titles_[std::size_t(i)] == title) return i;
    return -1;
  }
  // The first index that is neither of the two given (cancel, destructive); −1 when none.
  int firstOther(int skip1, int skip2 = -1) const {
    for (int i = 0; i < count(); ++i)
      if (i != skip1 && i != skip2) return i;
    return -1;
  }
  const std::vector<std::string>& all() const { return titles_; }

 private:
  std::vector<std::string> titles_;
};

}  // namespace platform::ui
