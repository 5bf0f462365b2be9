// Jobs the delegate runs for screens that may close before the job ends.
#include <algorithm>
#include <cstdio>

#include "Classes/shell/SettingsKeys.h"
#include "Classes/shell/ShellScreens.h"
#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "Classes/store/UnheldImages.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertView.h"

namespace veltrin {

using platform::foundation::UserDefaults;

// Turns the text ID of a message into a number, or nothing when it is missing, not a string or not
// plain decimal. Twenty characters is the length of the largest 64-bit value, so longer texts are
// refused before any arithmetic.
std::optional<std::uint64_t> VeltrinHDAppDelegate::messageID(const Value& message) {
  const Value& id = message["id_str"];
  if (!id.isString()) return std::nullopt;
  const std::string& text = id.stringValue();
  // The service sends plain decimal; anything else ("0x1F", "017" read as octal, "abc") is not an ID.
  if (text.empty() || text.size() > 20 || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, since unsigned overflow would wrap silently to another ID. With
    // value 1844674407370955161, a digit of 5 passes and gives exactly UINT64_MAX, while a digit
    // of 6 lowers the limit to 1844674407370955160 and is refused.
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// Returns false, without touching or calling done, while earlier requests are unanswered; the
// follow request counts too, as it shares pendingRequests_. Messages without a readable ID are
// skipped.
bool VeltrinHDAppDelegate::deleteConversation(const MessageList& messages, DeletionDone done) {
  if (pendingRequests_ > 0) return false;
  deletedIDs_.clear();
  deletionErrors_.clear();
  deletionDone_ = std::move(done);
  std::weak_ptr<VeltrinHDAppDelegate> weakSelf = sharedAs<VeltrinHDAppDelegate>();
  std::vector<std::uint64_t> ids;
  for (const Value& message : messages) {
    if (auto id = messageID(message)) ids.push_back(*id);
  }
  if (ids.empty()) {
    // With nothing to send, done gets an empty list before this method returns. The exchange
    // empties the member first, so a callback that starts another deletion does not have its new
    // handler wiped.
    if (deletionDone_) std::exchange(deletionDone_, {})({});
    return true;
  }
  // The full count is set before the first request goes out. Counting up inside the loop would let
  // an early answer reach 0 and report the end while other IDs were still unsent.
  pendingRequests_ = static_cast<int>(ids.size());
  for (std::uint64_t id : ids) {
    // The callback holds the delegate weakly, so an answer that comes after the delegate is gone
    // does nothing.
    auto client = TwitterClient::create(std::weak_ptr<void>(weakSelf), [weakSelf, id](TwitterClient& c, TwitterClient::Result) {
      if (auto self = weakSelf.lock()) self->deletionAnswered(c, id);
    });
    client->destroy(id, true);
  }
  return true;
}

// Handles one answer per ID. A message leaves the local lists only once its deletion succeeded,
// and the answer that brings the count to 0 reports for the whole batch: three IDs count 2, 1, 0.
void VeltrinHDAppDelegate::deletionAnswered(TwitterClient& client, std::uint64_t id) {
  if (client.hasError()) {
    deletionErrors_.push_back(client.errorMessage().empty() ? "Error" : client.errorMessage());
  } else {
    removeDeletedMessage(id);
    deletedIDs_.push_back(id);
  }
  if (--pendingRequests_ > 0) return;
  // Only the first error is shown, since there is one notice panel; done still receives the IDs
  // that did succeed.
  if (!deletionErrors_.empty()) showNotificationFor(deletionErrors_.front(), selectedTabView(), kNoticeCloseDelay);
  if (deletionDone_) std::exchange(deletionDone_, {})(deletedIDs_);
}

void VeltrinHDAppDelegate::removeDeletedMessage(std::uint64_t id) {
  // messageID gives an optional, and an empty one never equals a number, so messages without a
  // valid ID cannot match.
  auto matches = [id](const Value& message) { return messageID(message) == id; };
  auto sent = std::find_if(activeAccountDMsSent_.begin(), activeAccountDMsSent_.end(), matches);
  if (sent != activeAccountDMsSent_.end()) {
    activeAccountDMsSent_.erase(sent);
    if (dbHandler_) dbHandler_->deleteDM(id);
  }
  auto received = std::find_if(activeAccountDMs_.begin(), activeAccountDMs_.end(), matches);
  if (received != activeAccountDMs_.end()) {
    // The position is taken before the erase, which invalidates the iterator. DMsReadOrNot_ runs
    // parallel to activeAccountDMs_: removing message 2 must remove flag 2, or every later message
    // would take its neighbour's flag. The flags may be fewer than the messages, hence the bounds
    // test.
    std::size_t index = static_cast<std::size_t>(received - activeAccountDMs_.begin());
    activeAccountDMs_.erase(received);
    if (index < DMsReadOrNot_.size()) DMsReadOrNot_.erase(DMsReadOrNot_.begin() + static_cast<std::ptrdiff_t>(index));
    if (dbHandler_) dbHandler_->deleteDMReceived(id);
  }
}

void VeltrinHDAppDelegate::uploadVideoData(const std::vector<platform::foundation::Data>& videos,
                                           const std::vector<std::string>& urls) {
  uploadTVVideoData(videos, urls, {});
}

// Pairs videos and links by position and ignores the surplus: three videos with two links make two
// uploads. An empty message selects the client made by makeTwitVidClient.
void VeltrinHDAppDelegate::uploadTVVideoData(const std::vector<platform::foundation::Data>& videos,
                                             const std::vector<std::string>& urls, const std::string& message) {
  videosToUpload_ = videos;
  putUrls_ = urls;
  bool withMessage = !message.empty();
  std::size_t count = std::min(videos.size(), urls.size());
  for (std::size_t i = 0; i < count; ++i) {
    auto self = sharedAs<VeltrinHDAppDelegate>();
    auto client = withMessage ? ShellScreens::current().makeRealTwitVidClient(self)
                              : ShellScreens::current().makeTwitVidClient(self);
    videoClients_.push_back(client);
    ++videoUploadsInFlight_;
  }
  // The indicator shows while any upload of ours is in flight.
  platform::ui::Application::shared().setNetworkActivityIndicatorVisible(videoUploadsInFlight_ > 0);
  for (std::size_t i = 0; i < count; ++i) {
    // Counts from the end because clients of earlier calls may stand in front: with 5 held and a
    // count of 2, the indexes are 3 and 4. The copied pointer keeps the client alive should it
    // answer, and be erased, during its own upload call.
    auto client = videoClients_[videoClients_.size() - count + i];
    client->uploadVideoData(videos[i], urls[i], message);
  }
}

// Every kind of answer ends here, success or failure. The erase drops the delegate's hold on the
// client, which may destroy it, so client must not be used after that.
void VeltrinHDAppDelegate::finishVideoUpload(VideoUploadPort& client) {
  auto found = std::find_if(videoClients_.begin(), videoClients_.end(),
                            [&client](const auto& held) { return held.get() == &client; });
  if (found == videoClients_.end()) return;  // one answer per upload
  videoClients_.erase(found);
  --videoUploadsInFlight_;
  platform::ui::Application::shared().setNetworkActivityIndicatorVisible(videoUploadsInFlight_ > 0);
}

void VeltrinHDAppDelegate::videoDidUpload(VideoUploadPort& client) { finishVideoUpload(client); }
void VeltrinHDAppDelegate::videoDidPost(VideoUploadPort& client, const std::string&) { finishVideoUpload(client); }
void VeltrinHDAppDelegate::videoDidFail(VideoUploadPort& client, const std::string&, const std::string&) {
  finishVideoUpload(client);
}

void VeltrinHDAppDelegate::showInstaPaper() {
  presentModal(ShellScreens::current().makeInstaPaperLogin(), ViewController::FormSheet, true);
}
void VeltrinHDAppDelegate::showReadLater() {
  presentModal(ShellScreens::current().makeReadItLaterLogin(), ViewController::FormSheet, true);
}
void VeltrinHDAppDelegate::showBitLyView() {
  presentModal(ShellScreens::current().makeBitLyApiKey(), ViewController::FormSheet, true);
}

// Asks once per username, since the key contains the name; does nothing without an active account.
void VeltrinHDAppDelegate::followVeltrin() {
  if (!activeUsername_) return;
  UserDefaults& defaults = UserDefaults::standardUserDefaults();
  std::string key = "didCheckFollow" + *activeUsername_;
  if (defaults.integerForKey(key) == 0) {
    auto alert = std::make_shared<platform::ui::AlertView>(
        "Follow @Veltrin", "For the latest updates and news on Veltrin, please follow @Veltrin on Twitter. Thank you",
        sharedAs<VeltrinHDAppDelegate>(), "Cancel", std::vector<std::string>{"Follow"});
    alert->show();
  }
  // Marked as asked when the alert goes up, whichever button is pressed later.
  defaults.setInteger(1, key);
  defaults.synchronize();
}

void VeltrinHDAppDelegate::alertViewClickedButtonAtIndex(platform::ui::AlertView&, int buttonIndex) {
  // Button 1 is "Follow", after "Cancel" at 0. Setting the count to 1 keeps deleteConversation
  // from starting until the answer arrives.
  if (buttonIndex != 1 || pendingRequests_ > 0) return;
  pendingRequests_ = 1;
  auto client = TwitterClient::create(sharedAs<VeltrinHDAppDelegate>(), &VeltrinHDAppDelegate::friendshipUpdated);
  client->friendship(kFollowAccount, true);
}

// Success and failure alike free the counter. Plain 0 is enough, because neither kind of request
// starts while the other is pending.
void VeltrinHDAppDelegate::friendshipUpdated(TwitterClient&, TwitterClient::Result) { pendingRequests_ = 0; }

void VeltrinHDAppDelegate::didReceiveMemoryWarning() {
  UnheldImages::purge(imageStore_);
}

}  // namespace veltrin
