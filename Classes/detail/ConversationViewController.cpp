/*
 * Shows the direct messages exchanged with one correspondent as rows of bubbles, and lets the user
 * open, mail, answer or delete them. The rows come from messages_, which reloadTable takes from
 * the message list that owns the grouping; the list is held weakly and may be gone. A deletion
 * goes to the server first, and the stores, the database, the table and the list change once it is
 * confirmed. Leaving the screen runs screenWentAway, which cancels pending deletions and frees the
 * list's receiver slot.
 */
#include "Classes/detail/ConversationViewController.h"

#include <algorithm>

#include "Classes/api/StringUtils.h"
#include "Classes/detail/ConversationLayout.h"
#include "Classes/detail/BarItemAction.h"
#include "Classes/detail/DetailAppServices.h"
#include "Classes/detail/MessagePage.h"
#include "Classes/detail/MessageScreenFrame.h"
#include "Classes/detail/MessagesViewController.h"
#include "Classes/detail/RowBackgrounds.h"
#include "Classes/detail/TweetViewController.h"
#include "Classes/store/AvatarURL.h"
#include "Classes/store/DBHandlerUpdate.h"
#include "Classes/store/MyStatus.h"
#include "Classes/store/ModelAppServices.h"
#include "Classes/store/PageEscaping.h"
#include "Classes/store/RelativeAge.h"
#include "Classes/store/StoreAppServices.h"
#include "Classes/store/TweetTextLayout.h"
#include "Classes/views/AsyncImageView.h"
#include "Classes/views/BundleImages.h"
#include "Classes/views/MyUILabel.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"

namespace veltrin {

using platform::foundation::RunLoop;
using platform::foundation::Value;
using platform::ui::IndexPath;
using platform::ui::Rect;
using platform::ui::TableView;
using platform::ui::TableViewCell;

namespace {
// cellForRow finds the parts of a reused cell by these tags, so the numbers must stay distinct
// within a cell.
constexpr int kTimeTag = 1;
constexpr int kTextTag = 2;
constexpr int kBubbleTag = 7;
constexpr int kAvatarTagBase = 200;

// The cached avatar, rounded, or a download into the view (which caches it).
void showAvatar(AsyncImageView& avatar, const std::string& url) {
  auto image = avatar.viewWithTagAs<platform::ui::ImageView>(AsyncImageView::kImageViewTag);
  auto* store = StoreAppServices::getDelegate();
  if (store && image) {
    // An entry can exist without a picture, so both the key and the image are checked before the
    // download is skipped.
    auto found = store->imageStore().find(url);
    if (found != store->imageStore().end() && found->second) {
      image->setImage(AsyncImageView::convertImage(*found->second));
      image->setFrame(Rect(0, 0, 72, 72));
      return;
    }
  }
  if (!url.empty()) avatar.loadImageFromURL(url);
}

// Prefers the name inside the nested sender and falls back to the flat sender_screen_name field
// when that is empty.
std::string senderName(const Value& message) {
  std::string name = message["sender"]["screen_name"].stringValue();
  return name.empty() ? message["sender_screen_name"].stringValue() : name;
}
// The reply picture is drawn for a 72-point button; the bar shows it at the bar's icon size.
platform::graphics::Image replyPicture(const char* name) { return BundleImages::named(name).scaled(30, 30); }

// The names must match exactly, letter case included. Without an active account no message counts
// as own, and every row is laid out on the left.
bool isOwn(const Value& message) {
  auto me = ModelAppServices::current().activeUsername();
  return me && senderName(message) == *me;
}
}  // namespace

ConversationViewController::ConversationViewController() = default;

ConversationViewController::~ConversationViewController() {
  // Covers a screen destroyed before screenWentAway ran; after it the list is empty and nothing
  // happens here.
  for (Deletion& deletion : deletions_) deletion.client->cancel();
}

void ConversationViewController::setCurrentContact(std::string contact) { currentContact_ = std::move(contact); }

void ConversationViewController::loadView() {
  using platform::ui::BarButtonItem;
  close_ = BarButtonItem::withTitle("Close");
  setCancelItem(close_);
  auto mailItem = MessageScreenFrame::pictureItem(mail_, BundleImages::named("emailicon.png"));
  auto replyItem = MessageScreenFrame::pictureItem(reply_, replyPicture("reply.png"));
  // Its picture is a scaled copy that no longer carries the bundle name, so it is named for a reader.
  reply_->setAccessibilityLabel("Reply");
  MessageScreenFrame frame(960, 360, {close_}, {mailItem, replyItem});
  // The table, toolbar and title are kept because viewDidLoad and the later callbacks work on them
  // directly.
  tableView_ = frame.table;
  toolBar_ = frame.toolbar;
  toolBarLabel_ = frame.title;
  setView(frame.root);
}

void ConversationViewController::viewDidLoad() {
  setTitle(currentContact_);
  auto self = std::static_pointer_cast<ConversationViewController>(shared_from_this());
  tableView_->setDataSource(self);
  tableView_->setDelegate(self);
  // Theme 1 is the light look and any other value the dark one; the colours and pictures below and
  // in cellForRow follow the same test.
  bool light = ModelAppServices::current().theTheme() == 1;
  view()->setBackgroundColor(light ? platform::ui::Color::fromWhite(240.0 / 255) : platform::ui::Color::fromWhite(26.0 / 255));
  // The bubbles sit on the view's own grey.
  tableView_->setBackgroundColor(platform::ui::Color::fromWhite(0, 0));
  tableView_->setSeparatorColor(platform::ui::Color::fromWhite(0, 0));
  view()->setAutoresizingMask(platform::ui::View::FlexibleWidth | platform::ui::View::FlexibleHeight);
  toolBarLabel_->setText("@" + currentContact_);
  toolBarLabel_->setTextColor(platform::ui::Color::fromWhite(light ? 0.4 : 0.9));
  toolBarLabel_->setShadowColor(light ? platform::ui::Color::fromWhite(1, 0.5) : platform::ui::Color::black());
  auto* services = DetailAppServices::getDelegate();
  toolBar_->setLook(light, services ? services->navBarTintColor() : std::nullopt);
  mail_->setImage(BundleImages::named(light ? "emailicon2.png" : "emailicon.png"), platform::ui::Control::Normal);
  reply_->setImage(replyPicture(light ? "reply3.png" : "reply.png"), platform::ui::Control::Normal);
  // close_ is a member of this screen, so an action holding the screen strongly would keep both
  // alive.
  std::weak_ptr<ConversationViewController> weak = self;
  sendOnTap(close_, weak, &ConversationViewController::dismissView);
  mail_->addTarget(self, &ConversationViewController::emailConv, platform::ui::Control::TouchUpInside);
  reply_->addTarget(self, &ConversationViewController::doDM, platform::ui::Control::TouchUpInside);
}

// Reshapes a direct message into the fields of a tweet so that tweet code can show it: the sender
// becomes "user", and the fields a message lacks get neutral values. A non-empty replyTo replaces
// the user's screen name, so a message from "ann" with replyTo "bob" yields a status by "bob". A
// message or sender that is not a dictionary is replaced by an empty one, which keeps the
// asDictionary calls valid.
std::shared_ptr<MyStatus> ConversationViewController::statusFromMessage(const Value& message,
                                                                        const std::string& replyTo) {
  Value copy = message.isDictionary() ? message : Value(platform::foundation::Dictionary{});
  auto& fields = *copy.asDictionary();
  Value user = message["sender"].isDictionary() ? message["sender"] : Value(platform::foundation::Dictionary{});
  if (!replyTo.empty()) user.asDictionary()->set("screen_name", Value(replyTo));
  fields.set("user", user);
  fields.set("favorited", Value(0));
  fields.set("geo_enabled", Value(0));
  fields.set("source", Value(""));
  fields.set("in_reply_to_screen_name", Value(""));
  return std::make_shared<MyStatus>(copy);
}

void ConversationViewController::didSelectRow(TableView& table, const IndexPath& path) {
  table.deselectRow(path, true);
  // The row is checked against the current messages before indexing; with three messages, rows 0
  // to 2 pass.
  if (path.row < 0 || static_cast<std::size_t>(path.row) >= messages_->size()) return;
  auto detail = TweetViewController::initWithDM(statusFromMessage((*messages_)[static_cast<std::size_t>(path.row)]));
  auto navigation = std::make_shared<platform::ui::NavigationController>(detail);
  navigation->setModalPresentationStyle(platform::ui::ViewController::FormSheet);
  // The app's services do the presenting when they exist; otherwise the screen presents the sheet
  // itself.
  if (auto* services = DetailAppServices::getDelegate()) {
    services->presentModal(*this, navigation);
  } else {
    presentModalViewController(navigation, true);
  }
}

void ConversationViewController::emailConv() {
  // Kept in a member while the sheet is up and released in
  // mailComposeControllerDidFinishWithResult.
  mailComposer_ = std::make_shared<platform::ui::MailComposeViewController>();
  auto* services = DetailAppServices::getDelegate();
  // The bar tint is applied in the dark look alone, and only if the services supply a colour.
  if (ModelAppServices::current().theTheme() != 1 && services) {
    if (auto tint = services->navBarTintColor()) mailComposer_->navigationBar()->setTintColor(*tint);
  }
  mailComposer_->setSubject(mailSubject());
  mailComposer_->setMessageBody(mailBody(), true);
  mailComposer_->setMailComposeDelegate(std::static_pointer_cast<ConversationViewController>(shared_from_this()));
  presentModalViewController(mailComposer_, true);
}

void ConversationViewController::mailComposeControllerDidFinishWithResult(
    platform::ui::MailComposeViewController&, int result, const std::optional<platform::foundation::Error>&) {
  // Just a failed send is announced. Each result, cancelling included, dismisses the sheet and
  // releases the composer.
  if (result == platform::ui::MailComposeViewController::Failed) showNotice("Error Sending!", 1.0);
  dismissModalViewControllerAnimated(true);
  mailComposer_.reset();
}

void ConversationViewController::viewWillAppear(bool) {
  // Ages, theme colours and bubble pictures are set when a cell is filled, so a return to this
  // screen refreshes them through a reload.
  if (tableView_) tableView_->reloadData();
}

void ConversationViewController::viewDidDisappear(bool animated) {
  ViewController::viewDidDisappear(animated);
  // A dismissal unlinks the screen from its presenter once every screen heard of it; one only covered by
  // a sheet of its own stays presented.
  std::weak_ptr<ConversationViewController> weak =
      std::static_pointer_cast<ConversationViewController>(shared_from_this());
  RunLoop::main().post([weak] {
    if (auto self = weak.lock(); self && !self->presentingViewController()) self->screenWentAway();
  });
}

// From here tableView_ is null, which is why the methods that may run without a view test it
// first.
void ConversationViewController::viewDidUnload() { tableView_.reset(); }

bool ConversationViewController::shouldAutorotateToInterfaceOrientation(int orientation) {
  return DetailAppServices::allowsOrientation(orientation);
}

void ConversationViewController::willAnimateRotationToInterfaceOrientation(int orientation, double) {
  DetailAppServices::recordOrientation(orientation);
}

void ConversationViewController::didRotateFromInterfaceOrientation(int) { performSecond(); }

// Row heights, wrapping and the place of own bubbles depend on the table's width, so a rotation
// needs a full reload. The scroll to ip_ comes after it and is skipped if that row no longer
// exists: with five rows, row 4 is accepted and row 5 is not.
void ConversationViewController::performSecond() {
  if (!tableView_) return;
  tableView_->reloadData();
  if (ip_ && ip_->row < tableView_->numberOfRowsInSection(0))
    tableView_->scrollToRow(*ip_, TableView::ScrollPosition::Middle, false);
  tableView_->setHidden(false);
}

void ConversationViewController::didReceiveMemoryWarning() {
  ViewController::didReceiveMemoryWarning();
  DetailAppServices::purgeUnheldImages();
}

// Takes the list's current messages for this correspondent. If the list is gone or has no entry
// for the name, the messages already held stay and the table is still reloaded.
void ConversationViewController::reloadTable() {
  if (auto list = delegate_.lock()) {
    auto found = list->senders().find(currentContact_);
    if (found != list->senders().end()) messages_ = found->second;
  }
  if (tableView_) tableView_->reloadData();
}

// Asks the list for messages and names this screen as the receiver; once the list is gone this
// does nothing.
void ConversationViewController::refreshContent() {
  if (auto list = delegate_.lock())
    list->getMessages(std::static_pointer_cast<ConversationViewController>(shared_from_this()));
}

void ConversationViewController::doDM() {
  auto* services = DetailAppServices::getDelegate();
  if (!services) return;
  // The correspondent, whoever wrote the newest message; with every message deleted, still them.
  std::weak_ptr<ConversationViewController> weak =
      std::static_pointer_cast<ConversationViewController>(shared_from_this());
  // The composer can outlive this screen, so its callback holds the screen weakly and does nothing
  // once it is gone.
  auto composer = services->makeDirectMessageComposer(currentContact_, [weak] {
    if (auto self = weak.lock()) self->refreshContent();
  });
  if (!composer) return;
  composer->setModalPresentationStyle(platform::ui::ViewController::PageSheet);
  services->presentModal(*this, composer);
}

// Starts the deletion of one message and leaves its row in place until the server confirms. It
// does nothing on a closed screen, for a row out of range, for a message without a usable id, or
// when the same id is already being deleted, so a repeated tap sends no second request.
void ConversationViewController::deleteMessage(int row) {
  if (closed_ || row < 0 || row >= static_cast<int>(messages_->size())) return;
  std::uint64_t id = MessageGrouping::messageID((*messages_)[row]);
  if (id == 0) return;
  for (const Deletion& deletion : deletions_)
    if (deletion.id == id) return;
  // Zero seconds means no time limit: the notice stays until closeNotice takes it down.
  showNotice(kDeletingNotice, 0);
  auto self = std::static_pointer_cast<ConversationViewController>(shared_from_this());
  auto client = TwitterClient::create(self, &ConversationViewController::wasDeleted);
  // Recorded before the request starts, because wasDeleted recognises an answer by its client and
  // ignores one that is not in this list.
  deletions_.push_back({client, id});
  client->destroy(id, true);
}

// Receives the answer to one deletion. Several can be pending, so the client's address tells which
// message it concerns; an answer that finds no entry, as after screenWentAway has cleared the
// list, is ignored. On an error the row and the stored message stay as they were.
void ConversationViewController::wasDeleted(TwitterClient& client, TwitterClient::Result) {
  auto found = std::find_if(deletions_.begin(), deletions_.end(),
                            [&](const Deletion& d) { return d.client.get() == &client; });
  if (found == deletions_.end()) return;
  // Copied out first, since erasing the entry invalidates the iterator.
  std::uint64_t id = found->id;
  deletions_.erase(found);
  if (client.hasError()) {
    // The work notice goes first: the panel drops a show while another is up.
    closeNotice();
    showNotice(client.errorDetail().empty() ? client.errorMessage() : client.errorDetail(), 2.0);
    return;
  }
  // The work notice goes with the last answer; another deletion's error runs its full time.
  if (deletions_.empty() && !notice_.isTimed()) closeNotice();
  removeConfirmed(id);
}

// Removes a message the server has deleted from each place that holds it. Sent and received
// messages live in separate stores with separate database calls; the sent store is searched first,
// and the received one only if nothing matched there.
void ConversationViewController::removeConfirmed(std::uint64_t id) {
  auto* store = StoreAppServices::getDelegate();
  auto* services = DetailAppServices::getDelegate();
  DBHandlerUpdate* db = services ? services->dbHandler() : nullptr;
  auto matches = [id](const Value& m) { return MessageGrouping::messageID(m) == id; };
  if (store) {
    auto& sent = store->activeAccountDMsSent();
    auto& received = store->activeAccountDMs();
    if (auto at = std::find_if(sent.begin(), sent.end(), matches); at != sent.end()) {
      sent.erase(at);
      if (db) db->deleteDM(id);
    } else if (auto at2 = std::find_if(received.begin(), received.end(), matches); at2 != received.end()) {
      // The read flags run parallel to the received messages, so removing message 2 must remove
      // flag 2, or each later message would take its neighbour's flag. The index is taken before
      // the erase makes the iterator invalid, and the size check allows for a flag list shorter
      // than the messages.
      auto index = static_cast<std::size_t>(at2 - received.begin());
      received.erase(at2);
      auto& flags = store->DMsReadOrNot();
      if (index < flags.size()) flags.erase(flags.begin() + static_cast<std::ptrdiff_t>(index));
      if (db) db->deleteDMReceived(id);
    }
  }
  // The shown conversation is searched on its own. If the message is no longer in it, there is no
  // row to remove and the list is not told.
  auto row = std::find_if(messages_->begin(), messages_->end(), matches);
  if (row == messages_->end()) return;
  int index = static_cast<int>(row - messages_->begin());
  // numberOfRows reads messages_ directly, so the erase and deleteRows belong in the same update
  // block. From five rows the table must find four when the block ends; a count that disagrees
  // with the announced deletions is an error in a UIKit-style table.
  if (tableView_) tableView_->beginUpdates();
  messages_->erase(row);
  if (tableView_) {
    tableView_->deleteRows({IndexPath::forRow(index, 0)}, TableView::RowAnimation::Left);
    tableView_->endUpdates();
  }
  // Told last, so that the list finds the message already gone from the stores and from this
  // conversation.
  if (auto list = delegate_.lock()) list->conversationChanged(currentContact_);
}

// Cleans up at once instead of waiting for the check that viewDidDisappear posts.
void ConversationViewController::dismissView() {
  screenWentAway();
  dismissModalViewControllerAnimated(true);
}

// Can run twice for one closing, from dismissView and from viewDidDisappear; the second run finds
// no deletions left to cancel. closed_ makes deleteMessage refuse new requests, and clearing
// deletions_ makes wasDeleted ignore a late answer.
void ConversationViewController::screenWentAway() {
  closed_ = true;
  for (Deletion& deletion : deletions_) deletion.client->cancel();
  deletions_.clear();
  closeNotice();
  // The slot is emptied only while it still names this screen, so another conversation that has
  // taken it since keeps it.
  if (auto list = delegate_.lock(); list && list->theReceiver().lock().get() == this) list->setTheReceiver({});
}

void ConversationViewController::showNotice(const std::string& text, double seconds) {
  if (seconds <= 0)
    notice_.show(*this, text);
  else
    notice_.showFor(*this, text, seconds);
}

// Without a loaded view there is nothing to take the notice from, and calling view() could build
// one just for that.
void ConversationViewController::closeNotice() {
  if (isViewLoaded()) notice_.close(*view());
}

std::string ConversationViewController::mailSubject() const {
  return "Conversation with @" + PageEscaping::isolatedPlainName(currentContact_);
}

// Joins one block per message in the order of messages_ and wraps the result once. The blocks are
// made for the current theme, and an empty conversation gives a document without blocks.
std::string ConversationViewController::mailBody() const {
  std::string blocks;
  const bool light = ModelAppServices::current().theTheme() == 1;
  for (const Value& message : *messages_) blocks += MessagePage::mailBlock(message, light);
  return MessagePage::mailDocument(blocks);
}

int ConversationViewController::numberOfRows(TableView&, int) { return static_cast<int>(messages_->size()); }

// Has to measure the same unescaped text, width and font size as cellForRow, or the bubble would
// not fit its row. A text 100 high gives a row of 140, and its bubble ends at 139; a text 40 high
// gets the fixed 112, which leaves room for the avatar.
double ConversationViewController::heightForRow(TableView& table, const IndexPath& path) {
  const Value& message = (*messages_)[static_cast<std::size_t>(path.row)];
  return ConversationLayout::rowHeight(ConversationLayout::measure(
      unescapeHTML(message["text"].stringValue()), table.frame().size.width, ModelAppServices::current().fontSize()));
}

// Builds the subviews once per cell and fills them again for each row. A reused cell may come from
// the other side of the conversation, so the bubble picture, the frames and the avatar's margin
// are set every time and not just when the cell is made.
std::shared_ptr<TableViewCell> ConversationViewController::cellForRow(TableView& table, const IndexPath& path) {
  const Value& message = (*messages_)[static_cast<std::size_t>(path.row)];
  double T = table.frame().size.width;
  int fontSize = ModelAppServices::current().fontSize();
  bool light = ModelAppServices::current().theTheme() == 1;
  auto cell = table.dequeueReusableCell("Cell");
  if (!cell) {
    cell = std::make_shared<TableViewCell>(TableViewCell::Style::Default, "Cell");
    // The frames given to the bubble and the text here are provisional; both are replaced from the
    // layout further down.
    auto bubble = std::make_shared<platform::ui::ImageView>(Rect(90, ConversationLayout::kBubbleTop, T - 60, 50));
    bubble->setTag(kBubbleTag);
    cell->contentView()->addSubview(bubble);
    // The time label gets no later frame. Starting at 40 with a width of 240 it is centred in 320
    // points, and its two flexible margins share further width.
    auto time = std::make_shared<platform::ui::Label>(Rect(40, 0, 240, 20));
    time->setTag(kTimeTag);
    time->setFont(platform::ui::Font("Helvetica-Bold", 14));
    time->setTextAlignment(platform::ui::TextAlignment::Center);
    time->setBackgroundColor(platform::ui::Color::clear());
    time->setAutoresizingMask(platform::ui::View::FlexibleLeftMargin | platform::ui::View::FlexibleRightMargin);
    time->setShadowOffset({0, 1});
    cell->contentView()->addSubview(time);
    auto text = std::make_shared<MyUILabel>(Rect(102, 22, 230, 50));
    text->setTag(kTextTag);
    text->setVerticalAlignment(MyUILabel::Top);
    // Zero lifts the line limit, so a long message wraps over as many lines as it needs.
    text->setNumberOfLines(0);
    text->setFont(platform::ui::Font("Helvetica", fontSize - 2));
    text->setBackgroundColor(platform::ui::Color::clear());
    text->setShadowOffset({0, 1});
    // A message's links, names and tags read as the rows set them, whatever the text left open before them.
    text->setIsolateFinder(&TweetTextLayout::isolatedStretches);
    cell->contentView()->addSubview(text);
    RowBackgrounds::applySelected(*cell);
  }
  // The frames below are for the table's width now; a cell made or last used at another width is brought
  // to it first, so that the margins that follow rotations do not move them again.
  Rect cellFrame = cell->frame();
  cellFrame.size.width = T;
  cell->setFrame(cellFrame);
  auto content = cell->contentView();
  auto avatar = AsyncImageView::rowAvatar(*content, kAvatarTagBase, path.row);
  showAvatar(*avatar, biggerAvatarURL(std::string_view(message["sender"]["profile_image_url"].stringValue())));
  bool own = isOwn(message);
  // Unescaped before measuring, so that "&amp;" takes the width of the single "&" that is drawn.
  std::string text = unescapeHTML(message["text"].stringValue());
  auto size = ConversationLayout::measure(text, T, fontSize);
  auto layout = ConversationLayout::forRow(T, size, own);
  auto timeLabel = content->viewWithTagAs<platform::ui::Label>(kTimeTag);
  // A date that cannot be read counts as age 0 and shows "0 seconds ago".
  timeLabel->setText(ConversationLayout::ageWords(
      RelativeAge::ageOfCreatedAt(message["created_at"].stringValue()).value_or(0)));
  timeLabel->setTextColor(platform::ui::Color::fromWhite(0.6));
  timeLabel->setShadowColor(light ? platform::ui::Color::white() : platform::ui::Color::black());
  auto textLabel = content->viewWithTagAs<platform::ui::Label>(kTextTag);
  textLabel->setText(text);
  textLabel->setTextColor(platform::ui::Color::fromWhite(light ? 0.1 : 0.9));
  textLabel->setShadowColor(light ? platform::ui::Color::fromWhite(1, 0.5) : platform::ui::Color::fromWhite(0, 0.5));
  textLabel->setFrame(layout.text);
  auto bubble = content->viewWithTagAs<platform::ui::ImageView>(kBubbleTag);
  std::string bubbleName = own ? (light ? "blueBubble.png" : "blueBubbleDark.png")
                               : (light ? "grayBubble.png" : "grayBubbleDark.png");
  // The caps of 45 and 30 points keep the edges of the picture unstretched while the middle grows
  // with the text.
  bubble->setImage(BundleImages::named(bubbleName).stretchable(45, 30));
  bubble->setFrame(layout.bubble);
  // Only the horizontal place depends on the side; the avatar's other measures are left as they
  // are.
  Rect avatarFrame = avatar->frame();
  avatarFrame.origin.x = layout.avatarX;
  avatar->setFrame(avatarFrame);
  // Keeps an own avatar at its distance from the right edge, and the correspondent's at its
  // distance from the left, when the width changes.
  avatar->setAutoresizingMask(own ? platform::ui::View::FlexibleLeftMargin : platform::ui::View::FlexibleRightMargin);
  return cell;
}

void ConversationViewController::commitEditingStyle(TableView&, TableViewCell::EditingStyle style,
                                                    const IndexPath& path) {
  // The row does not go at once: deleteMessage sends the request, and removeConfirmed takes the
  // row out after the server's answer.
  if (style == TableViewCell::EditingStyle::Delete) deleteMessage(path.row);
}

}  // namespace veltrin
