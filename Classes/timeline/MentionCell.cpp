/*
 * Builds a table row from a self-drawing MentionCellView with two buttons laid over it, and turns
 * taps into delegate calls. setStatus() passes the status to the view and keeps it for the
 * handlers, which read it at the moment of the tap. The reply button's image follows its action
 * sheet: reply.png while the sheet is offered, reply2.png otherwise.
 */
#include "Classes/timeline/MentionCell.h"

#include "Classes/timeline/StatusAuthor.h"
#include "Classes/timeline/StatusRowViews.h"
#include "Classes/timeline/TimelineAppServices.h"
#include "Classes/views/BundleImages.h"

namespace veltrin {

using platform::ui::Button;
using platform::ui::Rect;
using platform::ui::View;

std::shared_ptr<MentionCell> MentionCell::create(int, const std::string& reuseIdentifier) {
  std::shared_ptr<MentionCell> cell(new MentionCell(reuseIdentifier));
  // The views are built after construction because buildViews() calls shared_from_this(), which
  // needs a shared_ptr already owning the cell.
  cell->buildViews();
  return cell;
}

MentionCell::MentionCell(const std::string& reuseIdentifier)
    : TableViewCell(platform::ui::TableViewCell::Style::Default, reuseIdentifier) {}

MentionCell::~MentionCell() { closeSheet(); }

void MentionCell::buildViews() {
  View& content = *contentView();
  const Rect bounds = content.bounds();
  cellView_ = std::make_shared<MentionCellView>(Rect(0, 0, bounds.size.width, bounds.size.height));
  cellView_->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
  content.addSubview(cellView_);

  auto me = std::static_pointer_cast<MentionCell>(shared_from_this());
  // Covers the same square at (15, 15) where the cell view paints the avatar's back.
  avatar_ = std::make_shared<Button>(Rect(15, 15, 72, 72));
  avatar_->addTarget(me, &MentionCell::goToProfile, platform::ui::Control::TouchUpInside);
  avatar_->setAccessibilityLabel("Profile");
  content.addSubview(avatar_);

  reply_ = std::make_shared<Button>(Rect(bounds.size.width - 60, bounds.size.height - 55, 72, 72));
  // The flexible left and top margins keep the button at its distance from the right and bottom
  // edges when the row is resized.
  reply_->setAutoresizingMask(View::FlexibleLeftMargin | View::FlexibleTopMargin);
  reply_->setImage(BundleImages::named("reply2.png"), Button::Normal);
  reply_->setImage(BundleImages::named("reply.png"), Button::Highlighted);
  reply_->setImage(BundleImages::named("reply.png"), Button::Selected);
  reply_->addTarget(me, &MentionCell::promptReply, platform::ui::Control::TouchUpInside);
  content.addSubview(reply_);
}

void MentionCell::closeSheet() {
  if (actionSheet_ && actionSheet_->isVisible()) actionSheet_->dismissWithClickedButtonIndex(-1, true);
  if (reply_) reply_->setImage(BundleImages::named("reply2.png"), Button::Normal);
}

void MentionCell::setStatus(const std::shared_ptr<MyStatus>& status) {
  cellView_->setStatus(status);
  status_ = status;
  // A sheet left open from the previous status would act on the new one, since the click handler
  // reads status_ only when a button is chosen.
  closeSheet();
}

void MentionCell::reDrawCell() { cellView_->setNeedsDisplay(); }

void MentionCell::promptReply() {
  actionSheet_ = std::make_shared<platform::ui::ActionSheet>(
      "", std::weak_ptr<platform::ui::ActionSheetDelegate>(std::static_pointer_cast<MentionCell>(shared_from_this())),
      "", "", StatusRowViews::sharedReplyTitles());
  actionSheet_->showFromRect(reply_->frame(), contentView().get(), true);
  reply_->setImage(BundleImages::named("reply.png"), Button::Normal);
}

void MentionCell::actionSheetClickedButtonAtIndex(platform::ui::ActionSheet& sheet, int index) {
  // Restored before the early returns, so cancelling or a missing delegate also resets the button.
  reply_->setImage(BundleImages::named("reply2.png"), Button::Normal);
  if (index == sheet.cancelButtonIndex()) return;
  auto delegate = delegate_.lock();
  if (!delegate || !status_) return;
  // The index counts through sharedReplyTitles(), so the titles and the actions must stay in the
  // same order.
  StatusRowViews::runSharedReplyAction(*delegate, status_, index);
}

void MentionCell::goToProfile() {
  auto delegate = delegate_.lock();
  if (!status_ || !delegate) return;
  auto* app = TimelineAppServices::getDelegate();
  // The active user's own row opens the stored account record; other authors get an account made
  // from the status.
  if (app && status_->screenname().text() == app->activeUsername()) {
    delegate->showMyProfile(app->activeAccountRecord());
    return;
  }
  delegate->showProfile(StatusAuthor::accountOf(*status_));
}

}  // namespace veltrin
