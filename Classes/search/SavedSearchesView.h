#pragma once
// The "Saved Searches" picker over the shell's two index-parallel lists of saved queries and their ids.
// It fetches them when they were never fetched, or on refresh; a pick goes to the delegate. A deletion
// leaves both lists (and its row) only when the service confirms it, found again by its id; until then
// the row shows busy, and a refusal or failure keeps the pair and shows the error.
#include <memory>
#include <optional>
#include <string>

#include "Classes/api/TwitterClient.h"
#include "Classes/search/SearchPickerDelegate.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

namespace veltrin {

class SearchAppServices;

class SavedSearchesView : public platform::ui::ViewController,
                          public platform::ui::TableViewDataSource,
                          public platform::ui::TableViewDelegate {
 public:
  static constexpr double kRowHeight = 44;

  static void registerInterfaceFile();
  static std::shared_ptr<SavedSearchesView> initWithDelegate(std::weak_ptr<SearchPickerDelegate> delegate);
  SavedSearchesView();
  ~SavedSearchesView() override;
  void buildInterface();

  void viewDidLoad() override;
  void reloadSavedSearches();
  void getSavedSearches();
  void savedSearchesDidReceive(TwitterClient& client, TwitterClient::Result result);
  void startOrStopEditing();
  void saveUnsaveSearch(const std::string& id);
  void didChangeSaveState(TwitterClient& client, TwitterClient::Result result);
  bool shouldAutorotateToInterfaceOrientation(int orientation) override;
  void viewDidUnload() override;

  int numberOfRows(platform::ui::TableView&, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& table,
                                                         const platform::ui::IndexPath& indexPath) override;
  double heightForRow(platform::ui::TableView&, const platform::ui::IndexPath&) override { return kRowHeight; }
  void didSelectRow(platform::ui::TableView& table, const platform::ui::IndexPath& indexPath) override;
  bool canEditRow(platform::ui::TableView&, const platform::ui::IndexPath& indexPath) override;
  void commitEditingStyle(platform::ui::TableView& table, platform::ui::TableViewCell::EditingStyle style,
                          const platform::ui::IndexPath& indexPath) override;

  std::shared_ptr<platform::ui::TableView> tableView;
  std::shared_ptr<TwitterClient> twitterClient;
  std::shared_ptr<platform::ui::BarButtonItem> editButton;
  // The id of the saved search whose deletion is in flight.
  std::optional<std::string> deletingID;

 private:
  SearchAppServices* app() const;
  int savedCount() const;
  void showError(const std::string& text);

  std::weak_ptr<SearchPickerDelegate> delegate_;
  std::shared_ptr<platform::foundation::Timer> noticeTimer_;
};

}  // namespace veltrin
