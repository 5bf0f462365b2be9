#pragma once
// A table row that draws its status through one MentionCellView, with an avatar button that opens the
// author's profile and a reply button whose sheet offers the actions on the status.
#include <memory>

#include "Classes/store/MyStatus.h"
#include "Classes/timeline/MentionCellView.h"
#include "Classes/timeline/TimeZoneCell.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableViewCell.h"

namespace veltrin {

class MentionCell : public platform::ui::TableViewCell, public platform::ui::ActionSheetDelegate {
 public:
  // Builds the row in the default style, whatever style is asked.
  static std::shared_ptr<MentionCell> create(int style, const std::string& reuseIdentifier);
  ~MentionCell() override;

  void setStatus(const std::shared_ptr<MyStatus>& status);
  const std::shared_ptr<MyStatus>& status() const { return status_; }
  void setDelegate(std::weak_ptr<TimeZoneCellDelegate> delegate) { delegate_ = std::move(delegate); }
  void reDrawCell();
  void promptReply();
  void actionSheetClickedButtonAtIndex(platform::ui::ActionSheet& sheet, int buttonIndex) override;
  void goToProfile();

  const std::shared_ptr<MentionCellView>& cellView() const { return cellView_; }
  const std::shared_ptr<platform::ui::Button>& avatar() const { return avatar_; }
  const std::shared_ptr<platform::ui::Button>& reply() const { return reply_; }
  const std::shared_ptr<platform::ui::ActionSheet>& actionSheet() const { return actionSheet_; }

 private:
  explicit MentionCell(const std::string& reuseIdentifier);
  void buildViews();
  void closeSheet();

  std::shared_ptr<MentionCellView> cellView_;
  std::shared_ptr<MyStatus> status_;
  std::shared_ptr<platform::ui::Button> avatar_;
  std::shared_ptr<platform::ui::Button> reply_;
  std::shared_ptr<platform::ui::ActionSheet> actionSheet_;
  std::weak_ptr<TimeZoneCellDelegate> delegate_;
};

}  // namespace veltrin
