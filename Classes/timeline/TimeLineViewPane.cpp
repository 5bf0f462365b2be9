// The detail pane of the timeline screen: showing a status, stepping through the list, sliding the
// pane in portrait, and the filter bar.
#include <algorithm>

#include "Classes/store/DBHandlerUpdate.h"
#include "Classes/store/PageEscaping.h"
#include "Classes/store/TweetTextLayout.h"
#include "Classes/timeline/StatusPageRenderer.h"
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
  paneFilledFrom_.reset();
  topStrip = std::make_shared<platform::ui::ImageView>(Rect(0, 0, 768, 92));
  topStrip->setAutoresizingMask(View::FlexibleWidth);
  topBubble = std::make_shared<platform::ui::ImageView>(Rect(0, 86, 768, 190));
  topBubble->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
  // Both follow the pane's width as it turns: they draw again at their new size.
  topStrip->setContentMode(View::ContentMode::Redraw);
  topBubble->setContentMode(View::ContentMode::Redraw);
  middleLine = std::make_shared<platform::ui::ImageView>(Rect(0, 0, 2, 675));
  profileButton = std::make_shared<Button>(Rect(10, 10, 72, 72));
  fullName = std::make_shared<platform::ui::Label>(Rect(92, 10, 300, 24));
  screenname = std::make_shared<platform::ui::Label>(Rect(92, 34, 300, 20));
  userURL = std::make_shared<Button>(Rect(92, 56, 300, 20));
  userBio = std::make_shared<platform::ui::Label>(Rect(10, 86, 480, 40));
  faveIcon = std::make_shared<Button>(Rect(465, 5, 30, 30));  // as large as its star
  tweetContent = std::make_shared<platform::ui::WebView>(Rect(0, 92, 768, 172));
  tweetContent->setOpaque(false);
  tweetContent->setClipsToBounds(true);
  tweetContent->setAutoresizingMask(View::FlexibleWidth);
  tweetContent->setDelegate(std::weak_ptr<platform::ui::WebViewDelegate>(self()));
  for (auto view : std::initializer_list<std::shared_ptr<View>>{topStrip, topBubble, middleLine, profileButton, fullName,
                                                                 screenname, userURL, userBio, faveIcon, tweetContent})
    topView->addSubview(view);
  // In portrait the side strip lies below the pane's foot, where the list covers it: it is not drawn there.
  topView->setClipsToBounds(true);

  auto strip = std::make_shared<View>(Rect(0, 480, 512, 150));
  strip->setTag(kSideStripTag);
  strip->setBackgroundColor(platform::graphics::Color::clear());
  auto me = self();
  const Controls built = controls();
  struct Entry {
    double x, y;
    int tag;
    const char* image;
    void (TimeLineView::*action)();
  };
  // The dark images until setTheme gives the theme's own.
  for (const Entry& entry : {Entry{55, 0, 1, "sideReplyButton2.png", &TimeLineView::replyToTweet},
                             Entry{140, 0, kStripFaveTag, "sideFaveButton2.png", &TimeLineView::toggleFave},
                             Entry{225, 0, 3, "sideRetweetButton2.png", &TimeLineView::retweet},
                             Entry{310, 0, 4, "sideDMButton2.png", &TimeLineView::dmTweet},
                             Entry{395, 0, kStripPreviousTag, "goToPrevious2.png", &TimeLineView::goToPreviousTweet},
                             Entry{55, 85, 5, "sideEmailButton2.png", &TimeLineView::emailTweet},
                             Entry{140, 85, 6, "sideTranslationButton2.png", &TimeLineView::translateTweet},
                             Entry{225, 85, kStripDeleteTag, "sideDelDisabledButton2.png", &TimeLineView::deleteTweetAction},
                             Entry{310, 85, kStripThreadTag, "sideThreadDisButton2.png", &TimeLineView::showThread},
                             Entry{395, 85, kStripNextTag, "goToNext2.png", &TimeLineView::goToNextTweet}}) {
    if (entry.tag == kStripDeleteTag && !built.deletion) continue;  // its place stays empty
    auto button = stripButtonAt(entry.x, entry.y, entry.tag);
    button->setImage(BundleImages::named(entry.image), Button::Normal);
    button->addTarget(me, entry.action, platform::ui::Control::TouchUpInside);
    strip->addSubview(button);
  }
  topView->addSubview(strip);
  if (auto* remove = dynamic_cast<Button*>(strip->viewWithTag(kStripDeleteTag).get())) remove->setEnabled(false);
  if (auto* thread = dynamic_cast<Button*>(strip->viewWithTag(kStripThreadTag).get())) thread->setEnabled(false);
  profileButton->addTarget(me, &TimeLineView::showActiveP, platform::ui::Control::TouchUpInside);
  userURL->addTarget(me, &TimeLineView::showUserUrl, platform::ui::Control::TouchUpInside);

  // The portrait toolbar: an icon button per action, named for whoever looks for it by name.
  auto iconItem = [&](std::shared_ptr<Button>& button, const std::string& name, const char* image,
                      void (TimeLineView::*action)()) {
    button = std::make_shared<Button>(Rect(0, 0, 44, 44));
    button->setAccessibilityLabel(name);
    setIcon(*button, BundleImages::named(image));
    button->addTarget(me, action, platform::ui::Control::TouchUpInside);
    return platform::ui::BarButtonItem::withCustomView(button);
  };
  replyButton = iconItem(doReplyButton, "Reply", "reply.png", &TimeLineView::replyToTweet);
  retweetButton = iconItem(doRetweetButton, "Retweet", "rticon.png", &TimeLineView::retweet);
  dmButton = iconItem(doDmButton, "Message", "dmicon.png", &TimeLineView::dmTweet);
  emailButton = iconItem(doEmailButton, "Email", "emailicon.png", &TimeLineView::emailTweet);
  translateButton = iconItem(doTranslateButton, "Translate", "translateicon.png", &TimeLineView::translateTweet);
  deleteButton = built.deletion ? iconItem(doDeleteButton, "Delete", "deleteicon.png", &TimeLineView::deleteTweetAction)
                                : nullptr;
  threadButton = platform::ui::BarButtonItem::withTitle("Conversation");
  std::weak_ptr<TimeLineView> weak = me;
  threadButton->setAction(std::weak_ptr<void>(me), [weak](platform::ui::BarButtonItem&) {
    if (auto screen = weak.lock()) screen->showThread();
  });
  hideTopViewItem = iconItem(hideTopViewButton, "Hide", "hidetopicon.png", &TimeLineView::hideTopView);
  std::vector<std::shared_ptr<platform::ui::BarButtonItem>> paneItems{replyButton, retweetButton, dmButton, emailButton,
                                                                      translateButton};
  if (deleteButton) paneItems.push_back(deleteButton);
  paneItems.push_back(threadButton);
  paneItems.push_back(platform::ui::BarButtonItem::withSystemItem(platform::ui::BarButtonItem::SystemItem::FlexibleSpace));
  paneItems.push_back(hideTopViewItem);
  theToolBar->setItems(paneItems);
  threadButton->setEnabled(false);
  if (deleteButton) deleteButton->setEnabled(false);

  if (!built.filterBar) return;
  theSearchBar = std::make_shared<platform::ui::SearchBar>(Rect(528, 0, 240, 44));
  theSearchBar->setIsolateFinder(&TweetTextLayout::isolatedStretches);  // as the rows read a tag, name or link
  theSearchBar->setAutoresizingMask(View::FlexibleLeftMargin);
  theSearchBar->setDelegate(std::weak_ptr<platform::ui::SearchBarDelegate>(me));
  topToolBar->addSubview(theSearchBar);
}

void TimeLineView::showTweet(const std::shared_ptr<MyStatus>& status, bool slide) {
  if (!status) return;
  activeStatus = status;
  topView->setHidden(false);
  if (hasUnreadState() && !status->isRead()) {
    status->setToRead(true);
    markStoredRead(app().dbHandler(), *status, app().activeUsername());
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
  if (photoOrientation() != app().getCurrentOrientation())
    page = StatusPageRenderer::parseWebContent(StatusPageRenderer::Pane::Home, status->tweetText().text(),
                                               status->statSource().text(), status->sinceTime().text(), status->isRT(),
                                               status->retweetedBy().text(), {theme, photoOrientation()});
  if (status->geoEnabled() != 0) {
    page += " <p align=\"left\"><a href=\"mapimage://" + PageEscaping::attributeURL(status->lat().text()) + "," +
            PageEscaping::attributeURL(status->longt().text()) +
            "\"><img border=\"0\" src=\"mapLogo.png\" width=\"48\" height=\"48\"/></a></p>";
  }
  loadPanePage(page);

  themeStrip();
  auto& images = app().imageStore();
  if (auto found = images.find(status->pImageURL().text()); found != images.end() && found->second)
    profileButton->setImage(*found->second, Button::Normal);
  paneFilledFrom_ = status;
}

void TimeLineView::showPaneWhole() {
  if (!activeStatus) {
    // The first status of the list as shown: with the filter on, the filtered one.
    auto& list = shownList();
    auto first = std::find_if(list.begin(), list.end(), [](const auto& status) { return status && !isGap(*status); });
    if (first == list.end()) {
      topView->setHidden(true);
      return;
    }
    activeStatus = *first;
    activeTweetIndex = static_cast<int>(first - list.begin());
    highlightPaneRow();
  }
  if (paneFilledFrom_.lock() == activeStatus)
    topView->setHidden(false);
  else
    showTweet(activeStatus, false);
}

void TimeLineView::themeStrip() {
  const int theme = app().theTheme();
  struct Plain {
    int tag;
    const char* dark;
    const char* light;
  };
  for (const Plain& plain : {Plain{1, "sideReplyButton2.png", "sideReplyButton.png"},
                             Plain{3, "sideRetweetButton2.png", "sideRetweetButton.png"},
                             Plain{4, "sideDMButton2.png", "sideDMButton.png"},
                             Plain{5, "sideEmailButton2.png", "sideEmailButton.png"},
                             Plain{6, "sideTranslationButton2.png", "sideTranslationButton.png"},
                             Plain{kStripPreviousTag, "goToPrevious2.png", "goToPrevious.png"},
                             Plain{kStripNextTag, "goToNext2.png", "goToNext.png"}}) {
    if (auto* button = stripButton(plain.tag)) button->setImage(stripImage(plain.dark, plain.light, theme), Button::Normal);
  }
  const bool conversation = activeStatus && activeStatus->inreplyToID() != 0 && activeStatus->isReply();
  if (auto* thread = stripButton(kStripThreadTag)) {
    thread->setImage(conversation ? stripImage("sideThreadEnabledButton2.png", "sideThreadEnabledButton.png", theme)
                                 : stripImage("sideThreadDisButton2.png", "sideThreadDisButton.png", theme), Button::Normal);
    thread->setEnabled(conversation);
  }
  if (threadButton) threadButton->setEnabled(conversation);
  const bool own = activeStatus && app().activeUsername() == activeStatus->screenname().text();
  if (deleteButton) deleteButton->setEnabled(own);
  if (auto* remove = stripButton(kStripDeleteTag)) {
    remove->setImage(own ? stripImage("sideDelEnabledButton2.png", "sideDelEnabledButton.png", theme)
                          : stripImage("sideDelDisabledButton2.png", "sideDelDisabledButton.png", theme), Button::Normal);
    remove->setEnabled(own);
  }
  setFaveImages(activeStatus && activeStatus->isFave() != 0);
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
  if (searchOn) showFilteredFromTop();
}

void TimeLineView::textDidChange(platform::ui::SearchBar&, const std::string& needle) {
  filterContentForSearchText(needle);
}

void TimeLineView::searchBarTextDidBeginEditing(platform::ui::SearchBar& bar) {
  const bool coming = !searchOn;
  if (coming) keepFullListPlace();
  searchOn = true;
  activeTweetIndex = 0;
  bar.setShowsCancelButton(true, true);
  tableView->reloadData();
  if (coming) showFilteredFromTop();
}

void TimeLineView::searchBarTextDidEndEditing(platform::ui::SearchBar& bar) {
  if (!bar.text().empty()) return;
  searchOn = false;
  bar.setShowsCancelButton(false, true);
  bar.resignFirstResponder();
  tableView->reloadData();
  returnToFullListPlace();
}

void TimeLineView::cancelButtonClicked(platform::ui::SearchBar& bar) {
  bar.setText("");
  searchOn = false;
  bar.setShowsCancelButton(false, true);
  bar.resignFirstResponder();
  tableView->reloadData();
  returnToFullListPlace();
}

void TimeLineView::keepFullListPlace() {
  const double offset = tableView->contentOffset().y;
  FullListPlace place{{}, 0, offset};
  const auto& list = timelineList();
  if (auto top = tableView->indexPathForRowAtPoint({0, std::max(offset, 0.0)});
      top && top->row < static_cast<int>(list.size())) {
    place.topStatus = list[static_cast<std::size_t>(top->row)];
    place.intoRow = offset - tableView->rectForRow(*top).minY();
  }
  fullListPlace_ = place;
}

void TimeLineView::returnToFullListPlace() {
  if (!fullListPlace_) return;
  const FullListPlace place = *fullListPlace_;
  fullListPlace_.reset();
  double offset = place.offset;
  const auto& list = timelineList();
  if (auto top = place.topStatus.lock()) {
    auto found = std::find(list.begin(), list.end(), top);
    if (found != list.end())
      offset = tableView->rectForRow(IndexPath::forRow(static_cast<int>(found - list.begin()), 0)).minY() + place.intoRow;
  }
  tableView->setContentOffset({0, std::clamp(offset, tableView->minimumContentOffset().y,
                                             tableView->maximumContentOffset().y)}, false);
}

// The full list's offset means nothing to the filtered one, which may be far shorter.
void TimeLineView::showFilteredFromTop() { tableView->setContentOffset({0, tableView->minimumContentOffset().y}, false); }

void TimeLineView::searchButtonClicked(platform::ui::SearchBar& bar) {
  if (!bar.text().empty()) bar.resignFirstResponder();
}

}  // namespace veltrin
