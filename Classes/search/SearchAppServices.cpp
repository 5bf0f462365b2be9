/*
 * Holds the one installed shell pointer and edits the saved searches so that a query and its id
 * keep the same index in their two lists. The id identifies a pair; queries are never compared.
 */
#include "Classes/search/SearchAppServices.h"

#include <algorithm>

namespace veltrin {
namespace {
SearchAppServices* installed = nullptr;
}  // namespace

SearchAppServices* SearchAppServices::getDelegate() { return installed; }
void SearchAppServices::setDelegate(SearchAppServices* delegate) { installed = delegate; }

platform::graphics::Color SearchAppServices::defaultTableBackground(int theme) {
  return theme == 1 ? platform::graphics::Color::white() : platform::graphics::Color::black();
}

bool removeSavedSearchPair(SearchAppServices& app, const std::string& id) {
  auto& ids = app.savedSearchesIDs();
  auto& queries = app.savedSearches();
  auto found = std::find(ids.begin(), ids.end(), id);
  if (found == ids.end()) return false;
  // The index is taken before the erase, which invalidates the iterator.
  const auto index = found - ids.begin();
  ids.erase(found);
  // A query list shorter than the id list is tolerated: only the id goes.
  if (index < static_cast<std::ptrdiff_t>(queries.size())) queries.erase(queries.begin() + index);
  return true;
}

void appendSavedSearchPair(SearchAppServices& app, const std::string& query, const std::string& id) {
  if (!app.savedSearchesFetched()) return;
  auto& ids = app.savedSearchesIDs();
  // An id already listed adds nothing, so neither list grows.
  if (std::find(ids.begin(), ids.end(), id) != ids.end()) return;
  ids.push_back(id);
  app.savedSearches().push_back(query);
}

}  // namespace veltrin
