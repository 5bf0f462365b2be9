/*
 * Shows a reply chain as a table and fills it by walking upward from one starting status. Shortly
 * after the view loads, doRefresh asks for the parent of the front status; each answer is inserted
 * at row 0 and, if it has a parent of its own, triggers the next request. The starting status
 * therefore stays at the back of theTweets_ and the furthest ancestor found sits at the front. A
 * non-null twitterClient_ means a request is in flight, which keeps the walk to one request at a
 * time. Rotation hides the table, remembers a middle row and scrolls back to it afterwards.
 */
#include "Classes/detail/RepliesViewController.h"

#include <algorithm>
#include <cstdio>

#include "Classes/detail/BarItemAction.h"
#include "Classes/detail/DetailAppServices.h"
#include "Classes/detail/FirstLastExampleTableViewCell.h"
#include "Classes/store/ModelAppServices.h"
#include "Classes/store/MyStatus.h"
#include "Classes/store/RelativeAge.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Toolbar.h"

namespace veltrin {

using platform::foundation::RunLoop;
using platform::ui::IndexPath;
using platform::ui::Rect;
using platform::ui::TableView;

RepliesViewController::RepliesViewController(std::shared_ptr<StatusRecord> status,
                                             std::weak_ptr<ReplyChainDelegate> delegate)
    : delegate_(std::move(delegate)) {
  // A null status leaves the chain empty, and doRefresh and composeMessage then return without
  // doing anything.
  if (status) theTweets_.push_back(std::move(status));
}

RepliesViewController::~RepliesViewController() { cancelConnection(); }

void RepliesViewController::loadView() {
  tableView_ = std::make_shared<TableView>(Rect(0, 0, 540, 540));
  setView(tableView_);
}

void RepliesViewController::viewDidLoad() {
  setTitle("Conversation");
  // shared_from_this needs an existing shared_ptr owner, so this wiring cannot move into the
  // constructor.
  auto self = std::static_pointer_cast<RepliesViewController>(shared_from_this());
  tableView_->setDataSource(self);
  tableView_->setDelegate(self);
  view()->setAutoresizingMask(platform::ui::View::FlexibleWidth | platform::ui::View::FlexibleHeight);
  tableView_->setSeparatorColor(DetailAppServices::cellSep());
  bool light = ModelAppServices::current().theTheme() == 1;
  auto background = light ? platform::ui::Color::white() : platform::ui::Color::fromWhite(0.08);
  tableView_->setBackgroundColor(background);
  view()->setBackgroundColor(background);
  loading_ = std::make_shared<platform::ui::ActivityIndicator>(Rect(0, 0, 20, 20));
  loading_->setStyle(platform::ui::ActivityIndicator::White);
  loading_->setHidesWhenStopped(true);
  scrollToCellNotSet_ = true;
  ip_.reset();
  midVis_ = 0;
  // The delayed call holds only a weak pointer, so closing the screen before the delay ends
  // neither prolongs its life nor runs doRefresh on a destroyed object.
  std::weak_ptr<RepliesViewController> weak = self;
  RunLoop::main().performAfter(kStartDelay, [weak] {
    if (auto screen = weak.lock()) screen->doRefresh();
  });
}

void RepliesViewController::viewWillAppear(bool) {
  if (tableView_ && !theTweets_.empty()) tableView_->reloadData();
}

// doRefresh starts the spinner only when the screen is already visible. A request begun before
// that gets its spinner here.
void RepliesViewController::viewDidAppear(bool) {
  if (twitterClient_ && loading_) loading_->startAnimating();
}

// Only the table goes; the chain is kept. An answer may still arrive afterwards, which is why the
// other methods test tableView_ before using it.
void RepliesViewController::viewDidUnload() { tableView_.reset(); }

void RepliesViewController::navigationControllerWillShowViewController(platform::ui::NavigationController& navigation,
                                                                       platform::ui::ViewController&, bool) {
  navigation.setNavigationBarHidden(false, true);
  navigation.setToolbarHidden(false, true);
  auto* services = DetailAppServices::getDelegate();
  if (!services || ModelAppServices::current().theTheme() == 1) return;
  if (auto tint = services->navBarTintColor()) {
    navigation.navigationBar()->setTintColor(*tint);
    navigation.toolbar()->setTintColor(*tint);
  }
}

std::vector<platform::ui::IndexPath> RepliesViewController::getTableIndexes() {
  return tableView_ ? tableView_->indexPathsForVisibleRows() : std::vector<platform::ui::IndexPath>{};
}

void RepliesViewController::reloadTable() {
  if (tableView_) tableView_->reloadData();
}

// The front status is the furthest ancestor loaded so far, so calling this again after a failed
// request resumes the walk there instead of starting over. A parent ID of 0 means there is nothing
// above it to fetch.
void RepliesViewController::doRefresh() {
  if (twitterClient_ || theTweets_.empty()) return;
  if (loading_) navigationItem()->setRightBarButtonItem(platform::ui::BarButtonItem::withCustomView(loading_));
  if (std::uint64_t parent = theTweets_.front()->inreplyToID()) {
    getTimeline(parent);
    if (loading_ && isVisible()) loading_->startAnimating();
  }
}

// Runs on every answer, failed ones included, so the reply button takes the spinner's place after
// the first one even while further parents are still being fetched.
void RepliesViewController::showReplyButton() {
  if (loading_) loading_->stopAnimating();
  auto reply = platform::ui::BarButtonItem::withSystemItem(platform::ui::BarButtonItem::SystemItem::Reply);
  reply->setTag(kReplyItemTag);
  sendOnTap(reply, std::weak_ptr<RepliesViewController>(std::static_pointer_cast<RepliesViewController>(shared_from_this())),
            &RepliesViewController::composeMessage);
  navigationItem()->setRightBarButtonItem(reply);
}

void RepliesViewController::composeMessage() {
  auto* services = DetailAppServices::getDelegate();
  if (!services || theTweets_.empty()) return;
  // Parents are inserted at the front, so back() is still the status the screen was opened with,
  // and the reply goes to that one.
  auto composer = services->makeStatusComposer(theTweets_.back(), DetailAppServices::ComposeMode::ReplySingle);
  if (!composer) return;
  if (auto* navigation = navigationController()) services->presentModal(*navigation, composer);
  else services->presentModal(*this, composer);
}

bool RepliesViewController::shouldAutorotateToInterfaceOrientation(int orientation) {
  return DetailAppServices::allowsOrientation(orientation);
}

void RepliesViewController::willAnimateRotationToInterfaceOrientation(int orientation, double) {
  DetailAppServices::recordOrientation(orientation);
  performRotationActions();
}

void RepliesViewController::didRotateFromInterfaceOrientation(int) { performSecond(); }

// Picks the row to restore after rotation. With rows 3 to 7 visible, midVis_ is 5 / 2 = 2 and ip_
// becomes row 5. If row 0 is the first visible row, ip_ stays empty and no scroll follows. While
// scrollToCellNotSet_ is false the earlier choice is kept, so several rotations in a row return to
// the same row rather than drifting.
void RepliesViewController::performRotationActions() {
  if (!tableView_) return;
  tableView_->setHidden(true);
  auto visible = tableView_->indexPathsForVisibleRows();
  if (visible.empty() || !scrollToCellNotSet_) return;
  midVis_ = static_cast<int>(visible.size()) / 2;
  ip_.reset();
  if (visible.front().row != 0) ip_ = visible[static_cast<std::size_t>(midVis_)];
}

// Reloads before scrolling so the row is checked against the current count, and unhides the table
// last so the jump is not seen. Clearing scrollToCellNotSet_ freezes the chosen row until the user
// drags.
void RepliesViewController::performSecond() {
  if (!tableView_) return;
  tableView_->reloadData();
  if (ip_ && ip_->row < tableView_->numberOfRowsInSection(0))
    tableView_->scrollToRow(*ip_, TableView::ScrollPosition::Middle, false);
  scrollToCellNotSet_ = false;
  tableView_->setHidden(false);
}

// A drag means the user has chosen a new position, so the next rotation may pick a new middle row.
void RepliesViewController::scrollViewDidEndDragging(platform::ui::ScrollView&, bool) { scrollToCellNotSet_ = true; }

void RepliesViewController::didReceiveMemoryWarning() {
  ViewController::didReceiveMemoryWarning();
  DetailAppServices::purgeUnheldImages();
}

void RepliesViewController::getTimeline(std::uint64_t statusID) {
  if (twitterClient_) return;
  auto self = std::static_pointer_cast<RepliesViewController>(shared_from_this());
  twitterClient_ = TwitterClient::create(self, &RepliesViewController::timelineDidReceive);
  twitterClient_->getMessage(statusID);
}

void RepliesViewController::cancelConnection() {
  if (twitterClient_) twitterClient_->cancel();
  twitterClient_.reset();
}

bool RepliesViewController::inChain(std::uint64_t id) const {
  return std::any_of(theTweets_.begin(), theTweets_.end(), [id](const auto& s) { return s->ID() == id; });
}

void RepliesViewController::timelineDidReceive(TwitterClient& client, TwitterClient::Result result) {
  // Must be cleared before the end of this method, because getTimeline returns at once while
  // twitterClient_ is set.
  twitterClient_.reset();
  showReplyButton();
  if (client.hasError()) {
    // For 403 and 400 the notice carries the client's own error detail; other failures get the
    // fixed text. The walk stops, but the rows already loaded stay.
    int status = client.statusCode();
    notice_.showFor(*this, status == 403 || status == 400 ? client.errorDetail() : kLoadingError, 1.0);
    return;
  }
  if (!result || !result->isDictionary()) return;
  auto status = std::make_shared<MyStatus>(*result);
  // A status already shown would start the walk over again.
  if (status->ID() == 0 || inChain(status->ID())) return;
  status->setToRead(true);
  // The insertion into theTweets_ belongs between beginUpdates and endUpdates: numberOfRows reads
  // that vector, and the table expects its count to grow by exactly the rows inserted.
  if (tableView_) tableView_->beginUpdates();
  theTweets_.insert(theTweets_.begin(), status);
  if (tableView_) {
    tableView_->insertRows({IndexPath::forRow(0, 0)}, TableView::RowAnimation::Bottom);
    tableView_->endUpdates();
  }
  // The limit counts the starting status as well as its ancestors.
  if (theTweets_.size() >= kMaximumChain) return;
  if (std::uint64_t parent = status->inreplyToID()) getTimeline(parent);
}

// Measures the text at 18 points in a width of 440, the 540 of the table less 100. Text under 58
// high gets a fixed row of 92, or 112 for a retweet; taller text adds 50, plus 10 for a retweet. A
// height of 60 thus gives 110 or 120, and empty text gives the fixed row.
double RepliesViewController::portraitHeight(const StatusRecord& status) {
  const std::string& text = status.tweetText().text();
  double h = 0;
  if (!text.empty()) {
    h = platform::graphics::StringDrawing::sizeWithFont(text, platform::graphics::Font::systemFont(18),
                                                        platform::graphics::Size(540 - 100, 1000))
            .height;
  }
  if (h < 58) return status.isRT() ? 112 : 92;
  return h + 50 + (status.isRT() ? 10 : 0);
}

// Takes the first unit whose limit exceeds the age, so the table must stay in ascending order, and
// division rounds down: 59 gives "59 s", 60 gives "1 m", 90000 gives "1 d" and 2419199 gives "3
// w". Negative ages, as from a clock running behind, count as 0. Four weeks or more is "months".
std::string RepliesViewController::getPostedTime(long long seconds) {
  seconds = std::max(0LL, seconds);
  if (seconds >= 2419200) return "months";
  struct Unit {
    long long below, length;
    const char* letter;
  } static constexpr units[] = {{60, 1, "s"}, {3600, 60, "m"}, {86400, 3600, "h"}, {604800, 86400, "d"},
                                {2419200, 604800, "w"}};
  for (const Unit& unit : units) {
    if (seconds >= unit.below) continue;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%lld %s", seconds / unit.length, unit.letter);
    return buffer;
  }
  return "months";
}

int RepliesViewController::numberOfRows(TableView&, int) { return static_cast<int>(theTweets_.size()); }

double RepliesViewController::heightForRow(TableView&, const IndexPath& path) {
  return portraitHeight(*theTweets_[static_cast<std::size_t>(path.row)]);
}

std::shared_ptr<platform::ui::TableViewCell> RepliesViewController::cellForRow(TableView& table,
                                                                               const IndexPath& path) {
  const StatusRecord& s = *theTweets_[static_cast<std::size_t>(path.row)];
  // The author's picture address doubles as the reuse identifier, so a dequeued cell was last used
  // with the same picture.
  const std::string& identifier = s.pImageURL().text();
  auto cell = std::dynamic_pointer_cast<FirstLastExampleTableViewCell>(table.dequeueReusableCell(identifier));
  if (!cell) cell = std::make_shared<FirstLastExampleTableViewCell>(Rect(), identifier);
  configure(*cell, s);
  return cell;
}

void RepliesViewController::configure(FirstLastExampleTableViewCell& cell, const StatusRecord& s) {
  // Cells are shared by every status of one author, so every field is set at every use.
  auto* services = DetailAppServices::getDelegate();
  bool screenNames = services && services->showNameOption() == 1;
  cell.setFirstText(screenNames ? s.screenname().text() : s.name().text());
  cell.setHasAttachments(s.hasAttachments());
  cell.setIsRT(s.isRT());
  cell.setRtImageUrl(s.rtImageUrl().text());
  cell.setRetweetedBy("Retweeted by " + s.retweetedBy().text());
  cell.setIsFave(s.isFave() != 0);
  cell.setIsMyownpost(s.isMyPost());
  cell.setIsReply(s.isReply());
  cell.setPimageUrl(s.pImageURL().text());
  cell.setLastText(s.tweetText().text());
  cell.setIsUnread(!s.isRead());
  // A creation text that yields no age falls back to 2419200 seconds, which getPostedTime turns
  // into "months".
  cell.setTimePosted(getPostedTime(RelativeAge::ageOfCreatedAt(s.sinceTime().text()).value_or(2419200)));
}

void RepliesViewController::didSelectRow(TableView& table, const IndexPath& path) { rowTapped(table, path); }

// The delegate is held weakly, so a tap after it has gone does nothing. The row indexes theTweets_
// directly and must lie within the chain.
void RepliesViewController::rowTapped(TableView&, const IndexPath& path) {
  if (auto delegate = delegate_.lock()) delegate->setThreadStatus(theTweets_[static_cast<std::size_t>(path.row)]);
}

}  // namespace veltrin
