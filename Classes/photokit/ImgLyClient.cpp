/*
 * Posts the form and turns the reply into a call on a weakly held delegate, so a result is dropped
 * quietly when the delegate is gone. upload() fills the request and stores self_, the client's
 * hold on itself; both request callbacks switch the indicator off, report, and end in finish(),
 * which gives that hold up. The client must be owned by a shared_ptr, or shared_from_this()
 * throws.
 */
#include "ImgLyClient.h"

#include "Classes/api/POSIXRegex.h"
#include "PhotoServiceHosts.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/URL.h"
#include "platform/ui/Application.h"

namespace veltrin {

using platform::foundation::RunLoop;

std::shared_ptr<ImgLyClient> ImgLyClient::create(std::weak_ptr<PhotoUploadClientDelegate> delegate, int imageIndex) {
  return std::make_shared<ImgLyClient>(std::move(delegate), imageIndex);
}

ImgLyClient::ImgLyClient(std::weak_ptr<PhotoUploadClientDelegate> delegate, int imageIndex)
    : imageIndex_(imageIndex), delegate_(std::move(delegate)) {}

// The request may outlive the client through pRequest(), so it is detached first.
ImgLyClient::~ImgLyClient() {
  if (pRequest_) pRequest_->setDelegate({});
  setIndicator(false);
}

// The limit counts UTF-16 units, not bytes: 40 units go unchanged, while 41 are cut and sent as 43
// with the dots.
std::string ImgLyClient::shortenedMessage(const std::string& message) {
  namespace text = platform::foundation::text;
  if (text::utf16Length(message) <= kMessageLimit) return message;
  return text::substringTo(message, kMessageLimit) + "...";
}

// Passes on changes only, so the repeated "off" from a callback and then the destructor reaches
// the application once.
void ImgLyClient::setIndicator(bool on) {
  if (on == indicatorOn_) return;
  indicatorOn_ = on;
  platform::ui::Application::shared().setNetworkActivityIndicatorVisible(on);
}

void ImgLyClient::upload(const platform::graphics::Image& image, const std::string& userName, const std::string& password,
                         const std::string& message) {
  pRequest_ = HTTPFormDataRequest::requestWithURL(platform::foundation::URL::parse(PhotoServiceHosts::current().imgLyUpload));
  pRequest_->setPostValue(userName, "username");
  pRequest_->setPostValue(password, "password");
  pRequest_->setPostValue(shortenedMessage(message), "message");
  pRequest_->setPostValue(kSourceKey, "sourcekey");
  pRequest_->setData(image.encodeJPEG(0.8), "media");
  pRequest_->setDelegate(weak_from_this());
  // The request gets just a weak reference, so without this hold the client could die as soon as
  // its caller lets go. It is set before the start so that it is in place for the callback.
  self_ = shared_from_this();
  pRequest_->startAsynchronous();
  setIndicator(true);
}

void ImgLyClient::requestFinished(HTTPRequest& request) {
  setIndicator(false);
  const std::string name = std::string(kDisplayName) + " ";
  std::string reply = request.responseString().value_or("");
  std::vector<std::string> captures;
  // An empty reply takes this branch too, and is reported as unknown content.
  if (reply.empty() || reply.find("<rsp stat=\"ok\">") != std::string::npos) {
    if (!reply.empty() && matchesWithSubstring(reply, kMediaPattern, &captures) && !captures.empty()) {
      if (auto delegate = delegate_.lock()) delegate->ImgLyClientDidPost(*this, captures[0]);
    } else {
      if (auto delegate = delegate_.lock()) delegate->ImgLyClientDidFail(*this, name + "Error", name + "responded unknown content.");
    }
  } else if (matchesWithSubstring(reply, kErrorPattern, &captures) && captures.size() >= 2) {
    if (auto delegate = delegate_.lock()) delegate->ImgLyClientDidFail(*this, name + "Error: " + captures[0], captures[1]);
  } else {
    if (auto delegate = delegate_.lock()) delegate->ImgLyClientDidFail(*this, name + "Error", name + "unknown content.");
  }
  finish();
}

void ImgLyClient::requestFailed(HTTPRequest& request) {
  setIndicator(false);
  auto error = request.error();
  fail(std::string(kDisplayName) + " Error", error ? error->localizedDescription() : std::string());
  finish();
}

void ImgLyClient::fail(const std::string& title, const std::string& detail) {
  if (auto delegate = delegate_.lock()) delegate->ImgLyClientDidFail(*this, title, detail);
}

// If self_ is the last owner, dropping it at once would destroy the client inside its own
// callback.
void ImgLyClient::finish() {
  // Let go of itself once the event that called back has been handled.
  if (self_) RunLoop::current().releaseLater(std::move(self_));
  self_.reset();
}

void ImgLyClient::cancel() {
  setIndicator(false);
  if (pRequest_) {
    // Detached before cancelling, so that the cancellation itself cannot call back.
    pRequest_->setDelegate({});
    pRequest_->cancel();
    pRequest_.reset();
  }
  // May destroy the client, so no member may be touched after it.
  self_.reset();
}

}  // namespace veltrin
