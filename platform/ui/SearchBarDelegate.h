/*
 * Declares the callbacks a search bar makes to its listeners, with defaults that agree to every
 * question and ignore every notice. Methods returning bool are asked beforehand and can refuse;
 * the others only inform.
 */
#pragma once
// What a search bar asks and tells its delegate; every method is optional.
#include <string>

#include "platform/foundation/Range.h"

namespace platform::ui {

class SearchBar;

class SearchBarDelegate {
 public:
  virtual ~SearchBarDelegate() = default;
  virtual bool searchBarShouldBeginEditing(SearchBar&) { return true; }
  virtual void searchBarTextDidBeginEditing(SearchBar&) {}
  virtual bool searchBarShouldEndEditing(SearchBar&) { return true; }
  virtual void searchBarTextDidEndEditing(SearchBar&) {}
  // The range refers to the text before the edit; an empty string means a deletion.
  virtual bool shouldChangeTextInRange(SearchBar&, foundation::Range, const std::string&) { return true; }
  virtual void textDidChange(SearchBar&, const std::string& /*text*/) {}
  virtual void searchButtonClicked(SearchBar&) {}
  virtual void cancelButtonClicked(SearchBar&) {}
  virtual void bookmarkButtonClicked(SearchBar&) {}
  virtual void selectedScopeButtonIndexDidChange(SearchBar&, int /*index*/) {}
};

}  // namespace platform::ui
