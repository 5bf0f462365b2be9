#pragma once
// The search tab's row of one result: avatar button, screen name, laid-out text, short age, attachment,
// favourite and location icons, and a reply button whose sheet offers the actions on the result. Taps go
// to the owning screen, which also sets the avatar and the backgrounds.
#include <memory>
#include <string>
#include <string_view>

#include "Classes/store/SearchItem.h"
#include "Classes/store/UserAccount.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableViewCell.h"

namespace veltrin {

class SearchCellDelegate {
 public:
  virtual ~SearchCellDelegate() = default;
  virtual void normalReplyWithStatus(const std::shared_ptr<SearchItem>& item) = 0;
  virtual void replyAllWithStatus(const std::shared_ptr<SearchItem>& item) = 0;
  virtual void dmTweetWithStatus(const std::shared_ptr<SearchItem>& item) = 0;
  virtual void retweetQuoteWithStatus(const std::shared_ptr<SearchItem>& item) = 0;
  virtual void retweetNormalWithStatus(const std::shared_ptr<SearchItem>& item) = 0;
  virtual void emailTweetWithStatus(const std::shared_ptr<SearchItem>& item) = 0;
  virtual void translateTweet2(const std::shared_ptr<SearchItem>& item) = 0;
  virtual void showMyProfile(const std::shared_ptr<UserAccount>& account) = 0;
  virtual void showProfile(const std::string& screenName) = 0;
};

class SearchCell : public platform::ui::TableViewCell, public platform::ui::ActionSheetDelegate {
 public:
  static constexpr const char* kReuseIdentifier = "SearchCell";

  // Always the default style, whatever is asked.
  static std::shared_ptr<SearchCell> create(int style = 0, const std::string& reuseIdentifier = kReuseIdentifier);

  void setStatus(std::shared_ptr<SearchItem> item);
  const std::shared_ptr<SearchItem>& status() const { return status_; }
  void setDelegate(std::weak_ptr<SearchCellDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::shared_ptr<platform::ui::Button>& avatar() const { return avatar_; }
  const std::shared_ptr<platform::ui::Button>& reply() const { return reply_; }
  const std::shared_ptr<platform::ui::ActionSheet>& actionSheet() const { return actionSheet_; }

  // Height of the item's laid-out text at the width (the sum of its lines).
  static float heightForAttributedString(const SearchItem& item, double width);
  void promptReply();
  void actionSheetClickedButtonAtIndex(platform::ui::ActionSheet& sheet, int buttonIndex) override;
  void goToProfile();
  static std::string getPostedTime(std::string_view time);
  void reDrawCell() {}
  ~SearchCell() override;

 private:
  explicit SearchCell(const std::string& reuseIdentifier);
  void buildViews();
  std::shared_ptr<SearchCell> self() { return std::static_pointer_cast<SearchCell>(shared_from_this()); }

  // Not owned: the screen's result list holds the results.
  std::shared_ptr<SearchItem> status_;
  std::shared_ptr<platform::ui::Button> avatar_;
  std::shared_ptr<platform::ui::Button> reply_;
  std::shared_ptr<platform::ui::ActionSheet> actionSheet_;
  std::weak_ptr<SearchCellDelegate> delegate_;
};

}  // namespace veltrin
