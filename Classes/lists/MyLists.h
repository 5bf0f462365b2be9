#pragma once
// The list picker the lists tab opens in a popover: the active account's own lists, then the lists it
// follows, kept in the shell's userLists so that the next opening shows them at once. A kind whose load
// has not answered (the picker closed meanwhile, or the load failed) is loaded at the next opening.
#include <cstdint>
#include <memory>

#include "Classes/api/TwitterClient.h"
#include "Classes/lists/ListTableScreen.h"

namespace veltrin {

class MyListsDelegate {
 public:
  virtual ~MyListsDelegate() = default;
  virtual void getListStatuses(const std::shared_ptr<ListItem>& list) = 0;
};

class MyLists : public ListTableScreen {
 public:
  static std::shared_ptr<MyLists> initWithDelegate(std::weak_ptr<MyListsDelegate> delegate);
  ~MyLists() override;

  void viewDidLoad() override;
  void reloadLists();
  // Loads the account's own lists, then (from its answer) the lists it follows.
  void getCurrentTrends();
  void listsDidReceive(TwitterClient& client, TwitterClient::Result result);
  void getDayTrends();
  void listsDidReceive2(TwitterClient& client, TwitterClient::Result result);

  int numberOfRows(platform::ui::TableView&, int section) override;
  double heightForRow(platform::ui::TableView&, const IndexPath&) override { return 44; }
  std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView&, const IndexPath&) override;
  void didSelectRow(platform::ui::TableView&, const IndexPath&) override;

  std::shared_ptr<TwitterClient> twitterClient;
  std::weak_ptr<MyListsDelegate> delegate;
  std::int64_t page = -1;

 private:
  // Appends the lists of a reply and inserts their rows; false when the reply holds no "lists" array.
  bool appendLists(const TwitterClient::Result& result, std::size_t* added);
  // The loads recorded for the account that is active now (reset when another account's are kept).
  UserListsLoads& loads();
};

}  // namespace veltrin
