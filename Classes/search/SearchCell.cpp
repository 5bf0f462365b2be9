/*
 * Builds the row's subviews once, then refills them for each result the row is given. The icons
 * are found again by their tags, while the avatar and reply buttons are kept as members. Taps on
 * them and choices in the reply sheet act on the result held at that moment, and reach the screen
 * through a weak delegate, so they do nothing once it is gone.
 */
#include "Classes/search/SearchCell.h"

#include <cmath>

#include "Classes/search/SearchAgeText.h"
#include "Classes/timeline/StatusRowViews.h"
#include "Classes/timeline/TimeZoneCell.h"
#include "Classes/timeline/TimelineAppServices.h"
#include "Classes/views/BundleImages.h"
#include "Classes/views/MyUILabel.h"
#include "platform/ui/ImageView.h"

namespace veltrin {

using platform::ui::Rect;
using platform::ui::View;

namespace {
std::shared_ptr<platform::ui::ImageView> iconView(const Rect& frame, const char* image, int tag) {
  return StatusRowViews::iconView(frame, image, View::FlexibleLeftMargin, tag);
}
}  // namespace

SearchCell::SearchCell(const std::string& reuseIdentifier) : TableViewCell(Style::Default, reuseIdentifier) {}

SearchCell::~SearchCell() {
  if (actionSheet_ && actionSheet_->isVisible()) actionSheet_->dismissWithClickedButtonIndex(-1, true);
}

std::shared_ptr<SearchCell> SearchCell::create(int, const std::string& reuseIdentifier) {
  std::shared_ptr<SearchCell> cell(new SearchCell(reuseIdentifier));
  // Building waits until a shared_ptr owns the cell, because self() calls shared_from_this() for
  // the button targets, which would fail inside the constructor.
  cell->buildViews();
  return cell;
}

void SearchCell::buildViews() {
  setOpaque(true);
  View& content = *contentView();
  const double C = content.bounds().size.width;
  StatusRowViews::addNameTextAndAge(content, TimeZoneCell::layoutWidth());

  // Icon positions count back from the right edge: at a content width of 320 they start at 260,
  // 197 and 167. setStatus shows and hides them by the tags 7, 9 and 10, so the numbers must agree
  // in both places.
  content.addSubview(iconView(Rect(C - 60, 1, 23, 18), "hasAttachment.png", 7));
  content.addSubview(iconView(Rect(C - 123, 1, 20, 20), "isFave3.png", 9));
  content.addSubview(iconView(Rect(C - 153, 1, 20, 20), StatusRowViews::theme() == 1 ? "isGeo.png" : "isGeo2.png", 10));

  avatar_ = std::make_shared<platform::ui::Button>(Rect(15, 15, 72, 72));
  avatar_->addTarget(self(), &SearchCell::goToProfile, platform::ui::Control::TouchUpInside);
  content.addSubview(avatar_);

  reply_ = StatusRowViews::addReplyButton(content);
  reply_->addTarget(self(), &SearchCell::promptReply, platform::ui::Control::TouchUpInside);
}

float SearchCell::heightForAttributedString(const SearchItem& item, double width) {
  return item.heightForAttributedStringWithWidth(width);
}

std::string SearchCell::getPostedTime(std::string_view time) { return SearchAgeText::cellForSearchTime(time); }

void SearchCell::setStatus(std::shared_ptr<SearchItem> item) {
  status_ = std::move(item);
  View& content = *contentView();
  const double W = TimeZoneCell::layoutWidth();
  auto& name = StatusRowViews::restyleName(content);
  if (status_) {
    SearchItem& s = *status_;
    name.setText(s.screenname().text());
    s.getFrameSetter();
    // The text column is 162 narrower than the row, 158 at a width of 320. The height must be
    // measured at the same width the text is laid out in.
    StatusRowViews::showTextAndAge(content, W, std::floor(heightForAttributedString(s, W - 162)),
                                   s.tweetText().text(), status_, getPostedTime(s.sinceTime().text()));
    content.viewWithTag(7)->setHidden(!s.hasAttachments());
    content.viewWithTag(9)->setHidden(!s.isFave());
    content.viewWithTag(10)->setHidden(!s.geoEnabled());
  }
  // A reused row may still have a sheet open for its former result. It is closed here because the
  // handler reads status_ when a button is tapped and would act on the new result.
  StatusRowViews::closeReplySheet(actionSheet_.get(), *reply_);
}

void SearchCell::promptReply() {
  auto titles = StatusRowViews::sharedReplyTitles();
  titles.push_back("Translate");
  StatusRowViews::showReplySheet(self(), titles, actionSheet_, *reply_, *contentView());
}

void SearchCell::actionSheetClickedButtonAtIndex(platform::ui::ActionSheet& sheet, int buttonIndex) {
  // The reply image is put back before the early returns, so cancelling restores it too.
  reply_->setImage(BundleImages::named(StatusRowViews::kReplyImage), 0);
  if (buttonIndex == sheet.cancelButtonIndex() || buttonIndex < 0 || buttonIndex > 6) return;
  auto delegate = delegate_.lock();
  auto item = status_;
  if (!delegate || !item) return;
  // Translate is the title promptReply adds after the shared ones; an index up to 6 that the
  // shared actions do not handle ends up here.
  if (!StatusRowViews::runSharedReplyAction(*delegate, item, buttonIndex)) delegate->translateTweet2(item);
}

void SearchCell::goToProfile() {
  auto delegate = delegate_.lock();
  if (!status_ || !delegate) return;
  auto* app = timelineShell();
  const std::string& name = status_->screenname().text();
  // The active account's own name opens its own profile screen. Without a shell there is no name
  // to compare, and the name goes to showProfile.
  if (app && name == app->activeUsername()) {
    delegate->showMyProfile(app->activeAccountRecord());
    return;
  }
  delegate->showProfile(name);
}

}  // namespace veltrin
