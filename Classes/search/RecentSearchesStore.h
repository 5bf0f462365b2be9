#pragma once
// The recent-searches list under "recentsearches": strings, oldest first, each at most once (exact,
// case-sensitive). Every writer reads the stored list again and writes it back in the same step, so
// entries another writer added or cleared since are neither lost nor revived.
#include <string>
#include <vector>

namespace veltrin {

class RecentSearchesStore {
 public:
  static constexpr const char* kKey = "recentsearches";

  // The stored entries; stores an empty list first when the key is absent.
  static std::vector<std::string> load();
  // A search's words without the blanks around them: "  coffee  " searches and is kept as "coffee".
  static std::string searchWords(const std::string& term);
  // A term of nothing but white space (or nothing at all) searches nothing: it is neither sent nor stored.
  static bool isBlank(const std::string& term);
  // Appends the term's words when no entry equals them; returns the list as stored afterwards.
  static std::vector<std::string> add(const std::string& term);
  // Empties a stored list; false (nothing written) when the key is absent.
  static bool clear();
  // The entries holding the text anywhere, ignoring case and diacritics, in stored order; none for "".
  static std::vector<std::string> filter(const std::vector<std::string>& entries, const std::string& text);
  // The same over entries folded once beforehand (folded[i] is folded(entries[i])): one keystroke then
  // folds only the typed text.
  static std::vector<std::string> filter(const std::vector<std::string>& entries,
                                         const std::vector<std::string>& folded, const std::string& text);
  // Case folded, diacritics removed.
  static std::string folded(const std::string& text);
  static std::vector<std::string> folded(const std::vector<std::string>& entries);

 private:
  static void store(const std::vector<std::string>& entries);
};

}  // namespace veltrin
