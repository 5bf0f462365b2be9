// The composer's send pipeline: checks, uploads one at a time, the long-text detour and the post.
#include <cctype>

#include "Classes/api/OutsideServiceHosts.h"
#include "Classes/photokit/ImgLyClient.h"
#include "Classes/photokit/TweetPhotoClient.h"
#include "Classes/services/MobyClient.h"
#include "Classes/services/Posterous.h"
#include "Classes/services/RealTwitVidClient.h"
#include "Classes/services/TwitGoo.h"
#include "Classes/services/TwitLongerClient.h"
#include "Classes/services/TwitPicClient.h"
#include "Classes/services/TwitVidClient.h"
#include "Classes/services/YFrogClient.h"
#include "ComposeAppServices.h"
#include "ComposeReplyParser.h"
#include "ComposeView.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"

namespace veltrin {

namespace ui = platform::ui;

namespace {

// The values are compared with the shell's videoService() setting and also passed to videoDone as
// the host, so they must stay in step with that setting.
enum VideoHost { kYFrog = 0, kPosterous = 1, kTwitVid = 2, kMobypicture = 3 };

// Blank text gives an empty string. For " 123\n" begin is 1 and end is 3, so substr(1, 3) returns
// "123".
std::string trimmed(const std::string& text) {
  std::size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return {};
  std::size_t end = text.find_last_not_of(" \t\r\n");
  return text.substr(begin, end - begin + 1);
}

// Works for every client type with a cancel method; a null pointer just stays null.
template <typename Client>
void cancelAndClear(std::shared_ptr<Client>& client) {
  if (client) client->cancel();
  client.reset();
}

}  // namespace

// A client pointer is set only while its request is out, so the pointers themselves are the state.
// The long-text request counts as an upload here; the post itself, twitterClient_, does not.
bool ComposeView::uploading() const {
  return yfrogClient_ || tpClient_ || postrClient_ || postVidClient_ || mobyPicClient_ || tGoo_ || rtwvclient_ ||
         twvclient_ || tvLinkClient_ || imglyClient_ || tweetpClient_ || twitLongerClient_;
}

// --- Notices

void ComposeView::startNotice(const std::string& text, double seconds, void (ComposeView::*then)()) {
  showNotice(text);
  // The timer holds the composer weakly, so a pending notice does not keep a closed composer
  // alive.
  std::weak_ptr<ComposeView> weak = self();
  noticeTimer_ = platform::foundation::Timer::schedule(seconds, false, [weak, then](platform::foundation::Timer&) {
    if (auto composer = weak.lock()) ((*composer).*then)();
  });
}

void ComposeView::dismissError() {
  hideNotice();
  setSendEnabled(true);
  setBlackWindowShown(false);
  focusText();
}

void ComposeView::showAlert(const std::string& text) { startNotice(text, kAlertSeconds, &ComposeView::dismissAlert); }

// Unlike dismissError, this leaves the send button and the black window alone; postDidSucceed has
// restored both before it shows its alert.
void ComposeView::dismissAlert() {
  hideNotice();
  focusText();
}

// Back to Editing after a failure: the notice for a second, send and close usable again.
void ComposeView::backToEditing(const std::string& notice) {
  // A close is waiting for this send, so the failure leads to the closing question instead.
  // askAfterFailedSend shows the notice and restores the buttons itself, hence the return.
  if (closeWaitsOnSend_) {
    askAfterFailedSend(notice);
    return;
  }
  hideNotice();
  forTwitLonger_ = false;
  setCloseEnabled(true);
  setSendEnabled(true);
  setBlackWindowShown(false);
  startNotice(notice, kErrorSeconds, &ComposeView::dismissError);
}

// --- Send

void ComposeView::sendTweet() {
  // A tap on send while a sheet is up only takes the sheet down; nothing is sent until the next
  // tap.
  if (actionSheet_ && actionSheet_->isVisible()) {
    actionSheet_->dismissWithClickedButtonIndex(-1, true);
    return;
  }
  // One post at a time: the pointer stays set until postDidSucceed or cancelClients clears it.
  if (twitterClient_) return;
  // Empty text is allowed with an attachment, since the upload's link becomes the text.
  if (TweetText_->text().empty() && photoCount() == 0 && videoCount() == 0) {
    giveUpKeyboard();
    startNotice("Empty Tweet", kErrorSeconds, &ComposeView::dismissError);
    return;
  }
  // Brings cLeft_ up to date before the test. A text that uses up the limit exactly leaves 0 and
  // is sent directly; at -1 the long-text question comes up.
  countCharacters();
  if (cLeft_ < 0) {
    // A direct message too: the long text goes with the direct-message flag, its short form then to the
    // same recipient.
    forTwitLonger_ = true;
    forImage_ = forSong_ = forDraft_ = false;
    actionSheet_ = std::make_shared<ui::ActionSheet>("Message longer than 140 characters!",
                                                     std::static_pointer_cast<ui::ActionSheetDelegate>(self()), "", "",
                                                     std::vector<std::string>{"Post to TwitLonger"});
    // actionSheet_ already holds this sheet, so showSheet finds nothing else to dismiss. Any
    // visible sheet was dealt with at the top of the method.
    showSheet(actionSheet_);
    actionSheet_->showFromBarButtonItem(sendButton_, true);
    return;
  }
  usingTwitLonger_ = false;
  showNotice("Processing");
  setSendEnabled(false);
  setBlackWindowShown(true);
  giveUpKeyboard();
  processTweet();
}

// Starts the first outstanding step only; the clients' callbacks drive the rest through photoDone
// and videoDone. Two photos and a video run as photo, photo, video, post. Finished attachments
// leave the shell's lists, so a send repeated after a failure begins with the one that failed.
void ComposeView::processTweet() {
  // Taken before this run's uploads add their links to the text view.
  plainTweetText_ = TweetText_->text();
  if (photoCount() > 0) {
    uploadPhoto(composeShell()->attachedImages().front(), 0);
    return;
  }
  if (parseCount_ < static_cast<int>(videoCount())) {
    startVideo();
    return;
  }
  sendTweetAfterUpload();
}

// Starts one upload at the host chosen in the settings, or at YFrog when there is no shell. If
// that host's client is still out, nothing new starts: its callback will carry the chain on, and a
// second client would replace the one being waited for.
void ComposeView::uploadPhoto(const platform::graphics::Image& photo, int index) {
  std::weak_ptr<MediaClientDelegate> target = std::static_pointer_cast<MediaClientDelegate>(self());
  const std::string& text = TweetText_->text();
  switch (composeShell() ? composeShell()->imageService() : 0) {
    case 0:
      if (yfrogClient_) return;
      yfrogClient_ = YFrogClient::create(target, index);
      yfrogClient_->upload(photo, text);
      break;
    case 1:
      if (tpClient_) return;
      tpClient_ = TwitPicClient::create(target, index);
      tpClient_->upload(photo, text);
      break;
    case 2:
      if (postrClient_) return;
      postrClient_ = Posterous::create(target, index);
      postrClient_->upload(photo, text);
      break;
    case 3:
      if (mobyPicClient_) return;
      mobyPicClient_ = MobyClient::create(target, index);
      mobyPicClient_->upload(photo, text);
      break;
    case 4:
      if (tGoo_) return;
      tGoo_ = TwitGoo::create(target, index);
      tGoo_->upload(photo, text);
      break;
    default:
      break;
  }
}

void ComposeView::startVideo() {
  if (videoCount() == 0) return;
  std::weak_ptr<MediaClientDelegate> target = std::static_pointer_cast<MediaClientDelegate>(self());
  // Movies are handed to the clients as file paths, unlike photos, which go as images.
  const std::string path = ComposeAppServices::filePath(composeShell()->attachedMovies().front());
  const std::string& text = TweetText_->text();
  switch (composeShell()->videoService()) {
    case kYFrog:
      if (yfrogClient_) return;
      yfrogClient_ = YFrogClient::create(target, 0);
      yfrogClient_->uploadVideo(path, text);
      break;
    case kPosterous:
      if (postVidClient_) return;
      postVidClient_ = Posterous::create(target, 0);
      postVidClient_->uploadVideo(path, text);
      break;
    case kTwitVid:
      if (rtwvclient_) return;
      rtwvclient_ = RealTwitVidClient::create(target, 0);
      rtwvclient_->uploadVideo(path, text);
      break;
    case kMobypicture:
      if (mobyPicClient_) return;
      mobyPicClient_ = MobyClient::create(target, 0);
      mobyPicClient_->uploadVideo(path, text);
      break;
    default:
      break;
  }
}

// The links are kept in the text view itself, which is where the next upload and the final post
// read their text.
void ComposeView::appendLink(const std::string& link) { TweetText_->setText(TweetText_->text() + " " + link); }

// Relies on the finished photo being the front one, which holds because uploadPhoto is always
// given the front of the list. The caller must have cleared its client first, or uploadPhoto would
// take the same host for busy and return.
void ComposeView::photoDone(const std::string& link) {
  appendLink(link);
  // A reference to the shell's own list, so the erase below also changes what photoCount() and the
  // next send see.
  auto& photos = composeShell()->attachedImages();
  if (!photos.empty()) photos.erase(photos.begin());
  showAttachmentNumber(static_cast<int>(photoCount() + videoCount()));
  reloadOpenAttachmentList();
  if (!photos.empty()) uploadPhoto(photos.front(), 0);
  else if (parseCount_ < static_cast<int>(videoCount())) startVideo();
  else sendTweetAfterUpload();
}

// Like photoDone, but host names the service that took the video. The new client is stored without
// a busy check, so the callbacks clear the old pointer before they call this.
void ComposeView::videoDone(const std::string& link, int host) {
  appendLink(link);
  auto& movies = composeShell()->attachedMovies();
  if (!movies.empty()) movies.erase(movies.begin());
  showAttachmentNumber(static_cast<int>(photoCount() + videoCount()));
  reloadOpenAttachmentList();
  if (movies.empty()) {
    sendTweetAfterUpload();
    return;
  }
  // The next video goes to the host that took this one, whatever the setting says now.
  std::weak_ptr<MediaClientDelegate> target = std::static_pointer_cast<MediaClientDelegate>(self());
  const std::string path = ComposeAppServices::filePath(movies.front());
  const std::string& text = TweetText_->text();
  switch (host) {
    case kYFrog:
      yfrogClient_ = YFrogClient::create(target, 0);
      yfrogClient_->uploadVideo(path, text);
      break;
    case kPosterous:
      postVidClient_ = Posterous::create(target, 0);
      postVidClient_->uploadVideo(path, text);
      break;
    case kTwitVid:
      rtwvclient_ = RealTwitVidClient::create(target, 0);
      rtwvclient_->uploadVideo(path, text);
      break;
    case kMobypicture:
      mobyPicClient_ = MobyClient::create(target, 0);
      mobyPicClient_->uploadVideo(path, text);
      break;
    default:
      break;
  }
}

void ComposeView::twitPicClientDidPost(TwitPicClient&, const std::string& link) {
  // Cleared before photoDone, which may start the next photo at this same host and would find it
  // busy. The other success callbacks keep the same order.
  tpClient_.reset();
  photoDone(link);
}

// For photos this host reports only an id, so the link is put together here: the host's address, a
// slash and the id. Its video callback gets a finished link and passes it on as it is.
void ComposeView::YFrogClientDidPost(YFrogClient&, const std::string& mediaId) {
  yfrogClient_.reset();
  photoDone(OutsideServiceHosts::address(OutsideServiceHosts::YFrog) + "/" + mediaId);
}

void ComposeView::PosterousDidPost(Posterous&, const std::string& link) {
  postrClient_.reset();
  photoDone(link);
}

void ComposeView::mobyClientDidPost(MobyClient&, const std::string& link) {
  mobyPicClient_.reset();
  photoDone(link);
}

void ComposeView::TwitGooClientDidPost(TwitGoo&, const std::string& mediaId) {
  tGoo_.reset();
  photoDone(OutsideServiceHosts::address(OutsideServiceHosts::Twitgoo) + "/" + mediaId);
}

void ComposeView::ImgLyClientDidPost(ImgLyClient&, const std::string& mediaId) {
  imglyClient_.reset();
  photoDone(mediaId);
}

void ComposeView::TweetPhotoClientDidPost(TweetPhotoClient&, const std::string& mediaId) {
  tweetpClient_.reset();
  photoDone(mediaId);
}

void ComposeView::YFrogVideoClientDidPost(YFrogClient&, const std::string& link) {
  yfrogClient_.reset();
  videoDone(link, kYFrog);
}

// Posterous has separate pointers for photos and videos, while YFrog and Mobypicture use one
// pointer for both. Each callback must clear the one its upload was stored in.
void ComposeView::PosterousVideoDidPost(Posterous&, const std::string& link) {
  postVidClient_.reset();
  videoDone(link, kPosterous);
}

void ComposeView::mobyClientVideoDidPost(MobyClient&, const std::string& link) {
  mobyPicClient_.reset();
  videoDone(link, kMobypicture);
}

void ComposeView::RealTwitVidClientDidPost(RealTwitVidClient&, const std::string& link) {
  rtwvclient_.reset();
  videoDone(link, kTwitVid);
}

// --- Failures: the title for a second; what was reached stays, so the next send goes on.

// A long text's upload that failed leaves the composer as its long-text request would: Close usable again
// (the long-text choice disabled it), and the next send asks about the length afresh.
void ComposeView::hostFailed(const std::string& title) { backToEditing(title); }

// The failed photo is not taken off the list, and links from earlier uploads stay in the text, so
// the next send tries this photo again without repeating the finished ones.
void ComposeView::twitPicClientDidFail(TwitPicClient&, const std::string& error, const std::string&) {
  tpClient_.reset();
  hostFailed(error);
}

void ComposeView::YFrogClientDidFail(YFrogClient&, const std::string& error, const std::string&) {
  yfrogClient_.reset();
  hostFailed(error);
}

void ComposeView::YFrogVideoClientDidFail(YFrogClient&, const std::string& error, const std::string&) {
  yfrogClient_.reset();
  hostFailed(error);
}

void ComposeView::PosterousDidFail(Posterous&, const std::string& error, const std::string&) {
  postrClient_.reset();
  hostFailed(error);
}

void ComposeView::PosterousVideoDidFail(Posterous&, const std::string& error, const std::string&) {
  postVidClient_.reset();
  hostFailed(error);
}

void ComposeView::mobyClientDidFail(MobyClient&, const std::string& error, const std::string&) {
  mobyPicClient_.reset();
  hostFailed(error);
}

void ComposeView::mobyClientVideoDidFail(MobyClient&, const std::string& error, const std::string&) {
  mobyPicClient_.reset();
  hostFailed(error);
}

void ComposeView::TwitGooClientDidFail(TwitGoo&, const std::string& error, const std::string&) {
  tGoo_.reset();
  hostFailed(error);
}

void ComposeView::RealTwitVidClientDidFail(RealTwitVidClient&, const std::string& error, const std::string&) {
  rtwvclient_.reset();
  hostFailed(error);
  focusText();
}

void ComposeView::TwitVidClientDidFail(TwitVidClient& client, const std::string& error, const std::string&) {
  // Two pointers can hold a client of this type, so the address tells which of them failed; the
  // other one stays.
  if (twvclient_.get() == &client) twvclient_.reset();
  if (tvLinkClient_.get() == &client) tvLinkClient_.reset();
  hostFailed(error);
  focusText();
}

void ComposeView::ImgLyClientDidFail(ImgLyClient&, const std::string& error, const std::string&) {
  imglyClient_.reset();
  hostFailed(error);
}

void ComposeView::TweetPhotoClientDidFail(TweetPhotoClient&, const std::string& error, const std::string&) {
  tweetpClient_.reset();
  hostFailed(error);
}

void ComposeView::TwitLongerClientDidFail(TwitLongerClient&, const std::string& error, const std::string&) {
  twitLongerClient_.reset();
  // The long-text choice disabled close as well; both come back and the next send starts afresh.
  backToEditing(error);
}

// --- The post

void ComposeView::sendTweetAfterUpload() {
  // Read only now, so that it includes the links the uploads appended.
  const std::string text = TweetText_->text();
  // A long text passes through here twice: first to TwitLonger, then, once applyLongTextReply has
  // put the short form in the text view and cleared the flag, as an ordinary post.
  if (forTwitLonger_) {
    twitLongerClient_ = TwitLongerClient::create(self(), &ComposeView::didPostToTwitLonger);
    // The arguments after the text are the status replied to, 0 for none, and the direct-message
    // flag. Drafts are tested before replyToStatus_ because their reply id is kept in
    // draftReplyID_.
    if (isDM_) twitLongerClient_->postToTwitLonger(text, 0, 1);
    else if (isDraft_ && isReply_ && draftReplyID_ != 0)
      twitLongerClient_->postToTwitLonger(text, static_cast<std::int64_t>(draftReplyID_), 0);
    else if (isDraft_) twitLongerClient_->postToTwitLonger(text, 0, 0);
    else if (replyToStatus_) twitLongerClient_->postToTwitLonger(text, static_cast<std::int64_t>(replyToStatus_->ID), 0);
    else twitLongerClient_->postToTwitLonger(text, 0, 0);
    return;
  }
  twitterClient_ = TwitterClient::create(self(), &ComposeView::postDidSucceed);
  // A place needs the flag and both coordinates; with either text empty the post goes out without
  // one.
  const bool placed = isGeoTagged_ && !lat_.empty() && !longt_.empty();
  if (isDraft_) {
    if (isDM_) twitterClient_->send(text, toUserDraft_);
    else if (isReply_ && draftReplyID_ != 0) twitterClient_->post(text, draftReplyID_);
    else twitterClient_->post(text, 0);
  } else if (isDM_ && noStatus_) {
    // With no status to answer, textPassed_ holds the recipient's name, as it does when saveDraft
    // stores one.
    twitterClient_->send(text, textPassed_);
  } else if (isDM_) {
    twitterClient_->send(text, replyToStatus_ ? replyToStatus_->screenname : std::string());
  } else if (replyToStatus_ && placed) {
    twitterClient_->postInReplyToLattLongg(text, replyToStatus_->ID, lat_, longt_);
  } else if (replyToStatus_) {
    twitterClient_->post(text, replyToStatus_->ID);
  } else if (placed) {
    twitterClient_->postInReplyToLattLongg(text, 0, lat_, longt_);
  } else {
    twitterClient_->post(text, 0);
  }
}

void ComposeView::didPostToTwitLonger(TwitLongerClient& client, const std::optional<std::string>& text) {
  // One long-text step at a time: a reply ends it, so another request still out is stopped.
  if (twitLongerClient_ && twitLongerClient_.get() != &client) twitLongerClient_->cancel();
  // Cleared before the reply is applied, so uploading() no longer counts this request when the
  // post starts or the failure is shown.
  twitLongerClient_.reset();
  applyLongTextReply(text);
}

// Reads the id and the short text out of the reply, then posts the short text. For
// <id>12</id><content>abc</content> it stores "12" as the id, collects "abc", and stops at the end
// of content. The composer's own text is replaced only after that end was seen, so a bad reply
// leaves the long text in place for another try.
void ComposeView::applyLongTextReply(const std::optional<std::string>& text) {
  ComposeReplyParser parser;
  std::string elementLookingFor;
  bool contentEnded = false;
  parser.didStartElement = [&](const std::string& name, const ComposeReplyParser::Attributes&) {
    elementLookingFor = name;
  };
  parser.foundCharacters = [&](const std::string& characters) {
    if (elementLookingFor == "id") {
      // The element name is not reset when an element ends, so white space between </id> and the
      // next tag also arrives here as "id". Trimming makes it empty, and the id already read is
      // kept.
      std::string id = trimmed(characters);
      if (!id.empty()) twitLongerID_ = id;
    } else if (elementLookingFor == "content") {
      // Appended rather than assigned, so content delivered in several pieces is joined.
      twitLongerContent_ += characters;
    }
  };
  parser.didEndElement = [&](const std::string&) {
    if (elementLookingFor != "content") return;
    contentEnded = true;
    parser.abort();
  };
  // Without this, content from an earlier reply would end up in front of the new one.
  twitLongerContent_.clear();
  if (text) parser.parse(*text);
  // Covers a missing reply, where the parser never runs, as well as one that breaks off before
  // content ends.
  if (!contentEnded) {
    // Not the reply the service promises: nothing to post, back to Editing.
    backToEditing("TwitLonger Error");
    return;
  }
  TweetText_->setText(twitLongerContent_);
  // Must be cleared before the call below, which would otherwise send the short form to TwitLonger
  // again.
  forTwitLonger_ = false;
  sendTweetAfterUpload();
}

// Handles failed posts as well as successful ones; hasError() tells them apart. After a failure
// the text and attachments stay for another try, and they are cleared only on the success path.
void ComposeView::postDidSucceed(TwitterClient& client, TwitterClient::Result) {
  setSendEnabled(true);
  setBlackWindowShown(false);
  // Lets sendTweet start another post, since it returns at once while this pointer is set.
  twitterClient_.reset();
  if (client.hasError()) {
    // The close was held back until the outcome was known. As the post failed, the person is now
    // asked what to do with the text.
    if (closeWaitsOnSend_) {
      askAfterFailedSend(client.errorDetail());
      return;
    }
    hideNotice();
    setCloseEnabled(true);
    showAlert(client.errorDetail());
    return;
  }
  if (ComposeAppServices* app = composeShell()) {
    app->setComposeActive(false);
    app->setTweetTextBackUp("");
    app->attachedImages().clear();
    app->attachedMovies().clear();
  }
  if (auto delegate = delegate_.lock()) delegate->refreshContent();
  hideNotice();
  dismissComposer();
  // Comes last because it may answer a waiting quit with yes; by then the shell's copies are
  // cleared and the composer is dismissed.
  leaveShell();
}

// --- Closing

void ComposeView::cancelClients() {
  // Afterwards every client pointer is null, so uploading() is false and a later send finds no
  // host busy.
  cancelAndClear(twitterClient_);
  cancelAndClear(yfrogClient_);
  cancelAndClear(tpClient_);
  cancelAndClear(postrClient_);
  cancelAndClear(postVidClient_);
  cancelAndClear(mobyPicClient_);
  cancelAndClear(tGoo_);
  cancelAndClear(rtwvclient_);
  cancelAndClear(twvclient_);
  cancelAndClear(tvLinkClient_);
  cancelAndClear(imglyClient_);
  cancelAndClear(tweetpClient_);
  cancelAndClear(twitLongerClient_);
  // The shorteners are held weakly, so those already gone are skipped.
  for (const auto& weak : shorteners_) {
    if (auto shortener = weak.lock()) shortener->cancel();
  }
  shorteners_.clear();
  // A notice still on its timer would otherwise call dismissError or a similar method later and
  // bring the focus back to the text.
  stopNoticeTimer();
  if (shorteningTimer_) shorteningTimer_->invalidate();
  shorteningTimer_.reset();
}

}  // namespace veltrin
