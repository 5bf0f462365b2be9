#pragma once
// Looking up the program's texts in its string tables ("key" = "value"; files in the resources folder,
// "<table>.strings" under "en.lproj" or at the top). A key that no table holds is its own text.
#include <map>
#include <string>
#include <string_view>

namespace platform::ui {

class StringTable {
 public:
  // The text for `key` in `table`; the key itself when the table or the key is missing.
  static std::string localizedString(const std::string& key, const std::string& table = "Localizable");

  // Reads a table's text; false (with the entries read before the fault kept) for malformed text.
  static bool parse(std::string_view text, std::map<std::string, std::string>& entries, std::string* error = nullptr);
  // Replaces a table's entries (tests, or the display's language).
  static void setTable(const std::string& table, std::map<std::string, std::string> entries);
  // Forgets every table, so the files are read again on the next lookup.
  static void reset();
};

}  // namespace platform::ui
