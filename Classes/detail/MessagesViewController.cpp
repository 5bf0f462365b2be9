/*
 * Runs the list of direct-message conversations, one row per correspondent. The store's received
 * and sent lists and its read flags are the source, and the grouping turns them into rows. A
 * refresh asks for the received messages and then the sent ones, one request at a time, and
 * regroups once the second is answered; a failed first request stops there. Unread state lives in
 * the read flags, the row marks, the database and the badge, so code that changes one has to bring
 * the others along.
 */
#include "Classes/detail/MessagesViewController.h"

#include <algorithm>
#include <numeric>
#include <set>

#include "Classes/detail/ConversationViewController.h"
#include "Classes/detail/BarItemAction.h"
#include "Classes/detail/DetailAppServices.h"
#include "Classes/detail/MessageScreenFrame.h"
#include "Classes/detail/RepliesViewController.h"
#include "Classes/detail/RowBackgrounds.h"
#include "Classes/store/RelativeAge.h"
#include "Classes/timeline/RefreshTableHeaderView.h"
#include "Classes/store/DBHandlerUpdate.h"
#include "Classes/store/ModelAppServices.h"
#include "Classes/store/StoreAppServices.h"
#include "Classes/views/AsyncImageView.h"
#include "Classes/views/BundleImages.h"
#include "platform/ui/Popover.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace veltrin {

using platform::foundation::RunLoop;
using platform::ui::IndexPath;
using platform::ui::Rect;
using platform::ui::TableView;
using platform::ui::TableViewCell;

namespace {
// Returned by the accessors below when there is no store, so that callers can hold a reference
// without a null check.
std::vector<platform::foundation::Value> emptyList;
std::vector<int> emptyFlags;

std::vector<platform::foundation::Value>& received() {
  auto* store = StoreAppServices::getDelegate();
  return store ? store->activeAccountDMs() : emptyList;
}
std::vector<platform::foundation::Value>& sent() {
  auto* store = StoreAppServices::getDelegate();
  return store ? store->activeAccountDMsSent() : emptyList;
}
std::vector<int>& readFlags() {
  auto* store = StoreAppServices::getDelegate();
  return store ? store->DMsReadOrNot() : emptyFlags;
}
// Takes the picture of whoever is not `me`, falling back on the sender. The size suffix is swapped
// in place, both being seven characters long: "a_normal.png" becomes "a_bigger.png".
std::string avatarURL(const platform::foundation::Value& header, const std::string& me) {
  const auto& sender = header["sender"];
  const auto& party = sender["screen_name"].stringValue() == me ? header["recipient"] : sender;
  std::string url = party["profile_image_url"].stringValue();
  if (auto at = url.find("_normal"); at != std::string::npos) url.replace(at, 7, "_bigger");
  return url;
}
}  // namespace

MessagesViewController::MessagesViewController() = default;

// Ends a running request, whose answer is addressed to this object.
MessagesViewController::~MessagesViewController() { cancelConnection(); }

std::string MessagesViewController::activeName() const {
  return ModelAppServices::current().activeUsername().value_or("");
}

// The bar items come first because the frame's constructor puts them straight into the toolbar.
// pictureItem also fills mall_ and dmB_, which viewDidLoad and setTheme rely on.
void MessagesViewController::loadView() {
  using platform::ui::BarButtonItem;
  editButton_ = BarButtonItem::withTitle("Edit");
  markallread_ = MessageScreenFrame::pictureItem(mall_, BundleImages::named("markallread.png"));
  dmbutton_ = MessageScreenFrame::pictureItem(dmB_, BundleImages::named("dmicon.png"));
  newTweetButton_ = BarButtonItem::withSystemItem(BarButtonItem::SystemItem::Compose);
  MessageScreenFrame frame(911, 300, {editButton_}, {markallread_, dmbutton_, newTweetButton_});
  tableView_ = frame.table;
  toolBar_ = frame.toolbar;
  titleLabel_ = frame.title;
  setView(frame.root);
}

void MessagesViewController::viewDidLoad() {
  auto self = std::static_pointer_cast<MessagesViewController>(shared_from_this());
  tableView_->setDataSource(self);
  tableView_->setDelegate(self);
  // The bar items are given a weak reference, so they do not keep the controller that owns them
  // alive.
  std::weak_ptr<MessagesViewController> weak = self;
  sendOnTap(editButton_, weak, &MessagesViewController::startOrStopEditing);
  mall_->addTarget(self, &MessagesViewController::markAllR, platform::ui::Control::TouchUpInside);
  dmB_->addTarget(self, &MessagesViewController::promptContacts, platform::ui::Control::TouchUpInside);
  sendOnTap(newTweetButton_, weak, &MessagesViewController::newTweet);
  view()->setAutoresizingMask(platform::ui::View::FlexibleWidth | platform::ui::View::FlexibleHeight);
  scrollToCellNotSet_ = true;
  theReceiver_.reset();
  // viewDidUnload drops the header with the table, so a reloaded view gets a new one, while a
  // header that still exists is not added twice.
  if (!refreshHeaderView_) {
    const auto bounds = tableView_->bounds();
    // Sits one table height above the first row, at a negative y, so it comes into sight only when
    // the list is pulled down.
    refreshHeaderView_ = std::make_shared<RefreshTableHeaderView>(
        Rect(0, -bounds.size.height, bounds.size.width, bounds.size.height));
    refreshHeaderView_->setAutoresizingMask(platform::ui::View::FlexibleWidth);
    tableView_->addSubview(refreshHeaderView_);
    tableView_->setShowsVerticalScrollIndicator(true);
  }
  // Shows what the store already holds; no request is made here.
  parseMessages();
  setTheme();
  recountBadge();
}

// From here until the view loads again tableView_ is null, while answers and account changes can
// still arrive; that is why the methods they reach test it.
void MessagesViewController::viewDidUnload() {
  tableView_.reset();
  refreshHeaderView_.reset();
  titleLabel_.reset();
}

void MessagesViewController::viewWillAppear(bool) {
  if (tableView_) tableView_->reloadData();
  if (titleLabel_) titleLabel_->setText(activeName());
  setTheme();
}

void MessagesViewController::startOrStopEditing() {
  if (popoverController_) popoverController_->dismissPopoverAnimated(true);
  bool editing = !tableView_->isEditing();
  editButton_->setTitle(editing ? "Done" : "Edit");
  tableView_->setEditing(editing, true);
}

void MessagesViewController::newTweet() {
  if (popoverController_) popoverController_->dismissPopoverAnimated(true);
  auto* services = DetailAppServices::getDelegate();
  auto composer = services ? services->makeComposer() : nullptr;
  if (!composer) return;
  composer->setModalPresentationStyle(platform::ui::ViewController::PageSheet);
  services->presentModal(*this, composer);
}

// Works as a toggle: a tap while the picker is showing closes it, and otherwise a new picker and
// popover are made.
void MessagesViewController::promptContacts() {
  if (popoverController_ && popoverController_->isPopoverVisible()) {
    popoverController_->dismissPopoverAnimated(true);
    return;
  }
  auto picker = ContactDMViewController::initWithDelegate(
      std::static_pointer_cast<MessagesViewController>(shared_from_this()));
  popoverController_ = std::make_shared<platform::ui::Popover>(picker);
  popoverController_->presentPopoverFromBarButtonItem(dmbutton_, platform::ui::Popover::ArrowAny, true);
  picker->keepLoadingAlertAbove(*popoverController_);
}

// Does nothing before the view is loaded, as the toolbar, title and buttons used below would not
// exist yet.
void MessagesViewController::setTheme() {
  if (!isViewLoaded() || !tableView_) return;
  using platform::ui::Color;
  const bool light = ModelAppServices::current().theTheme() == 1;
  tableView_->setSeparatorColor(DetailAppServices::cellSep());
  auto background = light ? Color::white() : Color::fromWhite(0.08);
  view()->setBackgroundColor(background);
  tableView_->setBackgroundColor(background);
  auto* services = DetailAppServices::getDelegate();
  // Without app services there is no tint to pass, and the toolbar then leaves its tint as it is.
  toolBar_->setLook(light, services ? services->navBarTintColor() : std::nullopt);
  titleLabel_->setTextColor(Color::fromWhite(light ? 0.4 : 0.9));
  titleLabel_->setShadowColor(light ? Color::fromWhite(1, 0.5) : Color::black());
  mall_->setImage(BundleImages::named(light ? "markallread2.png" : "markallread.png"), platform::ui::Control::Normal);
  dmB_->setImage(BundleImages::named(light ? "dmicon2.png" : "dmicon.png"), platform::ui::Control::Normal);
  if (refreshHeaderView_) {
    refreshHeaderView_->setBackgroundColor(Color::fromWhite(light ? 0.9216 : 0.1176));
    refreshHeaderView_->changeTheme();
  }
  tableView_->reloadData();
}

void MessagesViewController::clearBadges() {
  if (auto* services = DetailAppServices::getDelegate()) services->setMessagesBadge(std::nullopt);
}

// A flag is 1 for unread and 0 for read, so the sum is the unread count: {1, 0, 1} gives 2. A
// count of zero clears the badge in either case, but a number is shown only while badges() is 0.
void MessagesViewController::recountBadge() {
  const auto& flags = readFlags();
  newCount_ = std::accumulate(flags.begin(), flags.end(), 0);
  auto* services = DetailAppServices::getDelegate();
  if (!services) return;
  if (newCount_ < 1)
    services->setMessagesBadge(std::nullopt);
  else if (services->badges() == 0)
    services->setMessagesBadge(std::to_string(newCount_));
}

// Relies on the list being newest first, since only its front is read. 0 means the list is empty
// or the front has no readable ID, and callers then leave since_id out.
std::uint64_t MessagesViewController::newestID(const std::vector<Value>& list) {
  return list.empty() ? 0 : MessageGrouping::messageID(list.front());
}

void MessagesViewController::getMessages(std::weak_ptr<ConversationViewController> receiver) {
  // A client that is set marks a running request. A second call is dropped whole, its receiver
  // included, so the screen named by the first call stays the one to be told.
  if (twitterClient_) return;
  theReceiver_ = std::move(receiver);
  auto self = std::static_pointer_cast<MessagesViewController>(shared_from_this());
  twitterClient_ = TwitterClient::create(self, &MessagesViewController::timelineDidReceive);
  TwitterClient::Params params;
  // Asks only for messages newer than the newest one held; the answer can then go in front of the
  // list without repeating it.
  if (std::uint64_t since = newestID(received())) params.set("since_id", Value(std::to_string(since)));
  twitterClient_->getUserDirectMessgaes(params);
}

// For statuses 400 and 403 the service's own explanation is shown; other failures get the general
// loading error.
void MessagesViewController::failed(TwitterClient& client) {
  int status = client.statusCode();
  showNotice(status == 403 || status == 400 ? client.errorDetail() : kLoadingError, 1.0);
}

void MessagesViewController::timelineDidReceive(TwitterClient& client, TwitterClient::Result result) {
  // Released before anything else: getSentMessages takes a client that is still set for a running
  // request and would only regroup.
  twitterClient_.reset();
  if (client.hasError()) {
    failed(client);
    // A failed pull ends here too: nothing else would end it.
    dataSourceDidFinishLoadingNewData();
    return;
  }
  // Asked for even when nothing new was received, because the sent handler does the regrouping and
  // ends the pull.
  getSentMessages();
  const auto* list = result ? result->asArray() : nullptr;
  if (!list || list->empty()) return;
  // Each newly received message counts as unread, matching the 1 put into the flags below.
  newCount_ += static_cast<int>(list->size());
  auto* services = DetailAppServices::getDelegate();
  if (services && services->badges() == 0) services->setMessagesBadge(std::to_string(newCount_));
  DBHandlerUpdate* db = services ? services->dbHandler() : nullptr;
  std::string me = activeName();
  auto& into = received();
  auto& flags = readFlags();
  // One transaction around the loop makes the whole batch a single commit instead of one per
  // message.
  if (db) db->startTransaction();
  for (std::size_t i = 0; i < list->size(); ++i) {
    const Value& message = (*list)[i];
    // Inserting at i keeps the answer's order ahead of the old entries: 9, 8 put into 7, 6 gives
    // 9, 8, 7, 6.
    into.insert(into.begin() + static_cast<std::ptrdiff_t>(i), message);
    // The flag goes in at its message's index, so flags[i] goes on describing received()[i]. A
    // message inserted without its flag would shift the unread marks of those behind it.
    flags.insert(flags.begin() + static_cast<std::ptrdiff_t>(std::min(i, flags.size())), 1);
    if (db) db->storeDM(me, message);
  }
  if (db) db->commitTransaction();
}

void MessagesViewController::getSentMessages() {
  // With another request under way the sent messages are not asked for; the lists are grouped as
  // they stand.
  if (twitterClient_) {
    parseMessages();
    return;
  }
  auto self = std::static_pointer_cast<MessagesViewController>(shared_from_this());
  twitterClient_ = TwitterClient::create(self, &MessagesViewController::timelineDidReceiveSent);
  TwitterClient::Params params;
  if (std::uint64_t since = newestID(sent())) params.set("since_id", Value(std::to_string(since)));
  twitterClient_->getUserDirectMessgaesSent(params);
}

void MessagesViewController::timelineDidReceiveSent(TwitterClient& client, TwitterClient::Result result) {
  twitterClient_.reset();
  const auto* list = result ? result->asArray() : nullptr;
  if (client.hasError()) {
    failed(client);
  } else if (list && !list->empty()) {
    auto* services = DetailAppServices::getDelegate();
    DBHandlerUpdate* db = services ? services->dbHandler() : nullptr;
    std::string me = activeName();
    auto& into = sent();
    if (db) db->startTransaction();
    for (std::size_t i = 0; i < list->size(); ++i) {
      // Sent messages go in front in the answer's order too, but need no flag, as they are never
      // unread.
      into.insert(into.begin() + static_cast<std::ptrdiff_t>(i), (*list)[i]);
      if (db) db->storeDMSent(me, (*list)[i]);
    }
    if (db) db->commitTransaction();
  }
  // Runs after a failure as well: the received messages stored just before still have to reach the
  // rows, and a pull has to end.
  parseMessages();
}

// Rebuilds the rows from the store's lists, with ages measured from the present moment, then tells
// the waiting conversation screen, if it still exists. The closing call ends a pull and does
// nothing when none is running.
void MessagesViewController::parseMessages() {
  grouping_.group(received(), sent(), readFlags(), activeName(), platform::foundation::Clock::now());
  if (tableView_) {
    // With no conversations the separators are made clear, so that the empty table shows no lines.
    tableView_->setSeparatorColor(grouping_.sortedHeaders().empty() ? platform::ui::Color::clear()
                                                                     : DetailAppServices::cellSep());
    tableView_->reloadData();
  }
  if (auto receiver = theReceiver_.lock()) receiver->reloadTable();
  dataSourceDidFinishLoadingNewData();
}

// Adjusts the one conversation without regrouping, so the ages of the others stay as they were at
// the last grouping.
void MessagesViewController::conversationChanged(const std::string& party) {
  grouping_.conversationChanged(party, activeName());
  if (tableView_) {
    tableView_->setSeparatorColor(grouping_.sortedHeaders().empty() ? platform::ui::Color::clear()
                                                                     : DetailAppServices::cellSep());
    tableView_->reloadData();
  }
  recountBadge();
}

// Clearing the pointer matters as much as the cancel: while it is set, getMessages refuses to
// start.
void MessagesViewController::cancelConnection() {
  if (twitterClient_) twitterClient_->cancel();
  twitterClient_.reset();
}

// The cancel comes first, so an answer for the old account cannot land in the new account's lists
// and the final getMessages is not refused. In between, the stored messages are grouped, which
// shows them without waiting for the service and ends a pull the cancelled request had left open.
void MessagesViewController::changeAccounts() {
  cancelConnection();
  clearBadges();
  grouping_.clear();
  if (tableView_) tableView_->reloadData();
  recountBadge();
  parseMessages();
  getMessages();
}

// Clears the unread state in each place it is kept: the count, the flags, the row marks, the badge
// and the database. Changing only the flags would leave the marks showing until the next grouping.
void MessagesViewController::markAsRead() {
  newCount_ = 0;
  std::fill(readFlags().begin(), readFlags().end(), 0);
  for (auto& [party, unread] : grouping_.sortedHasNew()) unread = 0;
  clearBadges();
  auto* services = DetailAppServices::getDelegate();
  if (DBHandlerUpdate* db = services ? services->dbHandler() : nullptr) db->markAllDMsRead(activeName());
  if (tableView_) tableView_->reloadData();
}

void MessagesViewController::markAllR() {
  markAsRead();
  reloadTable();
}

void MessagesViewController::reloadTable() {
  if (tableView_ && !grouping_.sortedHeaders().empty()) tableView_->reloadData();
}

void MessagesViewController::doDM(const std::string& screenName) {
  auto* services = DetailAppServices::getDelegate();
  if (!services) return;
  std::weak_ptr<MessagesViewController> weak = std::static_pointer_cast<MessagesViewController>(shared_from_this());
  // The composer may outlive this screen, so its callback holds a weak reference and does nothing
  // once the screen is gone.
  auto composer = services->makeDirectMessageComposer(screenName, [weak] {
    if (auto self = weak.lock()) self->refreshContent();
  });
  if (!composer) return;
  // The picker's popover would lie hidden under the composer and take its first tap (the Send) to close.
  if (popoverController_ && popoverController_->isPopoverVisible()) popoverController_->dismissPopoverAnimated(true);
  composer->setModalPresentationStyle(platform::ui::ViewController::PageSheet);
  services->presentModal(*this, composer);
}

// Gives an empty name for a row outside the list. Grouped conversations have no empty names, so
// the lookups in openConversation and deleteConversation then find nothing and stop.
std::string MessagesViewController::otherParty(int row) const {
  const auto& headers = grouping_.sortedHeaders();
  if (row < 0 || row >= static_cast<int>(headers.size())) return {};
  return MessageGrouping::otherParty(headers[static_cast<std::size_t>(row)], activeName());
}

std::shared_ptr<ConversationViewController> MessagesViewController::openConversation(int row) {
  std::string party = otherParty(row);
  auto found = grouping_.senders().find(party);
  if (found == grouping_.senders().end()) return nullptr;
  auto conversation = std::make_shared<ConversationViewController>();
  conversation->setCurrentContact(party);
  // Hands over the shared array itself, not a copy, so messages removed on that screen are gone
  // from this grouping too.
  conversation->setMessages(found->second);
  conversation->setDelegate(std::static_pointer_cast<MessagesViewController>(shared_from_this()));
  if (auto* services = DetailAppServices::getDelegate()) services->presentModal(*this, conversation);
  grouping_.sortedHasNew()[party] = 0;

  auto* services = DetailAppServices::getDelegate();
  DBHandlerUpdate* db = services ? services->dbHandler() : nullptr;
  auto& list = received();
  auto& flags = readFlags();
  // Grouped entries are copies of the store's messages, so the two are matched by ID. The outer
  // index is the one into the read flags, which run parallel to the received list.
  for (std::size_t i = 0; i < list.size(); ++i) {
    std::uint64_t id = MessageGrouping::messageID(list[i]);
    // 0 stands for a missing or unreadable ID and identifies no message.
    if (id == 0) continue;
    for (const Value& entry : *found->second) {
      if (MessageGrouping::messageID(entry) != id) continue;
      if (i < flags.size()) flags[i] = 0;
      if (db) db->markDMAsRead(entry, activeName());
    }
  }
  // Runs after the flags are cleared, since the badge is counted from them.
  recountBadge();
  return conversation;
}

void MessagesViewController::deleteConversation(int row) {
  std::string party = otherParty(row);
  auto found = grouping_.senders().find(party);
  auto* services = DetailAppServices::getDelegate();
  // Only one deletion runs at a time; deleting_ stays set until the report arrives.
  if (found == grouping_.senders().end() || !services || deleting_) return;
  deleting_ = true;
  std::weak_ptr<MessagesViewController> weak = std::static_pointer_cast<MessagesViewController>(shared_from_this());
  services->deleteConversation(*found->second, [weak, party](const DetailAppServices::DeletionReport& report) {
    auto self = weak.lock();
    if (!self) return;
    self->deleting_ = false;
    if (!report.allDeleted) {
      // The row keeps what the service refused; the shell has already dropped the confirmed ones from the
      // lists. An error the shell showed itself is not repeated.
      self->dropDeletedEntries(party);
      if (!report.error.empty()) self->showNotice(report.error, 1.0);
      return;
    }
    // The row is searched for again by name, because a refresh during the deletion may have moved
    // it or removed it. The index passed in could by now belong to another conversation.
    auto& headers = self->grouping_.sortedHeaders();
    auto at = std::find_if(headers.begin(), headers.end(), [&](const Value& header) {
      return MessageGrouping::otherParty(header, self->activeName()) == party;
    });
    if (at == headers.end()) return;
    int index = static_cast<int>(at - headers.begin());
    if (self->tableView_) self->tableView_->beginUpdates();
    // The header goes between beginUpdates and endUpdates because numberOfRows counts these
    // headers: the count has to fall by exactly the one row reported as deleted.
    headers.erase(at);
    self->grouping_.senders().erase(party);
    self->grouping_.sortedHasNew().erase(party);
    if (self->tableView_) {
      self->tableView_->deleteRows({IndexPath::forRow(index, 0)}, TableView::RowAnimation::None);
      self->tableView_->endUpdates();
    }
    self->recountBadge();
  });
}

// Brings one conversation into line with the store after a partly refused deletion. An entry stays
// if its ID is still in the received or sent list: with entries 7, 6, 5 and only 6 left in the
// lists, 6 remains.
void MessagesViewController::dropDeletedEntries(const std::string& party) {
  auto found = grouping_.senders().find(party);
  if (found == grouping_.senders().end()) return;
  std::set<std::uint64_t> kept;
  for (const auto* list : {&received(), &sent()})
    for (const Value& message : *list) kept.insert(MessageGrouping::messageID(message));
  // A reference to the shared array, so a conversation screen holding it loses the same entries.
  auto& entries = *found->second;
  // A message without an ID was never sent for deletion.
  std::erase_if(entries, [&](const Value& entry) {
    std::uint64_t id = MessageGrouping::messageID(entry);
    return id != 0 && !kept.contains(id);
  });
  // The row's unread mark follows the received messages left in it.
  const auto& list = received();
  // One unread message is enough, so the loop stops at the first match; the index is checked
  // against both lists, as their lengths may differ.
  const auto& flags = readFlags();
  bool unread = false;
  for (std::size_t i = 0; i < list.size() && i < flags.size() && !unread; ++i) {
    if (flags[i] != 1) continue;
    std::uint64_t id = MessageGrouping::messageID(list[i]);
    unread = std::any_of(entries.begin(), entries.end(),
                         [id](const Value& entry) { return MessageGrouping::messageID(entry) == id; });
  }
  // Set before conversationChanged, which erases the mark when no entries are left. The other way
  // round, this line would bring back a mark for a conversation that is gone.
  grouping_.sortedHasNew()[party] = unread ? 1 : 0;
  conversationChanged(party);
}

void MessagesViewController::showNotice(const std::string& text, double seconds) {
  notice_.showFor(*this, text, seconds);
}

int MessagesViewController::numberOfRows(TableView&, int) {
  return static_cast<int>(grouping_.sortedHeaders().size());
}

std::shared_ptr<TableViewCell> MessagesViewController::cellForRow(TableView& table, const IndexPath& path) {
  auto cell = table.dequeueReusableCell("Cell");
  // The subviews are made once per cell and found again by tag when it is reused. Whatever depends
  // on the row or theme must therefore be set below this block, or a reused cell would show
  // another row's values.
  if (!cell) {
    cell = std::make_shared<TableViewCell>(TableViewCell::Style::Default, "Cell");
    auto mark = std::make_shared<platform::ui::ImageView>(BundleImages::named("isUnread2.png"));
    mark->setFrame(Rect(table.frame().size.width - 17, 0, 17, 17));
    mark->setTag(kUnreadTag);
    cell->contentView()->addSubview(mark);
    using platform::ui::View;
    auto name = std::make_shared<platform::ui::Label>(Rect(102, 0, 205, 92));
    name->setTag(kNameTag);
    name->setFont(platform::ui::Font("HelveticaNeue-Bold", 22));
    name->setBackgroundColor(platform::ui::Color::clear());
    name->setHighlightedTextColor(platform::ui::Color::white());
    name->setAutoresizingMask(View::FlexibleWidth | View::FlexibleRightMargin);
    cell->contentView()->addSubview(name);
    auto count = std::make_shared<platform::ui::Label>(Rect(260, 0, 60, 92));
    count->setTag(kCountTag);
    count->setNumberOfLines(0);
    count->setFont(platform::ui::Font("Helvetica-Bold", 34));
    count->setTextAlignment(platform::ui::TextAlignment::Center);
    count->setBackgroundColor(platform::ui::Color::clear());
    count->setHighlightedTextColor(platform::ui::Color::white());
    count->setShadowOffset({0, 1});
    count->setAutoresizingMask(View::FlexibleLeftMargin | View::FlexibleWidth);
    cell->contentView()->addSubview(count);
  }
  RowBackgrounds::apply(*cell);
  auto content = cell->contentView();
  std::string party = otherParty(path.row);
  // Not range-checked: the row must be one that numberOfRows counted, so the table has to be
  // reloaded or updated whenever the headers change.
  const Value& header = grouping_.sortedHeaders()[static_cast<std::size_t>(path.row)];
  auto avatar = AsyncImageView::rowAvatar(*content, kAvatarTagBase, path.row);
  std::string url = avatarURL(header, activeName());
  auto* store = StoreAppServices::getDelegate();
  auto cached = store ? store->imageStore().find(url) : ImageStore::iterator{};
  // The store is tested first because without one `cached` is a default iterator that must not be
  // compared. A missing picture is loaded only if the view is not already on that address, so
  // redrawing a row does not restart its download.
  if (store && cached != store->imageStore().end() && cached->second) {
    avatar->viewWithTagAs<platform::ui::ImageView>(AsyncImageView::kImageViewTag)
        ->setImage(AsyncImageView::convertImage(*cached->second));
  } else if (!url.empty() && avatar->imageURL() != url) {
    avatar->loadImageFromURL(url);
  }
  bool light = ModelAppServices::current().theTheme() == 1;
  auto name = content->viewWithTagAs<platform::ui::Label>(kNameTag);
  name->setText(party);
  name->setTextColor(DetailAppServices::cellFontColor());
  auto count = content->viewWithTagAs<platform::ui::Label>(kCountTag);
  auto entries = grouping_.senders().find(party);
  count->setText(std::to_string(entries == grouping_.senders().end() ? 0 : entries->second->size()));
  count->setTextColor(platform::ui::Color::fromWhite(light ? 0.5 : 0.4));
  count->setShadowColor(light ? platform::ui::Color::fromWhite(1, 0.5) : platform::ui::Color::fromWhite(0, 0.8));
  auto unread = grouping_.sortedHasNew().find(party);
  auto mark = content->viewWithTag(kUnreadTag);
  // Hidden when the party has no mark as well as when the mark is 0.
  mark->setHidden(unread == grouping_.sortedHasNew().end() || unread->second != 1);
  // A row made before the table turned keeps its mark at the table's edge.
  mark->setFrame(Rect(table.frame().size.width - 17, 0, 17, 17));
  return cell;
}

void MessagesViewController::didSelectRow(TableView& table, const IndexPath& path) {
  table.deselectRow(path, true);
  openConversation(path.row);
}

void MessagesViewController::commitEditingStyle(TableView&, TableViewCell::EditingStyle style, const IndexPath& path) {
  if (style == TableViewCell::EditingStyle::Delete) deleteConversation(path.row);
}

// While a refresh is running the header keeps its loading state and does not follow the finger.
void MessagesViewController::scrollViewDidScroll(platform::ui::ScrollView& scroll) {
  if (!scroll.isDragging() || !refreshHeaderView_ || reloading_) return;
  refreshHeaderView_->followDrag(scroll.contentOffset().y, -kPullDistance);
}

void MessagesViewController::scrollViewDidEndDragging(platform::ui::ScrollView& scroll, bool) {
  // The user has chosen a new position, so the next turn picks a new middle row.
  scrollToCellNotSet_ = true;
  // Pulling down makes the offset negative, so a refresh needs a release at -kPullDistance or
  // beyond. With a request already running getMessages would do nothing, so no pull is started.
  if (scroll.contentOffset().y > -kPullDistance || reloading_ || twitterClient_) return;
  // Set before the request, because the code that ends a pull ignores the call while this is
  // false.
  reloading_ = true;
  getMessages();
  if (refreshHeaderView_) refreshHeaderView_->setState(PullHeaderLoading);
  std::weak_ptr<platform::ui::ScrollView> weak = scroll.sharedAs<platform::ui::ScrollView>();
  platform::ui::View::animate(0.3, [weak] {
    auto table = weak.lock();
    if (!table) return;
    auto inset = table->contentInset();
    // Holds the list down by the header's share, so the loading state stays visible until the pull
    // ends.
    inset.top = kRefreshInset;
    table->setContentInset(inset);
  });
}

// Reached after each grouping, not only after a pull, so the flag decides whether there is
// anything to undo. The flag is cleared even without a table; otherwise a reloaded view would
// accept no further pulls.
void MessagesViewController::dataSourceDidFinishLoadingNewData() {
  if (!reloading_) return;
  reloading_ = false;
  if (!tableView_) return;
  // This copy keeps the table alive for the animation even if viewDidUnload drops the member
  // meanwhile.
  auto table = tableView_;
  platform::ui::View::animate(0.2, [table] {
    auto inset = table->contentInset();
    inset.top = 0;
    table->setContentInset(inset);
  });
  if (refreshHeaderView_) {
    refreshHeaderView_->setState(PullHeaderNormal);
    refreshHeaderView_->setCurrentDateDMs();
  }
}

bool MessagesViewController::shouldAutorotateToInterfaceOrientation(int orientation) {
  return DetailAppServices::allowsOrientation(orientation);
}

void MessagesViewController::willAnimateRotationToInterfaceOrientation(int orientation, double) {
  DetailAppServices::recordOrientation(orientation);
  performRotationActions();
}

// Keeps the same row in the middle through a turn. With seven rows visible the index is 3, the
// fourth row. The choice is kept over further turns until the user drags, so turning back and
// forth does not make the list drift.
void MessagesViewController::performRotationActions() {
  if (popoverController_) popoverController_->dismissPopoverAnimated(true);
  if (!tableView_) return;
  if (scrollToCellNotSet_) {
    auto visible = tableView_->indexPathsForVisibleRows();
    midVis_ = static_cast<int>(visible.size()) / 2;
    if (!visible.empty()) ip_ = visible[static_cast<std::size_t>(midVis_)];
    else ip_.reset();
  }
  tableView_->reloadData();
  // The remembered row may come from an earlier turn, and rows may have been deleted since.
  if (ip_ && ip_->row < tableView_->numberOfRowsInSection(0)) {
    tableView_->scrollToRow(*ip_, TableView::ScrollPosition::Middle, false);
  }
  scrollToCellNotSet_ = false;
}

void MessagesViewController::didReceiveMemoryWarning() {
  ViewController::didReceiveMemoryWarning();
  DetailAppServices::purgeUnheldImages();
}

// A creation time that cannot be read counts as an age of 0.
std::string MessagesViewController::getPostedTime(const std::string& createdAt) {
  return RepliesViewController::getPostedTime(RelativeAge::ageOfCreatedAt(createdAt).value_or(0));
}

}  // namespace veltrin
