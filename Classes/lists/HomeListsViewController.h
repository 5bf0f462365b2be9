#pragma once
// The overview of the active account's lists: four rows that open its own, followed and member lists
// and the new-list form, and "Fast Lists", the shared userLists, each opening that list's timeline.
#include <memory>

#include "Classes/api/TwitterClient.h"
#include "Classes/lists/ListStatusesViewController.h"
#include "Classes/lists/ListTableScreen.h"

namespace veltrin {

class HomeListsViewController : public ListTableScreen {
 public:
  ~HomeListsViewController() override;

  void viewDidLoad() override;
  void listsDidReceive(TwitterClient& client, TwitterClient::Result result);

  int numberOfSections(platform::ui::TableView&) override { return 2; }
  int numberOfRows(platform::ui::TableView&, int section) override;
  std::optional<std::string> titleForHeader(platform::ui::TableView&, int section) override;
  double heightForRow(platform::ui::TableView&, const IndexPath&) override { return 44; }
  std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView&, const IndexPath&) override;
  void didSelectRow(platform::ui::TableView&, const IndexPath&) override;

  std::shared_ptr<TwitterClient> twitterClient;
  std::shared_ptr<ListStatusesViewController> listStatusesVC;
  bool didFinishLoadingLists = false;

 protected:
  BarsOnShow barsOnShow() const override { return BarsOnShow::ThemedNavigationBar; }

 private:
  std::string accountName() const;
};

}  // namespace veltrin
