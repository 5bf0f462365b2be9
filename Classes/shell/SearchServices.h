#pragma once
// The shell's side of the search screens: the account's saved searches and the trend names it keeps,
// and the screens a search opens.
#include <string>
#include <vector>

#include "Classes/search/SearchAppServices.h"

namespace veltrin {

class VeltrinHDAppDelegate;

class SearchServices : public SearchAppServices {
 public:
  explicit SearchServices(VeltrinHDAppDelegate& owner) : owner_(owner) {}

  std::vector<std::string>& savedSearches() override;
  std::vector<std::string>& savedSearchesIDs() override;
  bool savedSearchesFetched() const override { return savedSearchesFetched_; }
  void setSavedSearchesFetched(bool fetched) override { savedSearchesFetched_ = fetched; }
  std::vector<std::string>& trends() override { return trends_; }
  platform::graphics::Color tBackGround() const override;

  void openComposer(platform::ui::ViewController& from, const std::string& text) override;
  void openUserProfile(platform::ui::ViewController& from, const std::shared_ptr<UserAccount>& user) override;
  void openSearchResult(platform::ui::ViewController& from, const std::shared_ptr<SearchResultItem>& item) override;

 private:
  VeltrinHDAppDelegate& owner_;
  bool savedSearchesFetched_ = false;
  std::vector<std::string> trends_;
};

}  // namespace veltrin
