#pragma once
// The Messages tab: the active account's direct messages, received and sent, one row per correspondent
// with the newest conversation on top. It fetches received then sent messages, stores them, keeps the
// unread marks and the tab badge, marks all read, deletes whole conversations once the service confirms,
// opens conversations and starts new messages.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/api/TwitterClient.h"
#include "Classes/detail/ContactDMViewController.h"
#include "Classes/detail/MessageGrouping.h"
#include "platform/foundation/Value.h"
#include "Classes/detail/MessageToolBar.h"
#include "Classes/detail/ScreenNotice.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/Popover.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

namespace veltrin {

class ConversationViewController;
class RefreshTableHeaderView;

class MessagesViewController : public platform::ui::ViewController,
                               public platform::ui::TableViewDataSource,
                               public platform::ui::TableViewDelegate,
                               public ContactDMViewControllerDelegate {
 public:
  using Value = platform::foundation::Value;

  static constexpr double kRowHeight = 92;
  static constexpr double kPullDistance = 90;
  static constexpr double kRefreshInset = 85;
  static constexpr const char* kLoadingError = "Error Loading DMs!";
  static constexpr int kUnreadTag = 5;
  static constexpr int kNameTag = 1;
  static constexpr int kCountTag = 2;
  static constexpr int kAvatarTagBase = 200;

  MessagesViewController();
  ~MessagesViewController() override;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  const std::shared_ptr<platform::ui::TableView>& tableView() const { return tableView_; }

  // What the shell sends by tab index.
  void getMessages(std::weak_ptr<ConversationViewController> receiver = {});
  void changeAccounts();
  void clearBadges();
  void markAsRead();
  void reloadTable();
  void setTheme();
  // The composer's report of a sent message.
  void refreshContent() { getMessages(); }
  // The contact picker's pick: the composer for a direct message to `screenName`.
  void doDM(const std::string& screenName) override;
  void markAllR();
  // The toolbar: editing rows for deletion, a new tweet, and the contact picker for a new message (a
  // popover from its button; a second press closes it).
  void startOrStopEditing();
  void newTweet();
  void promptContacts();
  const std::shared_ptr<platform::ui::Popover>& contactsPopover() const { return popoverController_; }
  const std::shared_ptr<platform::ui::BarButtonItem>& dmbutton() const { return dmbutton_; }
  const std::shared_ptr<platform::ui::BarButtonItem>& markallread() const { return markallread_; }
  // The pictures of the new-message and mark-all-read items.
  const std::shared_ptr<platform::ui::Button>& dmB() const { return dmB_; }
  const std::shared_ptr<platform::ui::Button>& mall() const { return mall_; }
  const std::shared_ptr<MessageToolBar>& toolBar() const { return toolBar_; }
  const std::shared_ptr<platform::ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<platform::ui::Popover>& popoverController() const { return popoverController_; }
  void cancelConnection();
  bool isBusy() const { return twitterClient_ != nullptr; }

  // Grouping of the lists the shell holds.
  void parseMessages();
  // The open conversation with `party` lost messages: its row shows what is left.
  void conversationChanged(const std::string& party);
  MessageGrouping& grouping() { return grouping_; }
  std::map<std::string, SharedConversation>& senders() { return grouping_.senders(); }
  int newCount() const { return newCount_; }
  void setTheReceiver(std::weak_ptr<ConversationViewController> receiver) { theReceiver_ = std::move(receiver); }
  const std::weak_ptr<ConversationViewController>& theReceiver() const { return theReceiver_; }
  bool isReloading() const { return reloading_; }

  // Rows.
  std::string otherParty(int row) const;
  std::shared_ptr<ConversationViewController> openConversation(int row);
  void deleteConversation(int row);

  // Table and pull to refresh.
  int numberOfRows(platform::ui::TableView&, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView&,
                                                          const platform::ui::IndexPath&) override;
  double heightForRow(platform::ui::TableView&, const platform::ui::IndexPath&) override { return kRowHeight; }
  void didSelectRow(platform::ui::TableView&, const platform::ui::IndexPath& path) override;
  void commitEditingStyle(platform::ui::TableView&, platform::ui::TableViewCell::EditingStyle,
                          const platform::ui::IndexPath&) override;
  void scrollViewDidScroll(platform::ui::ScrollView& view) override;
  void scrollViewDidEndDragging(platform::ui::ScrollView& view, bool willDecelerate) override;
  void dataSourceDidFinishLoadingNewData();
  const std::shared_ptr<RefreshTableHeaderView>& refreshHeaderView() const { return refreshHeaderView_; }

  // Rotation keeps the middle visible row in place; a memory warning gives back unheld avatars.
  bool shouldAutorotateToInterfaceOrientation(int orientation) override;
  void willAnimateRotationToInterfaceOrientation(int orientation, double duration) override;
  void performRotationActions();
  void didReceiveMemoryWarning() override;
  void viewDidUnload() override;
  const std::optional<platform::ui::IndexPath>& keptRow() const { return ip_; }

  // The age of a creation text: "%d %s" with s, m, h, d or w, or "months".
  static std::string getPostedTime(const std::string& createdAt);

 private:
  void timelineDidReceive(TwitterClient& client, TwitterClient::Result result);
  void getSentMessages();
  void timelineDidReceiveSent(TwitterClient& client, TwitterClient::Result result);
  void failed(TwitterClient& client);
  void recountBadge();
  void showNotice(const std::string& text, double seconds);
  // After a deletion the service refused in part: the entries of `party` the lists no longer hold go.
  void dropDeletedEntries(const std::string& party);
  std::string activeName() const;
  static std::uint64_t newestID(const std::vector<Value>& list);

  std::shared_ptr<platform::ui::TableView> tableView_;
  std::shared_ptr<MessageToolBar> toolBar_;
  std::shared_ptr<platform::ui::Label> titleLabel_;
  std::shared_ptr<platform::ui::BarButtonItem> editButton_, markallread_, dmbutton_, newTweetButton_;
  std::shared_ptr<platform::ui::Button> dmB_, mall_;
  std::shared_ptr<platform::ui::Popover> popoverController_;
  std::shared_ptr<TwitterClient> twitterClient_;
  MessageGrouping grouping_;
  int newCount_ = 0;
  std::weak_ptr<ConversationViewController> theReceiver_;
  bool reloading_ = false;
  bool deleting_ = false;
  ScreenNotice notice_;
  std::shared_ptr<RefreshTableHeaderView> refreshHeaderView_;
  int midVis_ = 0;
  bool scrollToCellNotSet_ = true;
  std::optional<platform::ui::IndexPath> ip_;
};

}  // namespace veltrin
