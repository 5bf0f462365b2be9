#pragma once
// The row of one status in the wide timelines: avatar, name, laid-out text, short age, retweet line, state
// icons and a reply button whose sheet offers the actions on the status. Taps become calls on the owning
// screen, which also sets the avatar images and decides the row's height and backgrounds.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Classes/store/MyStatus.h"
#include "Classes/store/SMTextView.h"
#include "Classes/store/UserAccount.h"
#include "Classes/views/MyUILabel.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Popover.h"
#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

namespace veltrin {

// What a screen that owns status rows answers to.
class TimeZoneCellDelegate {
 public:
  virtual ~TimeZoneCellDelegate() = default;
  virtual void normalReplyWithStatus(const std::shared_ptr<MyStatus>& status) = 0;
  virtual void replyAllWithStatus(const std::shared_ptr<MyStatus>& status) = 0;
  virtual void dmTweetWithStatus(const std::shared_ptr<MyStatus>& status) = 0;
  virtual void retweetQuoteWithStatus(const std::shared_ptr<MyStatus>& status) = 0;
  virtual void retweetNormalWithStatus(const std::shared_ptr<MyStatus>& status) = 0;
  virtual void emailTweetWithStatus(const std::shared_ptr<MyStatus>& status) = 0;
  virtual void toggleFave(const std::shared_ptr<MyStatus>& status) = 0;
  virtual void translateTweet2(const std::shared_ptr<MyStatus>& status) = 0;
  virtual void showMyProfile(const std::shared_ptr<UserAccount>& account) = 0;
  virtual void showProfile(const std::shared_ptr<UserAccount>& user) = 0;
  // A status tapped in the row's conversation popover.
  virtual void setThreadStatus(const std::shared_ptr<MyStatus>& status) = 0;
};

class TimeZoneCell : public platform::ui::TableViewCell, public platform::ui::ActionSheetDelegate {
 public:
  static constexpr const char* kReuseIdentifier = "TimeZoneCell";
  static constexpr int kThreadButtonTag = 8;

  // Builds the row's views; create() also connects the buttons.
  static std::shared_ptr<TimeZoneCell> create(int style = 0, const std::string& reuseIdentifier = kReuseIdentifier);

  // Fills the row from the status as it is now.
  void setStatus(std::shared_ptr<MyStatus> status);
  const std::shared_ptr<MyStatus>& status() const { return status_; }
  void setDelegate(std::weak_ptr<TimeZoneCellDelegate> delegate) { delegate_ = std::move(delegate); }

  const std::shared_ptr<platform::ui::Button>& avatar() const { return avatar_; }
  const std::shared_ptr<platform::ui::ImageView>& imvRT() const { return imvRT_; }
  const std::shared_ptr<platform::ui::Button>& reply() const { return reply_; }
  const std::shared_ptr<platform::ui::ActionSheet>& actionSheet() const { return actionSheet_; }
  // The conversation popover the thread button opened last.
  const std::shared_ptr<platform::ui::Popover>& popoverController() const { return popoverController_; }

  // Nothing to do: the row redraws itself when its status is set.
  void reDrawCell() {}
  void promptReply();
  void actionSheetClickedButtonAtIndex(platform::ui::ActionSheet& sheet, int buttonIndex) override;
  void goToProfile();
  void showConversation();

  // Layout width of the rows: 768 in portrait, 512 beside the pane, 1024 across the screen.
  static double layoutWidth();
  // The short age of a creation time: "5 m ", "3 w ", "months".
  static std::string getPostedTime(std::string_view createdAt);
  static std::string shortAge(long long seconds);
  // Height of the status text at `width`, fraction dropped.
  static double textHeight(MyStatus& status, double width);
  // The same, remembered per status, width, font size and look.
  static double textHeight(const std::shared_ptr<MyStatus>& status, double width);

 private:
  TimeZoneCell(int style, const std::string& reuseIdentifier);
  void buildViews();
  std::shared_ptr<TimeZoneCell> self() { return std::static_pointer_cast<TimeZoneCell>(shared_from_this()); }

  std::shared_ptr<MyStatus> status_;
  std::weak_ptr<TimeZoneCellDelegate> delegate_;
  std::shared_ptr<platform::ui::ImageView> imvRT_;
  std::shared_ptr<platform::ui::Button> avatar_;
  std::shared_ptr<platform::ui::Button> reply_;
  std::shared_ptr<platform::ui::ActionSheet> actionSheet_;
  std::shared_ptr<platform::ui::Popover> popoverController_;
};

}  // namespace veltrin
