/*
 * Builds the composer screen, fills it according to how it was opened, and keeps the character
 * count, the attachment display and the notice in step with the user's actions. The factory
 * functions record mode flags and text; viewDidLoad turns these into the text view's content, and
 * viewWillAppear into the title and the reply line. Attachments live in the shell, so their number
 * is read from there each time. What must outlast an unloaded view, such as sendEnabled_,
 * blackWindowShown_ and notice_, is kept in members beside the controls, and a later viewDidLoad
 * sets the new controls from them.
 */
#include "ComposeView.h"

#include "AttachmentsViewController.h"

#include <unicode/unistr.h>

#include "Classes/services/MobyClient.h"
#include "Classes/services/Posterous.h"
#include "Classes/services/RealTwitVidClient.h"
#include "Classes/services/TwitGoo.h"
#include "Classes/services/TwitLongerClient.h"
#include "Classes/services/TwitPicClient.h"
#include "Classes/services/TwitVidClient.h"
#include "Classes/services/YFrogClient.h"
#include "Classes/snippets/SXDelegateController.h"
#include "Classes/store/MyDraft.h"
#include "Classes/store/UserAccount.h"
#include "Classes/views/AsyncImageView.h"
#include "Classes/views/BundleImages.h"
#include "Classes/views/MyUILabel.h"
#include "Classes/store/TweetTextLayout.h"
#include "Classes/store/TweetTextScanner.h"
#include "ComposeAppServices.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/foundation/Text.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LocationManager.h"
#include "platform/ui/Popover.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Toolbar.h"

namespace veltrin {

namespace ui = platform::ui;
using platform::graphics::Color;

namespace {

// The first %@ becomes a and each later one b, so "RT @%@: %@" with "ann" and "hi" gives "RT @ann:
// hi". Inserted text is not scanned again, so a status that itself contains %@ comes through
// unchanged.
std::string format(const char* pattern, const std::string& a, const std::string& b = {}) {
  std::string out;
  int argument = 0;
  for (const char* p = pattern; *p; ++p) {
    if (p[0] == '%' && p[1] == '@') {
      out += argument++ == 0 ? a : b;
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

// Lower-cases through ICU by Unicode rules instead of byte by byte, which would miss letters
// outside ASCII in UTF-8 text.
std::string lowered(const std::string& text) {
  std::string out;
  icu::UnicodeString::fromUTF8(text).toLower().toUTF8String(out);
  return out;
}

}  // namespace

namespace {
// Registered during static initialisation under the same name the constructor hands to
// ViewController. The builder sets the view on its owner directly, so it has no objects to return,
// and an owner of another class is left untouched.
const platform::ui::InterfaceFile::Registration kComposeViewInterface(
    "ComposeView", [](platform::ui::Responder* owner) {
      if (auto* screen = dynamic_cast<ComposeView*>(owner)) screen->buildInterface();
      return platform::ui::InterfaceFile::Objects{};
    });
}  // namespace

ComposeView::ComposeView() : ViewController("ComposeView") {}

ComposeView::~ComposeView() {
  cancelClients();
  // Gone unanswered (taken off with a screen under it): its question goes too, and a close of the window
  // waiting on it is kept from ending the program, so the next close asks afresh.
  if (actionSheet_ && actionSheet_->isVisible()) actionSheet_->dismissWithClickedButtonIndex(-1, false);
  answerQuit(false);
}

std::shared_ptr<ComposeView> ComposeView::make() { return std::make_shared<ComposeView>(); }

// Needs a shared_ptr that already owns the composer: called from the constructor or the
// destructor, shared_from_this would throw. That is why the set-up that needs weak references to
// the composer waits for viewDidLoad.
std::shared_ptr<ComposeView> ComposeView::self() {
  return std::static_pointer_cast<ComposeView>(std::static_pointer_cast<ui::Responder>(shared_from_this()));
}

// --- Modes

std::shared_ptr<ComposeView> ComposeView::initWithDelegate(std::weak_ptr<ComposeViewDelegate> delegate) {
  auto composer = make();
  composer->delegate_ = std::move(delegate);
  return composer;
}

std::shared_ptr<ComposeView> ComposeView::initWithText(const std::string& text) {
  auto composer = make();
  composer->textPassed_ = text;
  return composer;
}

// textPassed_ carries the addressee's name here, not text to send, and noStatus_ marks that.
// viewWillAppear shows the name in the title, and viewDidLoad keeps it out of the text view
// because isDM_ is set.
std::shared_ptr<ComposeView> ComposeView::initWithDMandText(const std::string& screenName) {
  auto composer = make();
  composer->isDM_ = true;
  composer->noStatus_ = true;
  composer->textPassed_ = screenName;
  return composer;
}

// Takes a bare name, as noStatus_ records; viewDidLoad adds the "@", so "ann" starts the text as
// "@ann".
std::shared_ptr<ComposeView> ComposeView::initWithReplyandText(const std::string& screenName) {
  auto composer = make();
  composer->isReply_ = true;
  composer->noStatus_ = true;
  composer->textPassed_ = screenName;
  return composer;
}

// noStatus_ stays false because textPassed_ is already finished text, "@ann " for a status by ann.
// The stored status supplies the title's name and the reply line.
std::shared_ptr<ComposeView> ComposeView::initWithReplyStatusSingleUser(const ComposeStatus& status) {
  auto composer = make();
  composer->isReply_ = true;
  composer->textPassed_ = format("@%@ ", status.screenname);
  composer->replyToStatus_ = status;
  return composer;
}

std::shared_ptr<ComposeView> ComposeView::initWithReplyStatusSingleUserSearch(const ComposeStatus& status) {
  return initWithReplyStatusSingleUser(status);
}

std::shared_ptr<ComposeView> ComposeView::initWithReplyStatus(const ComposeStatus& status) {
  auto composer = make();
  composer->isReply_ = true;
  composer->textPassed_ = replyToAllText(status, composeShell() ? composeShell()->activeUsername() : std::string());
  composer->replyToStatus_ = status;
  return composer;
}

// The status is not stored, so a quote gets no reply title and no reply line; isRT_ only makes
// viewDidAppear move the cursor.
std::shared_ptr<ComposeView> ComposeView::quoteRetweet(const ComposeStatus& status) {
  auto composer = make();
  composer->isRT_ = true;
  composer->textPassed_ = format("RT @%@: %@", status.screenname, status.tweetText);
  return composer;
}

std::shared_ptr<ComposeView> ComposeView::quoteRetweetSearch(const ComposeStatus& status) { return quoteRetweet(status); }

// Leaves textPassed_ empty, so the text view keeps the shell's backup text, and the title takes
// its name from the stored status. The reply line stays hidden because isReply_ is false.
std::shared_ptr<ComposeView> ComposeView::initWithDMStatus(const ComposeStatus& status) {
  auto composer = make();
  composer->isDM_ = true;
  composer->replyToStatus_ = status;
  return composer;
}

// Type 1 is a reply, type 2 a direct message, and any other type a plain tweet. noStatus_ is set
// as well, but viewDidLoad tests isDraft_ first, so the saved text goes in without an added "@".
std::shared_ptr<ComposeView> ComposeView::initWithDraft(const MyDraft& draft) {
  auto composer = make();
  composer->isDraft_ = true;
  composer->noStatus_ = true;
  composer->textPassed_ = draft.tweetText();
  switch (draft.tweetType()) {
    case 0:
      break;
    case 1:
      composer->isReply_ = true;
      composer->draftReplyID_ = draft.inReplyToID();
      if (draft.inReplyToID() != 0) composer->toUserDraft_ = draft.sentToUsername();
      break;
    case 2:
      composer->isDM_ = true;
      composer->toUserDraft_ = draft.sentToUsername();
      break;
    default:
      break;
  }
  if (ComposeAppServices* app = composeShell()) {
    // Both lists are replaced, not extended: a draft without attachments empties what the shell
    // held, so nothing from an earlier composer goes out with it.
    app->attachedImages() = draft.imageAttachments() ? *draft.imageAttachments() : ComposeAppServices::ImageList{};
    app->attachedMovies() = draft.videoAttachments() ? *draft.videoAttachments() : ComposeAppServices::URLList{};
  }
  return composer;
}

// Starts with the author and adds each linked name except the active user's, compared without
// regard to case. A status by ann reading "hi @bob @Me", answered by me, gives "@ann @bob ". The
// trailing space lets typing start at once.
std::string ComposeView::replyToAllText(const ComposeStatus& status, const std::string& activeUsername) {
  std::string text = format("@%@ ", status.screenname);
  // The names the status's rows and pages link, by the one rule: never a mail address's host, nor what
  // follows a name it does not hold.
  const std::string me = lowered("@" + activeUsername);
  for (const TweetSpan& span : TweetTextScanner::statusSpans(status.tweetText)) {
    if (span.kind != TweetSpan::Kind::Name) continue;
    if (lowered(span.text) != me) text += format("%@ ", span.text);
  }
  return text;
}

// Counts UTF-16 units, so a character outside the basic plane, such as most emoji, costs two. A
// text of 100 units without attachments leaves 40; the result goes below zero when the text is too
// long.
int ComposeView::charactersLeft(const std::string& text, std::size_t photos, std::size_t videos) {
  return 140 - static_cast<int>(platform::foundation::text::utf16Length(text)) -
         kAttachmentLength * static_cast<int>(photos) - kAttachmentLength * static_cast<int>(videos);
}

// --- Screen

void ComposeView::buildInterface() {
  // The screen is laid out at 540 x 620 and presented as a wider, taller page sheet: the background, the
  // toolbar and the send cover stretch across it, the title and the controls stay together in its middle.
  const ui::Rect designed{0, 0, kFormSheetWidth, kFormSheetHeight};
  // Later subviews lie above earlier ones. blackWindow_ is therefore added last: when shown, it
  // dims the whole screen, toolbar and title included.
  auto root = std::make_shared<ui::View>(designed);
  back_ = std::make_shared<ui::ImageView>();
  back_->setFrame(designed);
  back_->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
  root->addSubview(back_);
  // Beneath the toolbar, so that its items keep their taps.
  auto content = std::make_shared<ui::View>(designed);
  content->setAutoresizingMask(ui::View::FlexibleLeftMargin | ui::View::FlexibleRightMargin |
                               ui::View::FlexibleBottomMargin);
  root->addSubview(content);

  theToolBar_ = std::make_shared<ui::Toolbar>(ui::Rect{0, 0, kFormSheetWidth, 44});
  theToolBar_->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleBottomMargin);
  closeButton_ = ui::BarButtonItem::withTitle("Close");
  setCancelItem(closeButton_);
  sendButton_ = ui::BarButtonItem::withTitle("Send", ui::BarButtonItem::Style::Done);
  theToolBar_->setItems({closeButton_, ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::FlexibleSpace),
                         sendButton_});
  root->addSubview(theToolBar_);

  titleLabel_ = std::make_shared<ui::Label>(ui::Rect{120, 8, 300, 28});
  titleLabel_->setText("New Tweet");
  titleLabel_->setTextAlignment(ui::TextAlignment::Center);
  titleLabel_->setAutoresizingMask(ui::View::FlexibleLeftMargin | ui::View::FlexibleRightMargin |
                                   ui::View::FlexibleBottomMargin);
  root->addSubview(titleLabel_);

  asyncImage_ = std::make_shared<AsyncImageView>(ui::Rect{20, 60, 72, 72});
  auto avatar = std::make_shared<ui::ImageView>();
  avatar->setFrame({0, 0, 72, 72});
  // showAvatar finds this inner image view again by the tag.
  avatar->setTag(AsyncImageView::kImageViewTag);
  asyncImage_->addSubview(avatar);
  content->addSubview(asyncImage_);

  ReplyBubble_ = std::make_shared<ui::ImageView>();
  ReplyBubble_->setFrame({110, 54, 410, 50});
  content->addSubview(ReplyBubble_);
  inReplyToText_ = std::make_shared<MyUILabel>(ui::Rect{120, 58, 390, 42});
  // The status replied to reads as its row sets it.
  inReplyToText_->setIsolateFinder(&TweetTextLayout::isolatedStretches);
  content->addSubview(inReplyToText_);

  inputBubble_ = std::make_shared<ui::ImageView>();
  inputBubble_->setFrame({110, 110, 410, 260});
  content->addSubview(inputBubble_);
  // A text view kept through an unload goes back in with what was typed and what replies wrote since.
  if (!TweetText_) TweetText_ = std::make_shared<ui::TextView>();
  TweetText_->setFrame({120, 120, 390, 240});
  TweetText_->setFont(ui::Font("Helvetica", 18));
  // What is typed reads as the row will show it once posted.
  TweetText_->setIsolateFinder(&TweetTextLayout::isolatedStretches);
  content->addSubview(TweetText_);

  charsLeft_ = std::make_shared<ui::Label>(ui::Rect{440, 380, 80, 24});
  charsLeft_->setTextAlignment(ui::TextAlignment::Right);
  content->addSubview(charsLeft_);

  double x = 20;
  // Places the buttons from the left, 44 wide with a gap of 8. The seven start at 20, 72 and so on
  // up to 332, so the last ends at 376, clear of the counter at 440. The order of the calls below
  // is the order on screen.
  auto button = [&](std::shared_ptr<ui::Button>& field) {
    field = std::make_shared<ui::Button>(ui::Rect{x, 380, 44, 44});
    content->addSubview(field);
    x += 52;
  };
  std::shared_ptr<ui::Button> photo, song, contact, hashes, shrink, del;
  button(photo);
  button(locationButton_);
  button(song);
  button(contact);
  button(hashes);
  button(shrink);
  button(del);
  photoButton_ = photo;
  songButton_ = song;
  contactButton_ = contact;
  hashesButton_ = hashes;
  shrinkButton_ = shrink;
  delButton_ = del;

  attachmentsButton_ = std::make_shared<ui::Button>(ui::Rect{20, 440, 44, 44});
  attachmentsButton_->setAccessibilityLabel("Attachments");
  content->addSubview(attachmentsButton_);
  numberOfAttachments_ = std::make_shared<ui::Label>(ui::Rect{70, 450, 60, 24});
  numberOfAttachments_->setFont(ui::Font("Helvetica-Bold", 18));
  content->addSubview(numberOfAttachments_);
  // The labels sit on the screen's own background.
  for (const auto& label : {titleLabel_, charsLeft_, numberOfAttachments_, std::static_pointer_cast<ui::Label>(inReplyToText_)})
    label->setBackgroundColor(Color::clear());

  blackWindow_ = std::make_shared<ui::View>(designed);
  blackWindow_->setBackgroundColor(Color::fromWhite(0, 0.5));
  blackWindow_->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
  blackWindow_->setHidden(true);
  root->addSubview(blackWindow_);
  setView(root);
}

void ComposeView::viewDidLoad() {
  ViewController::viewDidLoad();
  // Loaded again after a memory warning took the view: the text view, the place, the send or look-up
  // in flight and the attachments are the composer's still, and show as they are, not as at opening.
  const bool reloading = viewLoadedBefore_;
  viewLoadedBefore_ = true;
  if (!reloading || !locationManager_) {
    locationManager_ = std::make_shared<ui::LocationManager>();
    locationManager_->setDelegate(std::static_pointer_cast<ui::LocationManagerDelegate>(self()));
    locationManager_->setDesiredAccuracy(ui::LocationManager::kAccuracyBest);
  }
  wireButtons();
  // The actions hold the composer weakly. A strong capture would let the composer keep itself
  // alive through its own buttons, and its destructor would not run.
  std::weak_ptr<ComposeView> weak = self();
  sendButton_->setAction(weak, [weak](ui::BarButtonItem&) {
    if (auto composer = weak.lock()) composer->sendTweet();
  });
  closeButton_->setAction(weak, [weak](ui::BarButtonItem&) {
    if (auto composer = weak.lock()) composer->dismissModal();
  });

  ComposeAppServices* app = composeShell();
  // Without a shell the theme counts as 0, the dark look. In the table below the first image name
  // is for the dark look and the second for the others.
  const int theme = app ? app->theTheme() : 0;
  const std::vector<std::pair<std::shared_ptr<ui::Button>, std::pair<const char*, const char*>>> images = {
      {photoButton_, {"photosCompose.png", "photosCompose2.png"}},
      {locationButton_, {"geoTagCompose.png", "geoTagCompose3.png"}},
      {songButton_, {"musicCompose.png", "musicCompose2.png"}},
      {contactButton_, {"contactsCompose.png", "contactsCompose2.png"}},
      {hashesButton_, {"hashesCompose.png", "hashesCompose2.png"}},
      {shrinkButton_, {"shrinkCompose.png", "shrinkCompose2.png"}},
      {delButton_, {"deleteicon.png", "deleteicon2.png"}},
  };
  const bool dark = theme == 0;
  for (const auto& [button, names] : images) button->setImage(BundleImages::named(dark ? names.first : names.second), 0);
  attachmentsButton_->setImage(BundleImages::named("hasAttachment.png"), 0);
  numberOfAttachments_->setTextColor(dark ? Color(0.9, 0.9, 0.9) : Color(0.4, 0.4, 0.4));
  numberOfAttachments_->setShadowColor(dark ? Color::black() : Color::fromWhite(1, 0.5));
  showAvatar();
  if (dark) {
    back_->setImage(BundleImages::named("composeBack.png"));
    view()->setBackgroundColor(Color::fromPatternImage(BundleImages::named("backLinenDark.png")));
    theToolBar_->setTintColor(app ? app->navBarTintColor() : Color::black());
    for (const auto& label : {titleLabel_, charsLeft_}) {
      label->setTextColor(Color(0.9, 0.9, 0.9));
      label->setShadowColor(Color::black());
    }
    inputBubble_->setImage(BundleImages::named("composeBubble.png"));
    inReplyToText_->setTextColor(Color(0.6, 0.6, 0.6));
    inReplyToText_->setShadowColor(Color::black());
  } else {
    back_->setImage(platform::graphics::Image());
    view()->setBackgroundColor(Color::fromPatternImage(BundleImages::named("background.png")));
    for (const auto& label : {titleLabel_, charsLeft_, std::static_pointer_cast<ui::Label>(inReplyToText_)}) {
      label->setTextColor(Color(0.4, 0.4, 0.4));
      label->setShadowColor(Color::fromWhite(1, 0.5));
    }
    inputBubble_->setImage(BundleImages::named("composeBubble2.png"));
  }

  if (app) {
    app->setComposeActive(true);
    // The backup goes in first, and a draft or passed text further down overwrites it. On a reload
    // the kept text view already holds newer text, which the backup must not replace.
    if (!reloading) TweetText_->setText(app->tweetTextBackUp());
  }
  // Loaded as it comes on screen, or back as what covered it leaves: the composer is in front.
  wantsKeyboard_ = true;
  TweetText_->becomeFirstResponder();
  if (!reloading) {
    parseCount_ = 0;
    putUrls_.clear();
  }
  // countCharacters multiplies this by the number of photos, so it has to be set before the call.
  attachmentLength_ = kAttachmentLength;
  countCharacters();
  showAttachmentCount(static_cast<int>(photoCount() + videoCount()));

  if (reloading) {
    // The kept text view keeps its delegate; the new controls show what the composer holds.
    sendButton_->setEnabled(sendEnabled_);
    closeButton_->setEnabled(closeEnabled_);
    blackWindow_->setHidden(!blackWindowShown_);
    locationButton_->setEnabled(!isDM_);
    showPlace();
    if (app && notice_) app->showNotification(*notice_, *view());
    // Everything below belongs to the first opening. Run on a reload, it would put textPassed_
    // over what the user has typed and clear the place already found.
    return;
  }

  // With snippets on, the expander is the text view's delegate and the composer stands behind it
  // as the next one, so it can still hear of changes and keep the count. Otherwise the composer is
  // the delegate itself.
  if (app && app->snippetExpansion() == 1) {
    snippetExpander_ = std::make_shared<SXDelegateController>();
    TweetText_->setDelegate(snippetExpander_);
    snippetExpander_->setNextDelegate(std::static_pointer_cast<SXNextDelegate>(self()));
  } else {
    TweetText_->setDelegate(std::static_pointer_cast<SXNextDelegate>(self()));
  }

  if (isDraft_) {
    // A draft's text goes in even when empty, so that a leftover backup does not show up in it.
    TweetText_->setText(textPassed_);
    countCharacters();
    setSendEnabled(true);
    showAttachmentCount(static_cast<int>(photoCount() + videoCount()));
  } else if (!textPassed_.empty() && !isDM_) {
    // noStatus_ means textPassed_ is a bare name that still needs its "@". Direct messages are
    // kept out by the condition above, as their textPassed_ is the addressee.
    TweetText_->setText(noStatus_ ? "@" + textPassed_ : textPassed_);
    countCharacters();
    setSendEnabled(true);
  }

  twitLongerContent_.clear();
  isGeoTagged_ = false;
  locationButton_->setEnabled(!isDM_);
  lat_.clear();
  longt_.clear();
}

void ComposeView::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  if (ComposeAppServices* app = composeShell()) app->composerAppeared(self());
  // A draft keeps its addressee in toUserDraft_, since textPassed_ holds its text and no status
  // was stored. It is therefore handled before the flags it shares with the other modes.
  if (isDraft_) {
    if (isReply_) titleLabel_->setText(format("Reply to: @%@", toUserDraft_));
    else if (isDM_) titleLabel_->setText(format("Direct Message: @%@", toUserDraft_));
    else titleLabel_->setText("New Tweet");
  } else if (isDM_ || isReply_) {
    // The name is textPassed_ when the composer was opened with a name alone, and otherwise the
    // author of the stored status.
    std::string name = noStatus_ ? textPassed_ : (replyToStatus_ ? replyToStatus_->screenname : std::string());
    titleLabel_->setText(format(isDM_ ? "Direct Message: @%@" : "Reply to: @%@", name));
  }
  // A reply opened by name, or from a draft, has no status to show, so the label and its bubble
  // are hidden together.
  const bool replyLine = isReply_ && replyToStatus_.has_value();
  if (replyLine) inReplyToText_->setText(format("In reply to @%@: %@", replyToStatus_->screenname, replyToStatus_->tweetText));
  inReplyToText_->setHidden(!replyLine);
  ReplyBubble_->setHidden(!replyLine);
}

void ComposeView::viewDidAppear(bool animated) {
  ViewController::viewDidAppear(animated);
  // Puts the cursor before the "RT", where the user's own words go. Other modes leave the
  // selection alone.
  if (isRT_) TweetText_->setSelectedRange({0, 0});
}

void ComposeView::didReceiveMemoryWarning() {
  // Held before the base call, which may unload the view: hideNotification below needs the very
  // view the notice was shown on, and asking for view() afterwards could load a new one.
  std::shared_ptr<ui::View> shown = isViewLoaded() ? view() : nullptr;
  if (shown && composeShell()) composeShell()->setTweetTextBackUp(TweetText_->text());
  ViewController::didReceiveMemoryWarning();
  // A notice on the view that went comes down, or it would hold the one notice panel while the composer
  // is away; the view loaded again shows it anew.
  if (shown && !isViewLoaded() && notice_ && composeShell()) composeShell()->hideNotification(*shown);
  ComposeAppServices::purgeUnheldImages();
}

// Lets go of all that buildInterface made except the text view. Until the next load these pointers
// are null, so code that can run in between has to test them or isViewLoaded(), as setSendEnabled
// and showAttachmentCount do.
void ComposeView::viewDidUnload() {
  // The text view stays, out of the tree that went, and goes into the next one.
  TweetText_->removeFromSuperview();
  back_.reset();
  inputBubble_.reset();
  ReplyBubble_.reset();
  inReplyToText_.reset();
  titleLabel_.reset();
  charsLeft_.reset();
  numberOfAttachments_.reset();
  blackWindow_.reset();
  attachmentsButton_.reset();
  locationButton_.reset();
  photoButton_.reset();
  songButton_.reset();
  contactButton_.reset();
  hashesButton_.reset();
  shrinkButton_.reset();
  delButton_.reset();
  theToolBar_.reset();
  sendButton_.reset();
  closeButton_.reset();
  asyncImage_.reset();
  ViewController::viewDidUnload();
}

// Looks for the picture in the account record first, then in the shared cache under its address,
// and only then has asyncImage_ load it. With no account or no address the avatar stays empty.
void ComposeView::showAvatar() {
  ComposeAppServices* app = composeShell();
  auto account = app ? app->activeAccount() : nullptr;
  if (!account || !asyncImage_) return;
  platform::graphics::Image picture = account->pImage();
  const std::string& url = account->profileImageURL().text();
  if (picture.isNull()) {
    auto cached = app->imageStore().find(url);
    if (cached != app->imageStore().end() && cached->second) picture = *cached->second;
  }
  if (picture.isNull()) {
    if (!url.empty()) asyncImage_->loadImageFromURL(url);
    return;
  }
  if (auto avatar = asyncImage_->viewWithTagAs<ui::ImageView>(AsyncImageView::kImageViewTag))
    avatar->setImage(AsyncImageView::convertImage(AsyncImageView::resizeImage(picture)));
}

bool ComposeView::shouldAutorotateToInterfaceOrientation(int orientation) {
  if (composeShell() && composeShell()->rotateMode() == 1) return orientation == 1;
  return true;
}

void ComposeView::willAnimateRotationToInterfaceOrientation(int orientation, double) {
  // An open question or popover is closed as the screen turns. The sheet gets -1, as in the
  // destructor, instead of the index of a chosen button.
  if (actionSheet_ && actionSheet_->isVisible()) actionSheet_->dismissWithClickedButtonIndex(-1, true);
  if (popoverController_ && popoverController_->isPopoverVisible()) popoverController_->dismissPopoverAnimated(true);
  if (composeShell()) composeShell()->setcurrentOrientation(orientation <= 2 ? 0 : 1);
}

// Runs at every load, because buildInterface makes new buttons each time.
void ComposeView::wireButtons() {
  std::weak_ptr<ComposeView> weak = self();
  const std::vector<std::pair<std::shared_ptr<ui::Button>, void (ComposeView::*)()>> actions = {
      {locationButton_, &ComposeView::geoTagTweet}, {songButton_, &ComposeView::getSong},
      {photoButton_, &ComposeView::showImageOptions}, {shrinkButton_, &ComposeView::processLinks},
      {delButton_, &ComposeView::clearText}, {hashesButton_, &ComposeView::attachHashTag},
      {attachmentsButton_, &ComposeView::showAttachments}, {contactButton_, &ComposeView::attachContact},
  };
  for (const auto& [button, action] : actions) {
    // The init-capture copies action because C++17 does not let a lambda capture a structured
    // binding by its plain name.
    button->addTarget(weak, [weak, action = action](ui::Control&) {
      if (auto composer = weak.lock()) ((*composer).*action)();
    }, ui::Control::TouchUpInside);
  }
}

// Claims the change message alone; a new SXNextDelegate method handled here has to be added to
// this test as well.
bool ComposeView::respondsTo(SXDelegateMessage message) const {
  return message == SXDelegateMessage::TextViewDidChange;
}

void ComposeView::textViewDidChange(ui::TextView&) { countCharacters(); }

// Both are refreshed because an attachment changes the number on show and also uses up characters
// of the tweet.
void ComposeView::updateAttachments() {
  showAttachmentCount(static_cast<int>(photoCount() + videoCount()));
  countCharacters();
}

// The popover is shared with other content, so the cast picks out the attachment list and anything
// else is left alone.
void ComposeView::reloadOpenAttachmentList() {
  if (!popoverController_ || !popoverController_->isPopoverVisible()) return;
  if (auto list = std::dynamic_pointer_cast<AttachmentsViewController>(popoverController_->contentViewController()))
    list->reloadTable();
}

void ComposeView::showAttachmentNumber(int count) {
  if (numberOfAttachments_) numberOfAttachments_->setText(std::to_string(count));
}

// The flag is stored even while there is no button, and viewDidLoad applies it to the new one.
// Calling setEnabled on the button directly would lose the state at the next unload.
void ComposeView::setSendEnabled(bool enabled) {
  sendEnabled_ = enabled;
  if (sendButton_) sendButton_->setEnabled(enabled);
}

void ComposeView::setCloseEnabled(bool enabled) {
  closeEnabled_ = enabled;
  if (closeButton_) closeButton_->setEnabled(enabled);
}

void ComposeView::setBlackWindowShown(bool shown) {
  blackWindowShown_ = shown;
  if (blackWindow_) blackWindow_->setHidden(!shown);
}

void ComposeView::showNotice(const std::string& text) {
  // The panel takes one notice at a time: ours still up goes first, and its timer with it, so its end
  // neither takes the new one down nor undoes what the new one stands for.
  stopNoticeTimer();
  if (notice_) hideNotice();
  // Set only after hideNotice, which clears it. It is stored without a view too, so that the next
  // load can show it.
  notice_ = text;
  if (isViewLoaded() && composeShell()) composeShell()->showNotification(text, *view());
}

void ComposeView::hideNotice() {
  // Cleared even while the view is gone; otherwise the next load would bring back a notice that
  // has ended.
  notice_.reset();
  if (isViewLoaded() && composeShell()) composeShell()->hideNotification(*view());
}

void ComposeView::stopNoticeTimer() {
  if (noticeTimer_) noticeTimer_->invalidate();
  noticeTimer_.reset();
}

// The kept text view is in no window while the view is gone, and a composer under another one is out of the
// keys' reach: neither takes the keyboard from the screen on top.
void ComposeView::focusText() {
  // The wish is recorded even when the composer is covered or unloaded, so that frontAgain or the
  // next load can honour it.
  wantsKeyboard_ = true;
  if (inFront()) TweetText_->becomeFirstResponder();
}

void ComposeView::giveUpKeyboard() {
  // Without this, frontAgain would raise the keyboard again after it was deliberately put away.
  wantsKeyboard_ = false;
  TweetText_->resignFirstResponder();
}

bool ComposeView::inFront() const { return isViewLoaded() && !modalViewController(); }

// Gives the keyboard back once the screen above has gone, provided the last request was focusText
// and not giveUpKeyboard.
void ComposeView::frontAgain() {
  if (wantsKeyboard_ && inFront()) TweetText_->becomeFirstResponder();
}

void ComposeView::showAttachmentCount(int count) {
  // Done before the view test, since the list in the popover has its own rows to refresh. At zero
  // the button and the number are both hidden, and the old number stays unseen in the label.
  reloadOpenAttachmentList();
  if (!isViewLoaded()) return;
  attachmentsButton_->setHidden(count == 0);
  numberOfAttachments_->setHidden(count == 0);
  if (count > 0) numberOfAttachments_->setText(std::to_string(count));
}

// Uses the same sum as charactersLeft, but takes the cost of a photo from the attachmentLength_
// member while videos keep the constant. cLeft_ is updated even when the label is gone, so it
// stays right through an unload.
void ComposeView::countCharacters() {
  if (!TweetText_) return;
  cLeft_ = 140 - static_cast<int>(platform::foundation::text::utf16Length(TweetText_->text())) -
           attachmentLength_ * static_cast<int>(photoCount()) - kAttachmentLength * static_cast<int>(videoCount());
  if (charsLeft_) charsLeft_->setText(std::to_string(cLeft_));
}

std::size_t ComposeView::photoCount() const { return composeShell() ? composeShell()->attachedImages().size() : 0; }

std::size_t ComposeView::videoCount() const { return composeShell() ? composeShell()->attachedMovies().size() : 0; }

void ComposeView::setPlace(const std::string& latitude, const std::string& longitude) {
  lat_ = latitude;
  longt_ = longitude;
  // Half a place does not count: with either coordinate empty the tweet is not marked as
  // geotagged, and two empty strings remove the place.
  isGeoTagged_ = !latitude.empty() && !longitude.empty();
}

}  // namespace veltrin
