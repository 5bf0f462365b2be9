#include "Classes/timeline/TimeZoneCell.h"

#include <cmath>
#include <unordered_map>

#include "Classes/store/RelativeAge.h"
#include "Classes/timeline/TimelineAppServices.h"
#include "Classes/views/BundleImages.h"
#include "platform/graphics/Font.h"

namespace veltrin {

using platform::graphics::Color;
using platform::graphics::Font;
using platform::ui::Rect;
using platform::ui::View;

namespace {
TimelineAppServices* services() { return TimelineAppServices::getDelegate(); }
int theme() { return services() ? services()->theTheme() : 0; }
int fontSize() { return services() ? services()->fontSize() : 18; }
Color cellFontColor() { return services() ? services()->CellFontColor() : Color::fromWhite(0.85); }
Color cellFontColor2() { return services() ? services()->CellFontColor2() : Color::white(); }
const char* unreadImage() { return theme() == 0 ? "isUnread2.png" : "isUnread.png"; }

std::shared_ptr<platform::ui::ImageView> iconView(const Rect& frame, const char* image, int mask, int tag) {
  auto view = std::make_shared<platform::ui::ImageView>(frame);
  view->setImage(BundleImages::named(image));
  view->setAutoresizingMask(mask);
  view->setTag(tag);
  view->setHidden(true);
  return view;
}
}  // namespace

double TimeZoneCell::layoutWidth() {
  if (!services() || services()->getCurrentOrientation() == 0) return 768;
  return services()->split() == 1 ? 512 : 1024;
}

std::string TimeZoneCell::shortAge(long long seconds) {
  if (seconds > 2419199) return "months";
  return RelativeAge::letters(seconds < 0 ? 0 : seconds);
}

std::string TimeZoneCell::getPostedTime(std::string_view createdAt) {
  auto age = RelativeAge::ageOfCreatedAt(createdAt);
  return age ? shortAge(*age) : "months";
}

namespace {
// Text heights measured before, per status, width, font size and look: rows shown again skip the layout.
struct HeightKey {
  const MyStatus* status;
  int width, fontSize, theme;
  bool operator==(const HeightKey&) const = default;
};
struct HeightKeyHash {
  std::size_t operator()(const HeightKey& k) const {
    return std::hash<const void*>()(k.status) ^ (static_cast<std::size_t>(k.width) << 1) ^
           (static_cast<std::size_t>(k.fontSize) << 12) ^ (static_cast<std::size_t>(k.theme) << 20);
  }
};
struct KnownHeight {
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
  if (auto found = heights.find(key); found != heights.end() && found->second.owner.lock() == status)
    return found->second.height;
  if (heights.size() >= kKnownHeightsLimit) heights.clear();
  const double height = textHeight(*status, width);
  heights[key] = KnownHeight{status, height};
  return height;
}

TimeZoneCell::TimeZoneCell(int style, const std::string& reuseIdentifier)
    : TableViewCell(static_cast<Style>(style), reuseIdentifier) {}

std::shared_ptr<TimeZoneCell> TimeZoneCell::create(int style, const std::string& reuseIdentifier) {
  std::shared_ptr<TimeZoneCell> cell(new TimeZoneCell(style, reuseIdentifier));
  cell->buildViews();
  return cell;
}

void TimeZoneCell::buildViews() {
  setOpaque(true);
  View& content = *contentView();
  content.layer().setNullActions({"onOrderIn", "onOrderOut", "sublayers", "contents", "bounds", "position"});
  const double Wc = content.bounds().size.width;
  const double Hc = content.bounds().size.height;

  double W = layoutWidth();
  auto name = std::make_shared<MyUILabel>(Rect(102, 10, W - 150, 38));
  name->setTag(2);
  name->setAutoresizingMask(FlexibleRightMargin);
  name->setFont(Font("HelveticaNeue-Bold", fontSize() + 2));
  name->setTextColor(cellFontColor());
  name->setHighlightedTextColor(cellFontColor2());
  name->setBackgroundColor(Color::clear());
  content.addSubview(name);

  W = layoutWidth();
  auto text = std::make_shared<SMTextView>(Rect(102, 40, W - 162, 48), std::string(), std::weak_ptr<FrameSetterSource>(),
                                           "Helvetica", fontSize());
  text->setTag(1);
  content.addSubview(text);

  W = layoutWidth();
  auto age = std::make_shared<platform::ui::Label>(Rect(W - 60, 17, 56, 20));
  age->setTag(3);
  age->setFont(Font("HelveticaNeue-Bold", 15));
  age->setTextAlignment(platform::graphics::TextAlignment::Right);
  age->setTextColor(Color::fromRGBA(111 / 255.0, 128 / 255.0, 168 / 255.0));
  age->setBackgroundColor(Color::clear());
  content.addSubview(age);

  auto rtLine = std::make_shared<platform::ui::Label>(Rect(136, Hc - 22, Wc - 84, 22));
  rtLine->setTag(4);
  rtLine->setAutoresizingMask(FlexibleTopMargin);
  rtLine->setFont(Font("Helvetica", 15));
  rtLine->setTextColor(Color::fromRGBA(143 / 255.0, 153 / 255.0, 170 / 255.0));
  rtLine->setBackgroundColor(Color::clear());
  content.addSubview(rtLine);

  content.addSubview(iconView(Rect(94, Hc - 36, 44, 44), "retweeted2.png", FlexibleTopMargin, 5));
  content.addSubview(iconView(Rect(Wc - 17, 0, 17, 17), unreadImage(), FlexibleLeftMargin, 6));
  content.addSubview(iconView(Rect(Wc - 60, 1, 23, 18), "hasAttachment.png", FlexibleLeftMargin, 7));

  auto thread = std::make_shared<platform::ui::Button>(Rect(Wc - 93, 1, 20, 20));
  thread->setTag(8);
  thread->setAutoresizingMask(FlexibleLeftMargin);
  for (int state : {0, 1, 4}) thread->setImage(BundleImages::named("isReply.png"), state);
  thread->addTarget(self(), &TimeZoneCell::showConversation, platform::ui::Control::TouchUpInside);
  thread->setHidden(true);
  content.addSubview(thread);

  content.addSubview(iconView(Rect(Wc - 123, 1, 20, 20), "isFave3.png", FlexibleLeftMargin, 9));
  content.addSubview(iconView(Rect(Wc - 153, 1, 20, 20), theme() == 0 ? "isGeo2.png" : "isGeo.png",
                              FlexibleLeftMargin, 10));

  avatar_ = std::make_shared<platform::ui::Button>(Rect(15, 15, 72, 72));
  avatar_->addTarget(self(), &TimeZoneCell::goToProfile, platform::ui::Control::TouchUpInside);
  content.addSubview(avatar_);

  imvRT_ = std::make_shared<platform::ui::ImageView>(Rect(33, 81, 36, 36));
  content.addSubview(imvRT_);

  reply_ = std::make_shared<platform::ui::Button>(Rect(Wc - 60, Hc - 55, 72, 72));
  reply_->setAutoresizingMask(FlexibleLeftMargin | FlexibleTopMargin);
  for (int state : {0, 1, 4}) reply_->setImage(BundleImages::named("reply2.png"), state);
  reply_->addTarget(self(), &TimeZoneCell::promptReply, platform::ui::Control::TouchUpInside);
  content.addSubview(reply_);
}

void TimeZoneCell::setStatus(std::shared_ptr<MyStatus> status) {
  status_ = std::move(status);
  View& content = *contentView();
  const double Hc = content.bounds().size.height;
  const double Wc = content.bounds().size.width;
  auto name = content.viewWithTagAs<MyUILabel>(2);
  name->setFont(Font("HelveticaNeue-Bold", fontSize() + 2));
  name->setTextColor(cellFontColor());
  name->setHighlightedTextColor(cellFontColor2());
  if (!status_) return;
  MyStatus& s = *status_;
  name->setText(services() && services()->showNameOption() == 1 ? s.screenname().text() : s.name().text());

  const double W = layoutWidth();
  auto text = content.viewWithTagAs<SMTextView>(1);
  text->setFrame(Rect(102, 40, W - 162, textHeight(status_, W - 162)));
  text->setString(s.tweetText().text());
  text->setStatus(std::weak_ptr<FrameSetterSource>(status_));

  auto age = content.viewWithTagAs<platform::ui::Label>(3);
  age->setFrame(Rect(W - 60, 17, 56, 20));
  age->setText(getPostedTime(s.sinceTime().text()));

  auto rtLine = content.viewWithTagAs<platform::ui::Label>(4);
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
  content.viewWithTag(10)->setHidden(s.geoEnabled() == 0);

  if (actionSheet_ && actionSheet_->isVisible()) actionSheet_->dismissWithClickedButtonIndex(-1, true);
  reply_->setImage(BundleImages::named("reply2.png"), 0);
}

void TimeZoneCell::promptReply() {
  if (!status_) return;
  auto sheet = std::make_shared<platform::ui::ActionSheet>();
  sheet->setDelegate(std::weak_ptr<platform::ui::ActionSheetDelegate>(std::shared_ptr<platform::ui::ActionSheetDelegate>(self())));
  for (const char* title : {"Reply", "Reply All", "Direct Message", "Quoted Retweet (RT)", "Retweet", "Email Tweet"})
    sheet->addButtonWithTitle(title);
  sheet->addButtonWithTitle(status_->isFave() != 0 ? "UnFavorite" : "Favorite");
  sheet->addButtonWithTitle("Translate");
  actionSheet_ = sheet;
  sheet->showFromRect(reply_->frame(), contentView().get(), true);
  reply_->setImage(BundleImages::named("reply2.png"), 0);
}

void TimeZoneCell::actionSheetClickedButtonAtIndex(platform::ui::ActionSheet& sheet, int buttonIndex) {
  reply_->setImage(BundleImages::named("reply2.png"), 0);
  if (buttonIndex == sheet.cancelButtonIndex() || buttonIndex < 0 || buttonIndex > 7) return;
  auto delegate = delegate_.lock();
  auto status = status_;
  if (!delegate || !status) return;
  switch (buttonIndex) {
    case 0: delegate->normalReplyWithStatus(status); break;
    case 1: delegate->replyAllWithStatus(status); break;
    case 2: delegate->dmTweetWithStatus(status); break;
    case 3: delegate->retweetQuoteWithStatus(status); break;
    case 4: delegate->retweetNormalWithStatus(status); break;
    case 5: delegate->emailTweetWithStatus(status); break;
    case 6: delegate->toggleFave(status); break;
    case 7: delegate->translateTweet2(status); break;
  }
}

void TimeZoneCell::goToProfile() {
  auto delegate = delegate_.lock();
  if (!status_ || !delegate) return;
  const MyStatus& s = *status_;
  auto* app = services();
  if (app && s.screenname().text() == app->activeUsername()) {
    delegate->showMyProfile(app->activeAccountRecord());
    return;
  }
  auto user = std::make_shared<UserAccount>();
  user->setUsername(s.screenname());
  user->setName(s.name());
  user->setProfileImageURL(s.pImageURL());
  user->setBio(s.user_bio());
  user->setLocation(s.userLocation());
  delegate->showProfile(user);
}

void TimeZoneCell::showConversation() {
  auto delegate = delegate_.lock();
  if (status_ && delegate) delegate->showConversation(status_);
}

}  // namespace veltrin
