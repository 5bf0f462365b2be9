#pragma once
// What the search screens need of the application shell beyond the timeline's services: the account's
// saved searches and the trends it keeps, and the screens a result opens. The shell implements it and
// installs itself at launch; tests install a recording fake. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Color.h"

namespace platform::ui {
class ViewController;
}

namespace veltrin {

class SearchResultItem;
class UserAccount;

class SearchAppServices {
 public:
  virtual ~SearchAppServices() = default;

  // The installed delegate, or nullptr.
  static SearchAppServices* getDelegate();
  // Installs (or, with nullptr, removes) the delegate. The caller keeps it alive while installed.
  static void setDelegate(SearchAppServices* delegate);

  // --- the active account's saved searches: queries and their ids (decimal text), index by index
  virtual std::vector<std::string>& savedSearches() = 0;
  virtual std::vector<std::string>& savedSearchesIDs() = 0;
  // Whether the lists hold what the service sent (a confirmed save appends only to fetched lists).
  virtual bool savedSearchesFetched() const = 0;
  virtual void setSavedSearchesFetched(bool fetched) = 0;

  // --- the service's current trend names, in its order
  virtual std::vector<std::string>& trends() = 0;

  // --- the look: the background of the search screens' tables in the current theme
  virtual platform::graphics::Color tBackGround() const = 0;
  // What a shell without its own look gives: white in the light theme (1), black otherwise.
  static platform::graphics::Color defaultTableBackground(int theme);

  // --- screens a search opens (each optional for the shell)
  virtual void openComposer(platform::ui::ViewController& /*from*/, const std::string& /*text*/) {}
  virtual void openUserProfile(platform::ui::ViewController& /*from*/, const std::shared_ptr<UserAccount>& /*user*/) {}
  virtual void openSearchResult(platform::ui::ViewController& /*from*/, const std::shared_ptr<SearchResultItem>& /*item*/) {}
};

// Removes the saved search with the id from both lists at that one index; false when it is not there.
bool removeSavedSearchPair(SearchAppServices& app, const std::string& id);
// Appends a confirmed pair, unless the lists were never fetched (the picker then loads them whole).
void appendSavedSearchPair(SearchAppServices& app, const std::string& query, const std::string& id);

}  // namespace veltrin
