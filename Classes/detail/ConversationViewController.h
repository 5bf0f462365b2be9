#pragma once
// One direct-message conversation as chat bubbles: own messages on the right, the correspondent's on the
// left. It shows the Messages tab's own conversation array, replies to the correspondent, deletes a
// message once the service confirms it and mails the conversation.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Classes/api/TwitterClient.h"
#include "Classes/detail/MessageGrouping.h"
#include "Classes/detail/MessageToolBar.h"
#include "Classes/detail/ScreenNotice.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/MailComposeViewController.h"
#include "platform/ui/MailComposeViewControllerDelegate.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

namespace veltrin {

class MessagesViewController;

class MyStatus;

class ConversationViewController : public platform::ui::ViewController,
                                   public platform::ui::TableViewDataSource,
                                   public platform::ui::TableViewDelegate,
                                   public platform::ui::MailComposeViewControllerDelegate {
 public:
  static constexpr const char* kDeletingNotice = "Deleting off Twitter...";

  ConversationViewController();
  ~ConversationViewController() override;

  const std::string& currentContact() const { return currentContact_; }
  void setCurrentContact(std::string contact);
  const SharedConversation& messages() const { return messages_; }
  void setMessages(SharedConversation messages) { messages_ = std::move(messages); }
  void setDelegate(std::weak_ptr<MessagesViewController> delegate) { delegate_ = std::move(delegate); }

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  // Gone by any way (its close control or a dismissal of the whole modal stack): the list stops addressing it.
  void viewDidDisappear(bool animated) override;
  void viewDidUnload() override;
  const std::shared_ptr<platform::ui::TableView>& tableView() const { return tableView_; }

  // Rotation redraws the bubbles for the new width; a memory warning gives back unheld avatars.
  bool shouldAutorotateToInterfaceOrientation(int orientation) override;
  void willAnimateRotationToInterfaceOrientation(int orientation, double duration) override;
  void didRotateFromInterfaceOrientation(int fromOrientation) override;
  void performSecond();
  void didReceiveMemoryWarning() override;

  // Reads the list's array for the correspondent again and reloads.
  void reloadTable();
  // The composer's report of a sent message: the list fetches with this screen as receiver.
  void refreshContent();
  // Reply: a direct message to the correspondent, also when the newest message is one's own or none is left.
  void doDM();
  // Deletes the row's message off the service; the lists, the cache and the row follow the confirmation.
  void deleteMessage(int row);
  // Closes the screen: every deletion request is cancelled and the list stops addressing it.
  void dismissView();
  std::size_t pendingDeletions() const { return deletions_.size(); }

  // The mail of the whole conversation.
  std::string mailSubject() const;
  std::string mailBody() const;
  void emailConv();
  void mailComposeControllerDidFinishWithResult(platform::ui::MailComposeViewController& mail, int result,
                                                const std::optional<platform::foundation::Error>& error) override;
  const std::shared_ptr<MessageToolBar>& toolBar() const { return toolBar_; }
  const std::shared_ptr<platform::ui::Button>& reply() const { return reply_; }
  const std::shared_ptr<platform::ui::Button>& mail() const { return mail_; }

  // A message as a status, for its detail screen; a reply's status names the correspondent as author.
  static std::shared_ptr<MyStatus> statusFromMessage(const platform::foundation::Value& message,
                                                     const std::string& replyTo = {});

  // Table.
  int numberOfRows(platform::ui::TableView&, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView&,
                                                          const platform::ui::IndexPath&) override;
  double heightForRow(platform::ui::TableView&, const platform::ui::IndexPath&) override;
  void commitEditingStyle(platform::ui::TableView&, platform::ui::TableViewCell::EditingStyle,
                          const platform::ui::IndexPath&) override;
  // Opens the message on the tweet detail screen, as a form sheet.
  void didSelectRow(platform::ui::TableView&, const platform::ui::IndexPath& path) override;

 private:
  void wasDeleted(TwitterClient& client, TwitterClient::Result result);
  void removeConfirmed(std::uint64_t id);
  void showNotice(const std::string& text, double seconds);
  void closeNotice();
  void screenWentAway();

  std::string currentContact_;
  SharedConversation messages_ = std::make_shared<Conversation>();
  std::weak_ptr<MessagesViewController> delegate_;
  std::shared_ptr<platform::ui::TableView> tableView_;
  std::shared_ptr<MessageToolBar> toolBar_;
  std::shared_ptr<platform::ui::Label> toolBarLabel_;
  std::shared_ptr<platform::ui::BarButtonItem> close_;
  std::shared_ptr<platform::ui::Button> reply_, mail_;
  std::shared_ptr<platform::ui::MailComposeViewController> mailComposer_;
  struct Deletion {
    std::shared_ptr<TwitterClient> client;
    std::uint64_t id = 0;
  };
  std::vector<Deletion> deletions_;
  ScreenNotice notice_;
  bool closed_ = false;
  std::optional<platform::ui::IndexPath> ip_;
};

}  // namespace veltrin
