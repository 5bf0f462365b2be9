#pragma once
// One list: its description, owner and counts, and the actions on it: copy the description, open the
// owner, edit or delete an own list, follow or unfollow it.
#include <memory>

#include "Classes/api/TwitterClient.h"
#include "Classes/lists/ListTableScreen.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ActionSheetDelegate.h"

namespace veltrin {

class ListDetailsViewController : public ListTableScreen, public platform::ui::ActionSheetDelegate {
 public:
  static std::shared_ptr<ListDetailsViewController> initDetailsWithList(std::shared_ptr<ListItem> list);
  ~ListDetailsViewController() override;

  void viewDidLoad() override;
  // Opens a new-tweet composer over the navigation controller; no control of the screen sends it.
  void composeMessage() { presentComposer(); }
  // Pops the screen; no control of the screen sends it.
  void dismissError() { popScreen(); }
  // The owner row: the owner's profile, pushed.
  void openOwner();
  void viewWillAppear(bool animated) override;
  void doIfollow();
  void relationshipDidCheck(TwitterClient& client, TwitterClient::Result result);
  void updateFollowStatus();
  void followStatusUpdated(TwitterClient& client, TwitterClient::Result result);
  void deleteList();
  void listDeleted(TwitterClient& client, TwitterClient::Result result);
  void willAnimateRotationToInterfaceOrientation(int orientation, double duration) override;
  void didRotateFromInterfaceOrientation(int fromOrientation) override;
  void actionSheetClickedButtonAtIndex(platform::ui::ActionSheet& sheet, int buttonIndex) override;

  int numberOfSections(platform::ui::TableView&) override { return 4; }
  int numberOfRows(platform::ui::TableView&, int section) override;
  std::optional<std::string> titleForHeader(platform::ui::TableView&, int section) override;
  double heightForRow(platform::ui::TableView&, const IndexPath&) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView&, const IndexPath&) override;
  void didSelectRow(platform::ui::TableView&, const IndexPath&) override;

  const std::shared_ptr<ListItem>& theList() const { return theList_; }
  // The editor hands back the list it saved.
  void setTheList(std::shared_ptr<ListItem> list) { theList_ = std::move(list); }

  bool iFollow = false;
  bool checkingFollowStatus = false;
  bool isMyList = false;
  bool deleting = false;
  bool copying = false;
  std::shared_ptr<TwitterClient> twitterClient;
  std::shared_ptr<platform::ui::ActionSheet> actionSheet;

 protected:
  BarsOnShow barsOnShow() const override { return BarsOnShow::DarkToolbar; }

 private:
  bool hasDescription() const;
  void showSheet(const std::string& destructive, const std::vector<std::string>& others);
  void followRowBusy(bool busy);
  void followAnswered();
  void popSelf();
  std::shared_ptr<ListItem> theList_;
};

}  // namespace veltrin
