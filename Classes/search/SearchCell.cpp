#include "Classes/search/SearchCell.h"

#include <cmath>

#include "Classes/search/SearchAgeText.h"
#include "Classes/store/SMTextView.h"
#include "Classes/timeline/TimeZoneCell.h"
#include "Classes/timeline/TimelineAppServices.h"
#include "Classes/views/BundleImages.h"
#include "Classes/views/MyUILabel.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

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

std::shared_ptr<platform::ui::ImageView> iconView(const Rect& frame, const char* image, int tag) {
  auto view = std::make_shared<platform::ui::ImageView>(frame);
  view->setImage(BundleImages::named(image));
  view->setAutoresizingMask(View::FlexibleLeftMargin);
  view->setTag(tag);
  view->setHidden(true);
  return view;
}
}  // namespace

SearchCell::SearchCell(const std::string& reuseIdentifier) : TableViewCell(Style::Default, reuseIdentifier) {}

SearchCell::~SearchCell() {
  if (actionSheet_ && actionSheet_->isVisible()) actionSheet_->dismissWithClickedButtonIndex(-1, true);
}

std::shared_ptr<SearchCell> SearchCell::create(int, const std::string& reuseIdentifier) {
  std::shared_ptr<SearchCell> cell(new SearchCell(reuseIdentifier));
  cell->buildViews();
  return cell;
}

void SearchCell::buildViews() {
  setOpaque(true);
  View& content = *contentView();
  const double C = content.bounds().size.width;
  const double H = content.bounds().size.height;
  const double W = TimeZoneCell::layoutWidth();

  auto name = std::make_shared<MyUILabel>(Rect(102, 10, W - 150, 38));
  name->setTag(2);
  name->setFont(Font("HelveticaNeue-Bold", fontSize() + 2));
  name->setTextColor(cellFontColor());
  name->setHighlightedTextColor(cellFontColor2());
  name->setBackgroundColor(Color::clear());
  name->setAutoresizingMask(FlexibleRightMargin);
  content.addSubview(name);

  auto text = std::make_shared<SMTextView>(Rect(102, 40, W - 162, 48), std::string(), std::weak_ptr<FrameSetterSource>(),
                                           "Helvetica", fontSize());
  text->setTag(1);
  content.addSubview(text);

  auto age = std::make_shared<platform::ui::Label>(Rect(W - 60, 17, 56, 20));
  age->setTag(3);
  age->setFont(Font("HelveticaNeue-Bold", 15));
  age->setTextAlignment(platform::graphics::TextAlignment::Right);
  age->setTextColor(Color::fromRGBA(0.4353, 0.5020, 0.6588));
  age->setBackgroundColor(Color::clear());
  content.addSubview(age);

  content.addSubview(iconView(Rect(C - 60, 1, 23, 18), "hasAttachment.png", 7));
  content.addSubview(iconView(Rect(C - 123, 1, 20, 20), "isFave3.png", 9));
  content.addSubview(iconView(Rect(C - 153, 1, 20, 20), theme() == 1 ? "isGeo.png" : "isGeo2.png", 10));

  avatar_ = std::make_shared<platform::ui::Button>(Rect(15, 15, 72, 72));
  avatar_->addTarget(self(), &SearchCell::goToProfile, platform::ui::Control::TouchUpInside);
  content.addSubview(avatar_);

  reply_ = std::make_shared<platform::ui::Button>(Rect(C - 60, H - 55, 72, 72));
  reply_->setAutoresizingMask(FlexibleLeftMargin | FlexibleTopMargin);
  for (int state : {0, 1, 4}) reply_->setImage(BundleImages::named("reply2.png"), state);
  reply_->addTarget(self(), &SearchCell::promptReply, platform::ui::Control::TouchUpInside);
  content.addSubview(reply_);
}

float SearchCell::heightForAttributedString(const SearchItem& item, double width) {
  return item.heightForAttributedStringWithWidth(width);
}

std::string SearchCell::getPostedTime(std::string_view time) { return SearchAgeText::cellForSearchTime(time); }

void SearchCell::setStatus(std::shared_ptr<SearchItem> item) {
  status_ = std::move(item);
  View& content = *contentView();
  const double W = TimeZoneCell::layoutWidth();
  auto name = content.viewWithTagAs<MyUILabel>(2);
  name->setFont(Font("HelveticaNeue-Bold", fontSize() + 2));
  name->setTextColor(cellFontColor());
  name->setHighlightedTextColor(cellFontColor2());
  if (status_) {
    SearchItem& s = *status_;
    name->setText(s.screenname().text());
    s.getFrameSetter();
    auto text = content.viewWithTagAs<SMTextView>(1);
    text->setFrame(Rect(102, 40, W - 162, std::floor(heightForAttributedString(s, W - 162))));
    text->setString(s.tweetText().text());
    text->setStatus(std::weak_ptr<FrameSetterSource>(status_));
    auto age = content.viewWithTagAs<platform::ui::Label>(3);
    age->setFrame(Rect(W - 60, 17, 56, 20));
    age->setText(getPostedTime(s.sinceTime().text()));
    content.viewWithTag(7)->setHidden(!s.hasAttachments());
    content.viewWithTag(9)->setHidden(!s.isFave());
    content.viewWithTag(10)->setHidden(!s.geoEnabled());
  }
  if (actionSheet_ && actionSheet_->isVisible()) actionSheet_->dismissWithClickedButtonIndex(-1, true);
  reply_->setImage(BundleImages::named("reply2.png"), 0);
}

void SearchCell::promptReply() {
  auto sheet = std::make_shared<platform::ui::ActionSheet>();
  sheet->setDelegate(std::weak_ptr<platform::ui::ActionSheetDelegate>(std::shared_ptr<platform::ui::ActionSheetDelegate>(self())));
  for (const char* title : {"Reply", "Reply All", "Direct Message", "Quoted Retweet (RT)", "Retweet", "Email Tweet", "Translate"})
    sheet->addButtonWithTitle(title);
  actionSheet_ = sheet;
  sheet->showFromRect(reply_->frame(), contentView().get(), true);
  reply_->setImage(BundleImages::named("reply2.png"), 0);
}

void SearchCell::actionSheetClickedButtonAtIndex(platform::ui::ActionSheet& sheet, int buttonIndex) {
  reply_->setImage(BundleImages::named("reply2.png"), 0);
  if (buttonIndex == sheet.cancelButtonIndex() || buttonIndex < 0 || buttonIndex > 6) return;
  auto delegate = delegate_.lock();
  auto item = status_;
  if (!delegate || !item) return;
  switch (buttonIndex) {
    case 0: delegate->normalReplyWithStatus(item); break;
    case 1: delegate->replyAllWithStatus(item); break;
    case 2: delegate->dmTweetWithStatus(item); break;
    case 3: delegate->retweetQuoteWithStatus(item); break;
    case 4: delegate->retweetNormalWithStatus(item); break;
    case 5: delegate->emailTweetWithStatus(item); break;
    case 6: delegate->translateTweet2(item); break;
  }
}

void SearchCell::goToProfile() {
  auto delegate = delegate_.lock();
  if (!status_ || !delegate) return;
  auto* app = services();
  const std::string& name = status_->screenname().text();
  if (app && name == app->activeUsername()) {
    delegate->showMyProfile(app->activeAccountRecord());
    return;
  }
  delegate->showProfile(name);
}

}  // namespace veltrin
