#pragma once
// One user's lists, paged by the service's cursor: those the user owns (type 0), follows (1) or is a
// member of (2). A row opens the list's timeline, its detail button the list's details.
#include <cstdint>
#include <memory>
#include <string>

#include "Classes/api/TwitterClient.h"
#include "Classes/lists/ListTableScreen.h"

namespace veltrin {

class UserListsViewController : public ListTableScreen {
 public:
  static std::shared_ptr<UserListsViewController> initWithUserAndType(std::string screenName, int type);
  ~UserListsViewController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void listsDidReceive(TwitterClient& client, TwitterClient::Result result);

  int numberOfRows(platform::ui::TableView&, int section) override;
  double heightForRow(platform::ui::TableView&, const IndexPath&) override { return 44; }
  std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView&, const IndexPath&) override;
  void didSelectRow(platform::ui::TableView&, const IndexPath&) override;
  void accessoryButtonTapped(platform::ui::TableView&, const IndexPath&) override;

  bool hasMore = false;
  std::shared_ptr<TwitterClient> twitterClient;
  std::string theUserName;
  ListItems userLists;
  // The cursor of the next page; 0 once the service says there is none.
  std::int64_t page = -1;
  int listsType = 0;

 protected:
  BarsOnShow barsOnShow() const override { return BarsOnShow::HideToolbar; }

 private:
  // Asks for the page under `cursor`; false when nothing was sent.
  bool load(std::int64_t cursor);
};

}  // namespace veltrin
