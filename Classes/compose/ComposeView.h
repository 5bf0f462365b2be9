#pragma once
// The screen on which a tweet, a reply, a quoted retweet or a direct message is written and sent. Each
// mode has its own initialiser; sending uploads the attached photos, then the videos, one at a time
// through the host chosen in the settings, appends each link, sends an over-long text through the
// long-text service and posts. A failure leaves what was reached in place, so the next send goes on.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/api/TwitterClient.h"
#include "Classes/photokit/PhotoUploadClientDelegate.h"
#include "Classes/services/MediaClientDelegate.h"
#include "Classes/snippets/SXNextDelegate.h"
#include "AllContacts.h"
#include "ComposeStatus.h"
#include "LinkShortenerDelegate.h"
#include "platform/foundation/Range.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImagePickerControllerDelegate.h"
#include "platform/ui/LocationManagerDelegate.h"
#include "platform/ui/MediaPickerControllerDelegate.h"
#include "platform/ui/PopoverDelegate.h"
#include "platform/ui/TextViewDelegate.h"
#include "platform/ui/ViewController.h"

namespace platform::ui {
class ActionSheet;
class BarButtonItem;
class Button;
class ImagePickerController;
class LocationManager;
class ImageView;
class Label;
class MediaPickerController;
class Popover;
class TextView;
class Toolbar;
}  // namespace platform::ui

namespace veltrin {

class AsyncImageView;
class MyDraft;
class MyUILabel;
class SXDelegateController;
class TwitLongerClient;
class ComposeReplyParser;

// The screen that opened the composer and refreshes after a successful post.
class ComposeViewDelegate {
 public:
  virtual ~ComposeViewDelegate() = default;
  virtual void refreshContent() {}
};

class ComposeView : public platform::ui::ViewController,
                    public MediaClientDelegate,
                    public PhotoUploadClientDelegate,
                    public SXNextDelegate,
                    public platform::ui::ActionSheetDelegate,
                    public platform::ui::ImagePickerControllerDelegate,
                    public platform::ui::MediaPickerControllerDelegate,
                    public LinkShortenerDelegate,
                    public AllContactsDelegate,
                    public platform::ui::LocationManagerDelegate,
                    public platform::ui::PopoverDelegate {
 public:
  static constexpr int kAttachmentLength = 27;
  static constexpr double kErrorSeconds = 1.0;
  static constexpr double kAlertSeconds = 2.0;

  // --- Modes. Each makes a composer ready to present; none loads the view.
  static std::shared_ptr<ComposeView> initWithDelegate(std::weak_ptr<ComposeViewDelegate> delegate);
  static std::shared_ptr<ComposeView> initWithText(const std::string& text);
  static std::shared_ptr<ComposeView> initWithDMandText(const std::string& screenName);
  static std::shared_ptr<ComposeView> initWithReplyandText(const std::string& screenName);
  static std::shared_ptr<ComposeView> initWithReplyStatusSingleUser(const ComposeStatus& status);
  static std::shared_ptr<ComposeView> initWithReplyStatusSingleUserSearch(const ComposeStatus& status);
  static std::shared_ptr<ComposeView> initWithReplyStatus(const ComposeStatus& status);
  static std::shared_ptr<ComposeView> quoteRetweet(const ComposeStatus& status);
  static std::shared_ptr<ComposeView> quoteRetweetSearch(const ComposeStatus& status);
  static std::shared_ptr<ComposeView> initWithDMStatus(const ComposeStatus& status);
  static std::shared_ptr<ComposeView> initWithDraft(const MyDraft& draft);

  ComposeView();
  ~ComposeView() override;

  // The reply-to-all text: the author, then every "@name" of the text but the active account's.
  static std::string replyToAllText(const ComposeStatus& status, const std::string& activeUsername);
  // 140 less the UTF-16 length less 27 per photo and per video.
  static int charactersLeft(const std::string& text, std::size_t photos, std::size_t videos);

  void setDelegate(std::weak_ptr<ComposeViewDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::weak_ptr<ComposeViewDelegate>& delegate() const { return delegate_; }
  // A delegate that nothing else owns (an opener's refresh action): the composer keeps it.
  void keepDelegate(std::shared_ptr<ComposeViewDelegate> delegate) {
    keptDelegate_ = std::move(delegate);
    delegate_ = keptDelegate_;
  }

  // --- Screen
  // The views of the interface file named after the class.
  void buildInterface();
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void didReceiveMemoryWarning() override;
  // Lets go of the controls, all but the text view; what they showed lives on in the composer's own
  // state and comes back when the view loads again.
  void viewDidUnload() override;
  bool shouldAutorotateToInterfaceOrientation(int orientation) override;
  void willAnimateRotationToInterfaceOrientation(int orientation, double duration) override;

  bool respondsTo(SXDelegateMessage message) const override;
  // Recounts the characters left and shows them.
  void textViewDidChange(platform::ui::TextView& textView) override;
  // Shows the attachments button and count when anything is attached, then recounts.
  void updateAttachments();
  // The hashes button: the hashtag picker in a popover; the picked tag goes in at the cursor.
  void attachHashTag();
  // The attachments button: the list of what is attached, where items can be removed.
  void showAttachments();

  // --- Sending
  void sendTweet();
  void processTweet();
  void uploadPhoto(const platform::graphics::Image& photo, int index);
  void sendTweetAfterUpload();
  void postDidSucceed(TwitterClient& client, TwitterClient::Result result);
  void didPostToTwitLonger(TwitLongerClient& client, const std::optional<std::string>& text);
  void actionSheetClickedButtonAtIndex(platform::ui::ActionSheet& sheet, int buttonIndex) override;
  // A picker over the text closed by Esc or a tap outside: typing goes to the text again, though the
  // picker's search field took the keyboard.
  void popoverControllerDidDismissPopover(platform::ui::Popover& popover) override;
  // The link-first video flow (nothing in the program starts it): each video's link and upload target
  // first, the links appended and the post sent, the uploads left to the shell.
  void getVideoLinks();
  void didGetLink(TwitVidClient& client, const std::optional<std::string>& text);
  void getTVVideoLinks();
  void didGetTVLink(TwitVidClient& client, const std::optional<std::string>& text);
  const std::vector<std::string>& putUrls() const { return putUrls_; }
  void dismissError();
  void showAlert(const std::string& text);
  void dismissAlert();
  // The close button: while the post itself is out it waits for it (closing once it is stored, asking
  // once it failed); otherwise every client is cancelled first, so nothing reports into a closed
  // composer, an empty composer closes at once and any other asks whether to save a draft.
  void dismissModal();
  // Closes, discarding the text and the attachments.
  void dismissSyncView();
  // The window is asked to close: with something written, the person is asked what Close asks, and
  // `answered` hears whether the program may end, once the draft is saved or the text dropped (false for
  // Cancel or a draft the store did not keep). A send under way is waited for: once it lands the composer
  // closes and `answered` hears true; if it fails, its failure shows for its time while Close's question
  // asks. A draft on its way to the store is waited for likewise; Close's question already up answers the
  // close too. False, with nothing asked, when there is nothing to lose. A composer that goes before it
  // answers tells `answered` false. `answered` is never called before this returns.
  bool askBeforeQuitting(std::function<void(bool quit)> answered);
  // A post, an upload or the long-text request is on its way.
  bool sendUnderWay() const { return sending() || uploading(); }

  // --- Place
  static constexpr double kWorstAccuracy = 150;
  static constexpr double kLocatingSeconds = 10.0;
  // The location button: removes a taken place, or looks for one.
  void geoTagTweet();
  void getLocation();
  void stopUpdatingLocation(const std::string& reason);
  void locationManagerDidUpdateToLocation(platform::ui::LocationManager& manager,
                                          const platform::ui::Location& newLocation,
                                          const std::optional<platform::ui::Location>& oldLocation) override;
  void locationManagerDidFailWithError(platform::ui::LocationManager& manager,
                                       const platform::foundation::Error& error) override;
  bool isGeoTagged() const { return isGeoTagged_; }
  const std::string& lat() const { return lat_; }
  const std::string& longt() const { return longt_; }
  const std::shared_ptr<platform::ui::LocationManager>& locationManager() const { return locationManager_; }

  // --- Link shortening
  static constexpr double kShorteningSeconds = 1.5;
  // The links of a text, in order, repeats included.
  static std::vector<std::string> linksIn(const std::string& text);
  // The shrink button: every link goes to the chosen shortener at once.
  void processLinks();
  void editWithURL(const std::string& link);
  void encodeTinyURLDidSucceed(const std::string& shortLink, const std::string& longLink) override;
  void tinyURLDidFail(TinyURL& client, const std::string& error) override;
  void encodeBitLyDidSucceed(const std::string& shortLink, const std::string& longLink) override;
  void BitLyDidFail(BitLy& client, const std::string& error) override;
  std::size_t shorteningRequests() const;

  // --- Accessories
  void clearText();
  // The friends button: the friends picker in a popover that stays open after each pick.
  void attachContact();
  // Friends picker: the text and a blank go in at the remembered cursor.
  void updateTextWithString(const std::optional<std::string>& text) override;
  // Hashtag picker: as above, then its popover closes.
  void updateTextWithString2(const std::optional<std::string>& text);
  void getSong();
  void showImageOptions();
  void showImagePicker(bool camera);
  // Upright, neither side above 800 pixels.
  static platform::graphics::Image resizeImage(const platform::graphics::Image& image);
  // The "#nowplaying" line for a song, with or without a leading blank.
  static std::string songLine(const std::string& title, const std::string& artist, bool leadingBlank);
  void mediaPickerDidPickMediaItems(platform::ui::MediaPickerController&,
                                    const std::vector<platform::ui::MediaItem>& items) override;
  void mediaPickerDidCancel(platform::ui::MediaPickerController&) override;
  void imagePickerControllerDidFinishPickingMediaWithInfo(platform::ui::ImagePickerController& picker,
                                                          const platform::ui::PickedMedia& media) override;
  const std::shared_ptr<platform::ui::Popover>& popoverController() const { return popoverController_; }
  const std::shared_ptr<platform::ui::AlertView>& songAlert() const { return songAlert_; }
  const std::shared_ptr<platform::ui::ImagePickerController>& imagepicker() const { return imagepicker_; }
  // Remembers the selection where picked text goes.
  void setCursorLocation(platform::foundation::Range range) { cursorLocation_ = range; }

  // Host results.
  void twitPicClientDidPost(TwitPicClient&, const std::string& link) override;
  void YFrogClientDidPost(YFrogClient&, const std::string& mediaId) override;
  void PosterousDidPost(Posterous&, const std::string& link) override;
  void mobyClientDidPost(MobyClient&, const std::string& link) override;
  void TwitGooClientDidPost(TwitGoo&, const std::string& mediaId) override;
  void ImgLyClientDidPost(ImgLyClient&, const std::string& mediaId) override;
  void TweetPhotoClientDidPost(TweetPhotoClient&, const std::string& mediaId) override;
  void YFrogVideoClientDidPost(YFrogClient&, const std::string& link) override;
  void PosterousVideoDidPost(Posterous&, const std::string& link) override;
  void mobyClientVideoDidPost(MobyClient&, const std::string& link) override;
  void RealTwitVidClientDidPost(RealTwitVidClient&, const std::string& link) override;

  void twitPicClientDidFail(TwitPicClient&, const std::string& error, const std::string& detail) override;
  void YFrogClientDidFail(YFrogClient&, const std::string& error, const std::string& detail) override;
  void YFrogVideoClientDidFail(YFrogClient&, const std::string& error, const std::string& detail) override;
  void PosterousDidFail(Posterous&, const std::string& error, const std::string& detail) override;
  void PosterousVideoDidFail(Posterous&, const std::string& error, const std::string& detail) override;
  void mobyClientDidFail(MobyClient&, const std::string& error, const std::string& detail) override;
  void mobyClientVideoDidFail(MobyClient&, const std::string& error, const std::string& detail) override;
  void TwitGooClientDidFail(TwitGoo&, const std::string& error, const std::string& detail) override;
  void RealTwitVidClientDidFail(RealTwitVidClient&, const std::string& error, const std::string& detail) override;
  void TwitVidClientDidFail(TwitVidClient&, const std::string& error, const std::string& detail) override;
  void ImgLyClientDidFail(ImgLyClient&, const std::string& error, const std::string& detail) override;
  void TweetPhotoClientDidFail(TweetPhotoClient&, const std::string& error, const std::string& detail) override;
  void TwitLongerClientDidFail(TwitLongerClient&, const std::string& error, const std::string& detail) override;

  // --- State, for the screens that open it and for tests
  bool isDM() const { return isDM_; }
  bool isReply() const { return isReply_; }
  bool isRT() const { return isRT_; }
  bool noStatus() const { return noStatus_; }
  bool isDraft() const { return isDraft_; }
  bool forTwitLonger() const { return forTwitLonger_; }
  bool usingTwitLonger() const { return usingTwitLonger_; }
  int cLeft() const { return cLeft_; }
  const std::string& textPassed() const { return textPassed_; }
  const std::optional<ComposeStatus>& replyToStatus() const { return replyToStatus_; }
  std::uint64_t draftReplyID() const { return draftReplyID_; }
  const std::string& toUserDraft() const { return toUserDraft_; }
  const std::string& plainTweetText() const { return plainTweetText_; }
  // A place taken for the post.
  void setPlace(const std::string& latitude, const std::string& longitude);
  bool sending() const { return twitterClient_ != nullptr; }
  bool uploading() const;

  // Controls.
  const std::shared_ptr<platform::ui::TextView>& TweetText() const { return TweetText_; }
  const std::shared_ptr<platform::ui::Label>& charsLeft() const { return charsLeft_; }
  const std::shared_ptr<platform::ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<MyUILabel>& inReplyToText() const { return inReplyToText_; }
  const std::shared_ptr<platform::ui::ImageView>& ReplyBubble() const { return ReplyBubble_; }
  const std::shared_ptr<platform::ui::Label>& numberOfAttachments() const { return numberOfAttachments_; }
  const std::shared_ptr<platform::ui::Button>& attachmentsButton() const { return attachmentsButton_; }
  const std::shared_ptr<AsyncImageView>& asyncImage() const { return asyncImage_; }
  const std::shared_ptr<platform::ui::Button>& locationButton() const { return locationButton_; }
  const std::shared_ptr<platform::ui::Toolbar>& theToolBar() const { return theToolBar_; }
  const std::shared_ptr<platform::ui::BarButtonItem>& sendButton() const { return sendButton_; }
  const std::shared_ptr<platform::ui::BarButtonItem>& closeButton() const { return closeButton_; }
  const std::shared_ptr<platform::ui::View>& blackWindow() const { return blackWindow_; }
  const std::shared_ptr<platform::ui::ActionSheet>& actionSheet() const { return actionSheet_; }
  const std::shared_ptr<SXDelegateController>& snippetExpander() const { return snippetExpander_; }

 private:
  friend class ComposeReplyParser;

  static std::shared_ptr<ComposeView> make();
  std::shared_ptr<ComposeView> self();
  void countCharacters();
  void showAttachmentCount(int count);
  // The label's number alone, while uploads take attachments off the list.
  void showAttachmentNumber(int count);
  // What a late reply changes on controls that may be gone: kept here, shown when they are there.
  void setSendEnabled(bool enabled);
  void setCloseEnabled(bool enabled);
  void setBlackWindowShown(bool shown);
  // A notice up with its timer gives way to the new one, timer and all.
  void showNotice(const std::string& text);
  void hideNotice();
  void stopNoticeTimer();
  // The text view takes the keyboard, now if the composer is in front, else once what lies over it leaves.
  void focusText();
  void giveUpKeyboard();
  // Nothing is presented over the composer: keys reach only the screen on top.
  bool inFront() const;
  // The screen over the composer left: the text view takes the keyboard back if it had it.
  void frontAgain();
  // The location button shows whether a place is taken.
  void showPlace();
  // An open attachment list shows the lists as they are now.
  void reloadOpenAttachmentList();
  // The active account's picture: its own, else the cached one, else loaded from its address.
  void showAvatar();
  std::size_t photoCount() const;
  std::size_t videoCount() const;
  void appendLink(const std::string& link);
  void readVideoLinks(const std::optional<std::string>& text);
  void startVideo();
  void photoDone(const std::string& link);
  void videoDone(const std::string& link, int host);
  void hostFailed(const std::string& title);
  void backToEditing(const std::string& notice);
  void startNotice(const std::string& text, double seconds, void (ComposeView::*then)());
  // A shortener's failure: its notice takes the place of "Shortening" and ends the shortening state.
  void shorteningFailed(const std::string& title);
  void cancelClients();
  void applyLongTextReply(const std::optional<std::string>& text);
  void untag();
  void wireButtons();
  void replaceLink(const std::string& shortLink, const std::string& longLink);
  void showSheet(std::shared_ptr<platform::ui::ActionSheet> sheet);
  void insertAtCursor(const std::string& text);
  void appendSong(const std::string& title, const std::string& artist);
  // Stores the draft off the main thread; the composer closes once it is kept, or stays with a notice.
  void saveDraft();
  void draftSaved(bool kept);
  // Whether Close would lose something: text, a photo or a video.
  bool holdsWork();
  // Tells a close of the window waiting on the draft sheet how it was answered.
  void answerQuit(bool quit);
  // Close's question, with what is up over the composer left as it is.
  void askToClose();
  // A send failed while a close of the window waited on it: its failure stays shown while Close asks.
  void askAfterFailedSend(const std::string& failure);
  // The composer goes: the shell forgets it and a close of the window waiting on it goes on.
  void leaveShell();
  void closeComposer();
  // Closes the composer and the screens it put up over itself; another composer over those stays.
  void dismissComposer();
  // A control's frame in the screen's view, where popovers and sheets are shown from.
  platform::ui::Rect frameInView(const platform::ui::View& control);
  void presentPopover(std::shared_ptr<platform::ui::ViewController> content,
                      const std::shared_ptr<platform::ui::Button>& from);

  std::weak_ptr<ComposeViewDelegate> delegate_;
  std::shared_ptr<ComposeViewDelegate> keptDelegate_;
  std::uint64_t draftReplyID_ = 0;
  int cLeft_ = 140;
  bool savingDraft_ = false;
  bool sendEnabledBeforeSaving_ = true;
  // Who waits on the answer to a close of the window (see askBeforeQuitting).
  std::function<void(bool)> quitAnswer_;
  // A close (the window's, or Close's while the post itself is out) waits for the send under way.
  bool closeWaitsOnSend_ = false;
  // A failed send brought Close's question up: its notice goes with the answer, if not gone by then.
  bool failureShownWithQuestion_ = false;
  // The view has loaded once; a later load follows an unload and keeps what the composer holds.
  bool viewLoadedBefore_ = false;
  bool sendEnabled_ = true;
  bool closeEnabled_ = true;
  bool blackWindowShown_ = false;
  // The text view is to have the keyboard whenever the composer is in front.
  bool wantsKeyboard_ = true;
  std::optional<std::string> notice_;
  int attachmentLength_ = kAttachmentLength;
  int parseCount_ = 0;
  bool isDM_ = false;
  bool isReply_ = false;
  bool noStatus_ = false;
  bool isDraft_ = false;
  bool usingTwitLonger_ = false;
  bool forTwitLonger_ = false;
  bool isRT_ = false;
  bool forImage_ = false;
  bool forSong_ = false;
  bool forDraft_ = false;
  bool isGeoTagged_ = false;
  std::string toUserDraft_;
  std::string plainTweetText_;
  std::string textPassed_;
  std::string twitLongerID_;
  std::string twitLongerContent_;
  std::string lat_;
  std::string longt_;
  std::vector<std::string> putUrls_;
  std::optional<ComposeStatus> replyToStatus_;

  std::shared_ptr<TwitterClient> twitterClient_;
  std::shared_ptr<YFrogClient> yfrogClient_;
  std::shared_ptr<TwitPicClient> tpClient_;
  std::shared_ptr<Posterous> postrClient_;
  std::shared_ptr<Posterous> postVidClient_;
  std::shared_ptr<MobyClient> mobyPicClient_;
  std::shared_ptr<TwitGoo> tGoo_;
  std::shared_ptr<RealTwitVidClient> rtwvclient_;
  std::shared_ptr<TwitVidClient> twvclient_;
  std::shared_ptr<TwitVidClient> tvLinkClient_;
  // Photo hosts no setting picks; the composer keeps them only to stop them when it closes.
  std::shared_ptr<ImgLyClient> imglyClient_;
  std::shared_ptr<TweetPhotoClient> tweetpClient_;
  std::shared_ptr<TwitLongerClient> twitLongerClient_;
  std::shared_ptr<platform::foundation::Timer> noticeTimer_;
  std::shared_ptr<platform::foundation::Timer> shorteningTimer_;
  // Kept only so that closing can stop them.
  std::vector<std::weak_ptr<ServiceConnection>> shorteners_;

  std::shared_ptr<SXDelegateController> snippetExpander_;
  std::shared_ptr<platform::ui::TextView> TweetText_;
  std::shared_ptr<platform::ui::Label> charsLeft_;
  std::shared_ptr<platform::ui::Label> titleLabel_;
  std::shared_ptr<platform::ui::Label> numberOfAttachments_;
  std::shared_ptr<MyUILabel> inReplyToText_;
  std::shared_ptr<platform::ui::ImageView> ReplyBubble_;
  std::shared_ptr<platform::ui::ImageView> back_;
  std::shared_ptr<platform::ui::ImageView> inputBubble_;
  std::shared_ptr<platform::ui::View> blackWindow_;
  std::shared_ptr<platform::ui::Button> attachmentsButton_;
  std::shared_ptr<platform::ui::Button> locationButton_;
  std::shared_ptr<platform::ui::Button> photoButton_;
  std::shared_ptr<platform::ui::Button> songButton_;
  std::shared_ptr<platform::ui::Button> contactButton_;
  std::shared_ptr<platform::ui::Button> hashesButton_;
  std::shared_ptr<platform::ui::Button> shrinkButton_;
  std::shared_ptr<platform::ui::Button> delButton_;
  std::shared_ptr<platform::ui::Toolbar> theToolBar_;
  std::shared_ptr<platform::ui::BarButtonItem> sendButton_;
  std::shared_ptr<platform::ui::BarButtonItem> closeButton_;
  std::shared_ptr<platform::ui::ActionSheet> actionSheet_;
  std::shared_ptr<AsyncImageView> asyncImage_;
  std::shared_ptr<platform::ui::Popover> popoverController_;
  std::shared_ptr<platform::ui::MediaPickerController> songpicker_;
  std::shared_ptr<platform::ui::ImagePickerController> imagepicker_;
  std::shared_ptr<platform::ui::AlertView> songAlert_;
  platform::foundation::Range cursorLocation_{0, 0};
  std::shared_ptr<platform::ui::LocationManager> locationManager_;
  std::optional<platform::ui::Location> bestEffortAtLocation_;
  std::shared_ptr<platform::foundation::Timer> locatingTimer_;
};

}  // namespace veltrin
