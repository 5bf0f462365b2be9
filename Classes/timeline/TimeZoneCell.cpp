/*
 * Builds a row's views once and refills them for each status the row is given. The builder marks
 * most views with numeric tags and setStatus finds them again by those numbers, so the two must
 * change together. Text heights come from a cache shared by all rows. Button taps work on the
 * status held at that moment and reach the owning screen through a weak pointer, so a row does not
 * keep its screen alive. The conversation popover is the exception: the row gets its content from
 * the application shell and presents it itself.
 */
#include "Classes/timeline/TimeZoneCell.h"

#include <cmath>
#include <unordered_map>

#include "Classes/store/RelativeAge.h"
#include "Classes/timeline/StatusAuthor.h"
#include "Classes/timeline/StatusRowViews.h"
#include "Classes/timeline/TimelineAppServices.h"
#include "Classes/views/BundleImages.h"
#include "platform/graphics/Font.h"

namespace veltrin {

using platform::graphics::Color;
using platform::graphics::Font;
using platform::ui::Rect;
using platform::ui::View;

namespace {
int theme() { return StatusRowViews::theme(); }
int fontSize() { return StatusRowViews::fontSize(); }
const char* unreadImage() { return theme() == 0 ? "isUnread2.png" : "isUnread.png"; }
const char* placeImage() { return theme() == 0 ? "isGeo2.png" : "isGeo.png"; }
}  // namespace

// Portrait is decided first, so the split setting counts only in landscape. Without a shell the
// portrait width applies.
double TimeZoneCell::layoutWidth() {
  if (!timelineShell() || timelineShell()->getCurrentOrientation() == 0) return 768;
  return timelineShell()->split() == 1 ? 512 : 1024;
}

std::string TimeZoneCell::shortAge(long long seconds) {
  // 2419199 is one second short of 28 days (28 * 86400 = 2419200), so exactly four weeks already
  // reads "months". A negative age, from a time ahead of the device's clock, counts as 0.
  if (seconds > 2419199) return "months";
  return RelativeAge::letters(seconds < 0 ? 0 : seconds);
}

std::string TimeZoneCell::getPostedTime(std::string_view createdAt) {
  auto age = RelativeAge::ageOfCreatedAt(createdAt);
  // A creation time that yields no age is shown as old, not as new.
  return age ? shortAge(*age) : "months";
}

namespace {
// Text heights measured before, per status, width, font size and look: rows shown again skip the layout.
struct HeightKey {
  const MyStatus* status;
  // The width is kept as a whole number, so widths that differ only in their fraction share one
  // entry.
  int width, fontSize, theme;
  bool operator==(const HeightKey&) const = default;
};
// The shifts keep the small fields apart: width 606 becomes 1212, below bit 12 where the font size
// starts, and a font size under 256 stays below bit 20 where the theme starts. A collision costs
// only time, because operator== compares all the fields.
struct HeightKeyHash {
  std::size_t operator()(const HeightKey& k) const {
    return std::hash<const void*>()(k.status) ^ (static_cast<std::size_t>(k.width) << 1) ^
           (static_cast<std::size_t>(k.fontSize) << 12) ^ (static_cast<std::size_t>(k.theme) << 20);
  }
};
struct KnownHeight {
  // Weak, so the cache does not keep statuses alive.
  std::weak_ptr<MyStatus> owner;  // a freed status's address may be reused
  double height;
};
constexpr std::size_t kKnownHeightsLimit = 200000;
std::unordered_map<HeightKey, KnownHeight, HeightKeyHash>& knownHeights() {
  static std::unordered_map<HeightKey, KnownHeight, HeightKeyHash> heights;
  return heights;
}
}  // namespace

double TimeZoneCell::textHeight(MyStatus& status, double width) {
  return std::floor(status.heightForAttributedStringWithWidth(width));
}

double TimeZoneCell::textHeight(const std::shared_ptr<MyStatus>& status, double width) {
  auto& heights = knownHeights();
  const HeightKey key{status.get(), static_cast<int>(width), fontSize(), theme()};
  // The address alone proves nothing, so the entry counts only if its owner is still this very
  // status.
  if (auto found = heights.find(key); found != heights.end() && found->second.owner.lock() == status)
    return found->second.height;
  // At the limit the whole cache is dropped, and the rows shown next are measured again.
  if (heights.size() >= kKnownHeightsLimit) heights.clear();
  const double height = textHeight(*status, width);
  // Assignment, not insertion, because an entry of a freed status may still sit under the same key
  // and must be replaced.
  heights[key] = KnownHeight{status, height};
  return height;
}

TimeZoneCell::TimeZoneCell(int style, const std::string& reuseIdentifier)
    : TableViewCell(static_cast<Style>(style), reuseIdentifier) {}

std::shared_ptr<TimeZoneCell> TimeZoneCell::create(int style, const std::string& reuseIdentifier) {
  std::shared_ptr<TimeZoneCell> cell(new TimeZoneCell(style, reuseIdentifier));
  // The views are built after the shared_ptr exists: buildViews calls self(), and
  // shared_from_this() throws while no shared_ptr owns the object.
  cell->buildViews();
  return cell;
}

void TimeZoneCell::buildViews() {
  setOpaque(true);
  View& content = *contentView();
  // Null actions switch off the layer's implicit animations for these keys, so a refilled row
  // changes at once instead of fading or sliding.
  content.layer().setNullActions({"onOrderIn", "onOrderOut", "sublayers", "contents", "bounds", "position"});
  const double Wc = content.bounds().size.width;
  const double Hc = content.bounds().size.height;

  StatusRowViews::addNameTextAndAge(content, layoutWidth());

  auto rtLine = std::make_shared<platform::ui::Label>(Rect(136, Hc - 22, Wc - 84, 22));
  rtLine->setTag(4);
  rtLine->setAutoresizingMask(FlexibleTopMargin);
  rtLine->setFont(Font("Helvetica", 15));
  rtLine->setTextColor(Color::fromRGBA(143 / 255.0, 153 / 255.0, 170 / 255.0));
  rtLine->setBackgroundColor(Color::clear());
  content.addSubview(rtLine);

  content.addSubview(StatusRowViews::iconView(Rect(94, Hc - 36, 44, 44), "retweeted2.png", FlexibleTopMargin, 5));
  // The flexible left margin holds the icon to the right edge: built at width 320 it starts at
  // 303, and when the row grows to 768 it moves to 751.
  content.addSubview(StatusRowViews::iconView(Rect(Wc - 17, 0, 17, 17), unreadImage(), FlexibleLeftMargin, 6));
  content.addSubview(StatusRowViews::iconView(Rect(Wc - 60, 1, 23, 18), "hasAttachment.png", FlexibleLeftMargin, 7));

  auto thread = std::make_shared<platform::ui::Button>(Rect(Wc - 93, 1, 20, 20));
  thread->setTag(kThreadButtonTag);
  thread->setAutoresizingMask(FlexibleLeftMargin);
  // The same picture is set for three states, so the button looks alike in each of them.
  for (int state : {0, 1, 4}) thread->setImage(BundleImages::named("isReply.png"), state);
  thread->addTarget(self(), &TimeZoneCell::showConversation, platform::ui::Control::TouchUpInside);
  thread->setHidden(true);
  content.addSubview(thread);

  content.addSubview(StatusRowViews::iconView(Rect(Wc - 123, 1, 20, 20), "isFave3.png", FlexibleLeftMargin, 9));
  content.addSubview(StatusRowViews::iconView(Rect(Wc - 153, 1, 20, 20), placeImage(),
                                              FlexibleLeftMargin, 10));

  avatar_ = std::make_shared<platform::ui::Button>(Rect(15, 15, 72, 72));
  avatar_->addTarget(self(), &TimeZoneCell::goToProfile, platform::ui::Control::TouchUpInside);
  avatar_->setAccessibilityLabel("Profile");
  content.addSubview(avatar_);

  // Added after the avatar and so drawn over it: the avatar ends at y 87 and this view starts at
  // 81, an overlap of 6 points.
  imvRT_ = std::make_shared<platform::ui::ImageView>(Rect(33, 81, 36, 36));
  content.addSubview(imvRT_);

  reply_ = StatusRowViews::addReplyButton(content);
  reply_->addTarget(self(), &TimeZoneCell::promptReply, platform::ui::Control::TouchUpInside);
}

void TimeZoneCell::setStatus(std::shared_ptr<MyStatus> status) {
  // The row shows another status: what the previous one opened closes.
  if (popoverController_ && popoverController_->isPopoverVisible()) popoverController_->dismissPopoverAnimated(true);
  status_ = std::move(status);
  View& content = *contentView();
  const double Hc = content.bounds().size.height;
  const double Wc = content.bounds().size.width;
  auto& name = StatusRowViews::restyleName(content);
  // The tap handlers test for a null status themselves, so an emptied row ignores taps.
  if (!status_) return;
  MyStatus& s = *status_;
  name.setText(timelineShell() && timelineShell()->showNameOption() == 1 ? s.screenname().text() : s.name().text());

  const double W = layoutWidth();
  // The text is 162 narrower than the layout width: 606 in portrait, 350 beside the pane, 862
  // across the screen. The height must be measured at the width the text is laid out in, or lines
  // would be cut off or leave a gap.
  StatusRowViews::showTextAndAge(content, W, textHeight(status_, W - 162), s.tweetText().text(), status_,
                                 getPostedTime(s.sinceTime().text()));

  auto rtLine = content.viewWithTagAs<platform::ui::Label>(4);
  // Placed again from the current height, since a reused row may have grown: at 120 the line
  // starts at y 96.
  rtLine->setFrame(Rect(136, Hc - 24, Wc - 84, 22));
  auto rtIcon = content.viewWithTag(5);
  if (s.isRT()) {
    rtIcon->setHidden(false);
    rtLine->setText("Retweeted by @" + s.retweetedBy().text());
  } else {
    rtLine->setText("");
    rtIcon->setHidden(true);
  }
  auto unread = content.viewWithTagAs<platform::ui::ImageView>(6);
  unread->setImage(BundleImages::named(unreadImage()));
  unread->setHidden(s.r_c() != 0);
  content.viewWithTag(7)->setHidden(!s.hasAttachments());
  auto thread = content.viewWithTagAs<platform::ui::Button>(8);
  thread->setHidden(!s.isReply());
  thread->setEnabled(s.isReply());
  content.viewWithTag(9)->setHidden(s.isFave() == 0);
  // A row made before a switch of the look is reused after it: the pin takes the look of now.
  auto pin = content.viewWithTagAs<platform::ui::ImageView>(10);
  pin->setImage(BundleImages::named(placeImage()));
  pin->setHidden(s.geoEnabled() == 0);

  // An open sheet was titled for the previous status, but a tap on it would act on the new one, so
  // it closes.
  StatusRowViews::closeReplySheet(actionSheet_.get(), *reply_);
}

void TimeZoneCell::promptReply() {
  if (!status_) return;
  auto titles = StatusRowViews::sharedReplyTitles();
  // Order matters: actionSheetClickedButtonAtIndex expects the favourite button at index 6 and the
  // translation at 7, so six shared titles must come before them.
  titles.push_back(status_->isFave() != 0 ? "UnFavorite" : "Favorite");
  titles.push_back("Translate");
  StatusRowViews::showReplySheet(self(), titles, actionSheet_, *reply_, *contentView());
}

void TimeZoneCell::actionSheetClickedButtonAtIndex(platform::ui::ActionSheet& sheet, int buttonIndex) {
  // Done before any return, so the reply picture comes back after a cancel too.
  reply_->setImage(BundleImages::named(StatusRowViews::kReplyImage), 0);
  if (buttonIndex == sheet.cancelButtonIndex() || buttonIndex < 0 || buttonIndex > 7) return;
  auto delegate = delegate_.lock();
  // This copy keeps the status alive and unchanged even if the delegate's action gives the row
  // another one.
  auto status = status_;
  if (!delegate || !status) return;
  if (StatusRowViews::runSharedReplyAction(*delegate, status, buttonIndex)) return;
  if (buttonIndex == 6)
    delegate->toggleFave(status);
  else
    delegate->translateTweet2(status);
}

void TimeZoneCell::goToProfile() {
  auto delegate = delegate_.lock();
  if (!status_ || !delegate) return;
  auto* app = timelineShell();
  // The user's own statuses open the own profile from the stored account record. Without a shell
  // there is no name to compare, and the general profile is used.
  if (app && status_->screenname().text() == app->activeUsername()) {
    delegate->showMyProfile(app->activeAccountRecord());
    return;
  }
  delegate->showProfile(StatusAuthor::accountOf(*status_));
}

void TimeZoneCell::showConversation() {
  auto* app = timelineShell();
  if (!status_ || !app) return;
  if (popoverController_) popoverController_->dismissPopoverAnimated(true);
  // The callback holds the weak delegate and not the row, so the choice still reaches the screen
  // after the row is reused and is dropped once the screen is gone.
  std::weak_ptr<TimeZoneCellDelegate> delegate = delegate_;
  auto replies = app->makeConversation(status_, [delegate](const std::shared_ptr<MyStatus>& chosen) {
    if (auto screen = delegate.lock()) screen->setThreadStatus(chosen);
  });
  if (!replies) return;
  popoverController_ = std::make_shared<platform::ui::Popover>(replies);
  popoverController_->setPopoverContentSize({540, 540});
  auto thread = contentView()->viewWithTag(kThreadButtonTag);
  if (!thread) return;
  // The button's frame is in the content view's coordinates, so that view has to be the one passed
  // along.
  popoverController_->presentPopoverFromRect(thread->frame(), contentView().get(), platform::ui::Popover::ArrowAny, true);
}

}  // namespace veltrin
