#include "Classes/search/RecentSearchesStore.h"

#include <algorithm>

#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"

namespace veltrin {

using platform::foundation::UserDefaults;
using platform::foundation::Value;

std::vector<std::string> RecentSearchesStore::load() {
  auto& defaults = UserDefaults::standardUserDefaults();
  const Value stored = defaults.objectForKey(kKey);
  std::vector<std::string> entries;
  if (!stored.isArray()) {
    store(entries);
    return entries;
  }
  for (const auto& value : defaults.arrayForKey(kKey))
    if (const std::string* text = value.asString()) entries.push_back(*text);
  return entries;
}

std::vector<std::string> RecentSearchesStore::add(const std::string& term) {
  std::vector<std::string> entries = load();
  if (std::find(entries.begin(), entries.end(), term) == entries.end()) {
    entries.push_back(term);
    store(entries);
  }
  return entries;
}

bool RecentSearchesStore::clear() {
  if (UserDefaults::standardUserDefaults().objectForKey(kKey).isNull()) return false;
  store({});
  return true;
}

std::vector<std::string> RecentSearchesStore::filter(const std::vector<std::string>& entries, const std::string& text) {
  std::vector<std::string> matches;
  if (text.empty()) return matches;
  namespace text_ops = platform::foundation::text;
  for (const std::string& entry : entries)
    if (text_ops::contains(entry, text, text_ops::CaseInsensitive | text_ops::DiacriticInsensitive))
      matches.push_back(entry);
  return matches;
}

void RecentSearchesStore::store(const std::vector<std::string>& entries) {
  platform::foundation::Array values;
  values.reserve(entries.size());
  for (const std::string& entry : entries) values.emplace_back(entry);
  auto& defaults = UserDefaults::standardUserDefaults();
  defaults.setObject(Value(std::move(values)), kKey);
  defaults.synchronize();
}

}  // namespace veltrin
