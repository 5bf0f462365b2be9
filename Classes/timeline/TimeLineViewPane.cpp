// The detail pane of the timeline screen: showing a status, stepping through the list, sliding the
// pane in portrait, and the filter bar.
#include <algorithm>

#include "Classes/store/DBHandlerUpdate.h"
#include "Classes/store/PageEscaping.h"
#include "Classes/timeline/TimeLineView.h"
#include "Classes/views/BundleImages.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/URL.h"
#include "platform/ui/TabBarItem.h"

namespace veltrin {

using platform::ui::Button;
using platform::ui::IndexPath;
using platform::ui::Rect;
using platform::ui::TableView;
using platform::ui::View;

namespace {

namespace text = platform::foundation::text;

constexpr double kSlideDuration = 0.4;
constexpr double kUncoveredTop = 351;
constexpr double kCoveredTop = 44;

bool isGap(const MyStatus& status) { return status.isFave() == -1; }

// The strip's images: the first variant in theme 0.
platform::graphics::Image stripImage(const char* themeZero, const char* other, int theme) {
  return BundleImages::named(theme == 0 ? themeZero : other);
}

std::shared_ptr<Button> stripButtonAt(double x, double y, int tag) {
  auto button = std::make_shared<Button>(Rect(x, y, 70, 70));
  button->setTag(tag);
  return button;
}

// A text the service may send as null or empty.
bool present(const DecodedText& value) { return value.hasText() && !value.text().empty(); }

}  // namespace

platform::ui::View* TimeLineView::sideStrip() const {
  return topView ? topView->viewWithTag(kSideStripTag).get() : nullptr;
}

Button* TimeLineView::stripButton(int tag) const {
  auto* strip = sideStrip();
  return strip ? dynamic_cast<Button*>(strip->viewWithTag(tag).get()) : nullptr;
}

void TimeLineView::buildPane() {
  profileButton = std::make_shared<Button>(Rect(10, 10, 72, 72));
  fullName = std::make_shared<platform::ui::Label>(Rect(92, 10, 300, 24));
  screenname = std::make_shared<platform::ui::Label>(Rect(92, 34, 300, 20));
  userURL = std::make_shared<Button>(Rect(92, 56, 300, 20));
  userBio = std::make_shared<platform::ui::Label>(Rect(10, 86, 480, 40));
  faveIcon = std::make_shared<Button>(Rect(470, 10, 20, 20));
  tweetContent = std::make_shared<platform::ui::WebView>(Rect(0, 130, 512, 380));
  tweetContent->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
  tweetContent->setDelegate(std::weak_ptr<platform::ui::WebViewDelegate>(self()));
  for (auto view : std::initializer_list<std::shared_ptr<View>>{profileButton, fullName, screenname, userURL, userBio,
                                                                 faveIcon, tweetContent})
    topView->addSubview(view);

  auto strip = std::make_shared<View>(Rect(0, 515, 400, 160));
  strip->setTag(kSideStripTag);
  strip->setAutoresizingMask(View::FlexibleTopMargin);
  auto me = self();
  struct Entry {
    double x, y;
    int tag;
    void (TimeLineView::*action)();
  };
  for (const Entry& entry : {Entry{55, 0, 1, &TimeLineView::replyToTweet}, Entry{140, 0, kStripFaveTag, &TimeLineView::toggleFave},
                             Entry{225, 0, 3, &TimeLineView::retweet}, Entry{310, 0, 4, &TimeLineView::dmTweet},
                             Entry{55, 85, 5, &TimeLineView::emailTweet}, Entry{140, 85, 6, &TimeLineView::translateTweet},
                             Entry{225, 85, kStripDeleteTag, &TimeLineView::deleteTweetAction},
                             Entry{310, 85, kStripThreadTag, &TimeLineView::showThread},
                             Entry{0, 0, 9, &TimeLineView::goToPreviousTweet}, Entry{0, 85, 10, &TimeLineView::goToNextTweet}}) {
    auto button = stripButtonAt(entry.x, entry.y, entry.tag);
    button->addTarget(me, entry.action, platform::ui::Control::TouchUpInside);
    strip->addSubview(button);
  }
  topView->addSubview(strip);
  profileButton->addTarget(me, &TimeLineView::showActiveP, platform::ui::Control::TouchUpInside);
  userURL->addTarget(me, &TimeLineView::showUserUrl, platform::ui::Control::TouchUpInside);

  auto item = [&](const std::string& title, void (TimeLineView::*action)()) {
    auto barItem = platform::ui::BarButtonItem::withTitle(title);
    std::weak_ptr<TimeLineView> weak = me;
    barItem->setAction(std::weak_ptr<void>(me), [weak, action](platform::ui::BarButtonItem&) {
      if (auto screen = weak.lock()) ((*screen).*action)();
    });
    return barItem;
  };
  replyButton = item("Reply", &TimeLineView::replyToTweet);
  retweetButton = item("Retweet", &TimeLineView::retweet);
  dmButton = item("Message", &TimeLineView::dmTweet);
  emailButton = item("Email", &TimeLineView::emailTweet);
  deleteButton = item("Delete", &TimeLineView::deleteTweetAction);
  threadButton = item("Conversation", &TimeLineView::showThread);
  theToolBar->setItems({replyButton, retweetButton, dmButton, emailButton, deleteButton, threadButton});

  theSearchBar = std::make_shared<platform::ui::SearchBar>(Rect(528, 0, 240, 44));
  theSearchBar->setAutoresizingMask(View::FlexibleLeftMargin);
  theSearchBar->setDelegate(std::weak_ptr<platform::ui::SearchBarDelegate>(me));
  topToolBar->addSubview(theSearchBar);
}

void TimeLineView::showTweet(const std::shared_ptr<MyStatus>& status, bool slide) {
  if (!status) return;
  activeStatus = status;
  topView->setHidden(false);
  if (!status->isRead()) {
    status->setToRead(true);
    app().dbHandler().markTweetAsRead(*status, app().activeUsername());
    if (unReadCount > 0) --unReadCount;
    if (app().badges() == 0) tabBarItem()->setBadgeValue(unReadCount == 0 ? std::nullopt
                                                                           : std::optional(std::to_string(unReadCount)));
  }
  status->setR_c(1);
  if (app().getCurrentOrientation() == 0 && !sliden && slide) {
    sliden = true;
    const Rect bounds = view()->bounds();
    View::animate(kSlideDuration, 0, View::AnimationCurve::EaseInOut, [&] {
      tableView->setFrame(Rect(0, kUncoveredTop, bounds.size.width, bounds.size.height - kUncoveredTop));
    });
  }
  if (!tweetContent) return;  // a screen without the pane's views

  const int theme = app().theTheme();
  profileButton->setImage(BundleImages::named("pBack2.png"), Button::Normal);
  userURL->setTitle("", Button::Normal);
  userURL->setEnabled(false);
  userBio->setText("");
  fullName->setText(status->name().text());
  screenname->setText("@" + status->screenname().text());
  if (present(status->userUrl())) {
    userURL->setTitle(status->userUrl().text(), Button::Normal);
    userURL->setEnabled(true);
  }
  if (present(status->user_bio())) userBio->setText(status->user_bio().text());

  std::string page = status->getWebText();
  if (status->geoEnabled() != 0) {
    page += " <p align=\"left\"><a href=\"mapimage://" + PageEscaping::attributeURL(status->lat().text()) + "," +
            PageEscaping::attributeURL(status->longt().text()) +
            "\"><img border=\"0\" src=\"mapLogo.png\" width=\"48\" height=\"48\"/></a></p>";
  }
  loadPanePage(page);

  const bool conversation = status->inreplyToID() != 0 && status->isReply();
  if (auto* thread = stripButton(kStripThreadTag)) {
    thread->setImage(conversation ? stripImage("sideThreadEnabledButton2.png", "sideThreadEnabledButton.png", theme)
                                 : stripImage("sideThreadDisButton2.png", "sideThreadDisButton.png", theme), Button::Normal);
    thread->setEnabled(conversation);
  }
  threadButton->setEnabled(conversation);
  const bool own = app().activeUsername() == status->screenname().text();
  deleteButton->setEnabled(own);
  if (auto* remove = stripButton(kStripDeleteTag)) {
    remove->setImage(own ? stripImage("sideDelEnabledButton2.png", "sideDelEnabledButton.png", theme)
                          : stripImage("sideDelDisabledButton2.png", "sideDelDisabledButton.png", theme), Button::Normal);
    remove->setEnabled(own);
  }
  setFaveImages(status->isFave() != 0);
  auto& images = app().imageStore();
  if (auto found = images.find(status->pImageURL().text()); found != images.end() && found->second)
    profileButton->setImage(*found->second, Button::Normal);
}

void TimeLineView::setFaveImages(bool fave) {
  if (!faveIcon) return;
  faveIcon->setImage(BundleImages::named(fave ? "faveicon.png" : "notfaveicon.png"), Button::Normal);
  if (auto* button = stripButton(kStripFaveTag))
    button->setImage(fave ? stripImage("sideIsFavedButton2.png", "sideIsFavedButton.png", app().theTheme())
                           : stripImage("sideFaveButton2.png", "sideFaveButton.png", app().theTheme()), Button::Normal);
}

void TimeLineView::loadPanePage(const std::string& html) {
  if (!tweetContent) return;
  auto base = platform::foundation::URL::parse("file://" + platform::foundation::Paths::resourcesDirectory() + "/");
  loadingOwnPage_ = true;
  tweetContent->loadHTMLString(html, base);
  loadingOwnPage_ = false;
}

void TimeLineView::goToPreviousTweet() { stepTo(activeTweetIndex - 1); }
void TimeLineView::goToNextTweet() { stepTo(activeTweetIndex + 1); }

void TimeLineView::stepTo(int index) {
  auto& list = shownList();
  if (index < 0 || index >= static_cast<int>(list.size())) return;
  activeTweetIndex = index;
  auto status = list[static_cast<std::size_t>(index)];
  if (!isGap(*status)) {
    activeStatus = status;
    showTweet(status, false);
  }
  tableView->scrollToRow(IndexPath::forRow(index, 0), TableView::ScrollPosition::Top, true);
}

void TimeLineView::hideTopView() {
  closePopover();
  closeSheet();
  sliden = false;
  const Rect bounds = view()->bounds();
  View::animate(kSlideDuration, 0, View::AnimationCurve::EaseInOut, [&] {
    tableView->setFrame(Rect(0, kCoveredTop, bounds.size.width, bounds.size.height - kCoveredTop));
  });
}

void TimeLineView::scrollTableToTop() {
  if (tableView->numberOfRowsInSection(0) == 0) return;
  tableView->scrollToRow(IndexPath::forRow(0, 0), TableView::ScrollPosition::Top, false);
}

void TimeLineView::scrollTableToBottom() {
  const int rows = tableView->numberOfRowsInSection(0);
  if (rows == 0) return;
  tableView->scrollToRow(IndexPath::forRow(rows - 1, 0), TableView::ScrollPosition::Top, false);
}

void TimeLineView::filterContentForSearchText(const std::string& needle) {
  filteredList = statusFilter_.filter(timelineList(), needle);
  tableView->reloadData();
}

void TimeLineView::textDidChange(platform::ui::SearchBar&, const std::string& needle) {
  filterContentForSearchText(needle);
}

void TimeLineView::searchBarTextDidBeginEditing(platform::ui::SearchBar& bar) {
  searchOn = true;
  activeTweetIndex = 0;
  bar.setShowsCancelButton(true, true);
  tableView->reloadData();
}

void TimeLineView::searchBarTextDidEndEditing(platform::ui::SearchBar& bar) {
  if (!bar.text().empty()) return;
  searchOn = false;
  bar.setShowsCancelButton(false, true);
  bar.resignFirstResponder();
  tableView->reloadData();
}

void TimeLineView::cancelButtonClicked(platform::ui::SearchBar& bar) {
  bar.setText("");
  searchOn = false;
  bar.setShowsCancelButton(false, true);
  bar.resignFirstResponder();
  tableView->reloadData();
}

void TimeLineView::searchButtonClicked(platform::ui::SearchBar& bar) {
  if (!bar.text().empty()) bar.resignFirstResponder();
}

}  // namespace veltrin
