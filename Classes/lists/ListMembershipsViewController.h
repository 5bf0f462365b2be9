#pragma once
// Puts one user into the active account's own lists or takes the user out: the user is looked up, the
// lists come from activeUserLists or the service, then each list is asked in turn whether the user is a
// member. A tap adds or removes at once; a failed change puts the row back.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "Classes/api/TwitterClient.h"
#include "Classes/lists/ListTableScreen.h"
#include "platform/ui/ActivityIndicator.h"

namespace veltrin {

class ListMembershipsViewController : public ListTableScreen {
 public:
  enum State : int { Pending = 0, Member = 1, NotMember = 2 };

  static std::shared_ptr<ListMembershipsViewController> initWithUser(std::string screenName);
  ~ListMembershipsViewController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void userReceived(TwitterClient& client, TwitterClient::Result result);
  void listsDidReceive(TwitterClient& client, TwitterClient::Result result);
  void checkMemberships(int index);
  void relationshipDidCheck(TwitterClient& client, TwitterClient::Result result);
  void addUserToList(std::size_t row);
  void removeUserFromList(std::size_t row);

  int numberOfRows(platform::ui::TableView&, int) override { return static_cast<int>(myLists.size()); }
  double heightForRow(platform::ui::TableView&, const IndexPath&) override { return 44; }
  std::optional<std::string> titleForFooter(platform::ui::TableView&, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView&, const IndexPath&) override;
  void didSelectRow(platform::ui::TableView&, const IndexPath&) override;

  ListItems myLists;
  std::vector<int> isMemberList;
  std::string theUserName;
  std::shared_ptr<TwitterClient> twitterClient;
  std::shared_ptr<platform::ui::ActivityIndicator> loading;
  std::int64_t userID = 0;
  int checkIndex = 0;
  // Add and remove requests in flight, by the list they change; cancelled when the screen goes.
  std::map<ListItem*, std::shared_ptr<TwitterClient>> changes;

 protected:
  BarsOnShow barsOnShow() const override { return BarsOnShow::HideToolbar; }

 private:
  void change(std::size_t row, bool add);
  void changeAnswered(const std::shared_ptr<ListItem>& list, int previous, TwitterClient& client,
                      TwitterClient::Result result);
  void startChain(void (ListMembershipsViewController::*action)(TwitterClient&, TwitterClient::Result));
};

}  // namespace veltrin
