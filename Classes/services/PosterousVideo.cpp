/*
 * Sends one video as a multipart form and reads the XML reply with regular expressions.
 * uploadVideo stops any earlier upload and makes the client own itself through inFlight_, so it
 * survives even if its creator lets go. The request's answer, or a posted failure for an
 * unreadable file, ends in post or fail, which tell the delegate and then call finish to give up
 * that ownership. The client must be held by a shared_ptr before uploadVideo is called.
 */
#include "PosterousVideo.h"

#include "Classes/api/OutsideServiceHosts.h"
#include "Classes/api/POSIXRegex.h"
#include "Classes/api/ServiceConnection.h"
#include "VideoFile.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/URL.h"

namespace veltrin {
namespace {

using platform::foundation::RunLoop;

// The video's address in the reply. Besides host names with a top-level domain it takes a numeric
// address and localhost, where a service on this machine lives.
constexpr const char* kMediaURLPattern =
    "<mediaurl>(((http(s?))\\:\\/\\/)(([-0-9a-zA-Z]+\\.)+[a-zA-Z]{2,6}|[0-9]{1,3}(\\.[0-9]{1,3}){3}|localhost)"
    "(\\:[0-9]+)?(\\/[-0-9a-zA-Z_#!:.?+=&%@~*\\';,/$]*)?)</mediaurl>";
// The first group is the code and the second the message. A message with characters other than
// letters, digits, dots and spaces does not match, and requestFinished then falls back to its
// general text.
constexpr const char* kErrorPattern = "<err +code=\"([0-9]+)\" +msg=\"([A-Za-z0-9\\. ]+)\" */>";

}  // namespace

PosterousVideo::PosterousVideo(std::weak_ptr<MediaClientDelegate> target, int imageIndex)
    : imageIndex_(imageIndex), delegate_(std::move(target)) {}

// By now inFlight_ is empty, since it would otherwise still own this object, so cancel only has a
// request or a posted failure to stop.
PosterousVideo::~PosterousVideo() {
  delegate_.reset();
  cancel();
}

// Length is counted in UTF-16 units: 40 units pass unchanged, while 41 become the first 40 plus
// "...", 43 in all.
std::string PosterousVideo::shortMessage(const std::string& text) {
  if (platform::foundation::text::utf16Length(text) <= kMessageLength) return text;
  return platform::foundation::text::substringTo(text, kMessageLength) + "...";
}

void PosterousVideo::uploadVideo(const std::string& path, const std::string& username, const std::string& password,
                                 const std::string& text) {
  cancel();
  inFlight_ = shared_from_this();
  if (!isReadableVideoFile(path)) {
    std::shared_ptr<PosterousVideo> keepAlive = shared_from_this();
    // The failure is posted rather than reported here, so the delegate is not called before
    // uploadVideo has returned. The task id is cleared as it runs, so a later cancel does not try
    // to remove a finished task.
    pendingFailure_ = RunLoop::main().post([this, keepAlive] {
      pendingFailure_ = 0;
      fail("Posterous Error", "Can't find Video");
    });
    return;
  }
  auto url = platform::foundation::URL::parse(OutsideServiceHosts::address(OutsideServiceHosts::Posterous) + "/api/upload");
  pRequest_ = std::make_shared<HTTPFormDataRequest>(std::move(url));
  pRequest_->setPostValue(username, "username");
  pRequest_->setPostValue(password, "password");
  pRequest_->setPostValue(text, "body");
  pRequest_->setPostValue(shortMessage(text), "message");
  pRequest_->setPostValue(ServiceConnection::kClientURL, "sourceLink");
  pRequest_->setPostValue("Veltrin", "source");
  pRequest_->setFile(path, std::string("file"), std::string("application/octet-stream"), "media[0]");
  pRequest_->setDelegate(weak_from_this());
  pRequest_->startAsynchronous();
}

void PosterousVideo::cancel() {
  if (pendingFailure_) {
    RunLoop::main().cancel(pendingFailure_);
    pendingFailure_ = 0;
  }
  if (pRequest_) {
    // Moving the request out empties pRequest_ first, so an answer arriving during the cancel
    // would fail the identity check in requestFinished and requestFailed.
    std::shared_ptr<HTTPFormDataRequest> request = std::move(pRequest_);
    request->setDelegate({});
    request->cancel();
  }
  // The release is put off because this may be the last owner, and the object must stay valid
  // while its own methods are still running.
  if (inFlight_) RunLoop::main().releaseLater(std::move(inFlight_));
}

void PosterousVideo::requestFinished(HTTPRequest& request) {
  if (pRequest_.get() != &request) return;
  std::optional<std::string> reply = request.responseString();
  const std::string text = reply.value_or("");
  std::vector<std::string> groups;
  if (text.find("<rsp stat=\"ok\">") != std::string::npos) {
    // The pattern's outermost group spans the whole address, so groups[0] is the complete link and
    // the later groups are only its parts.
    if (matchesWithSubstring(text, kMediaURLPattern, &groups) && !groups.empty()) return post(groups[0]);
    return fail("Posterous Error", "Posterous responded unknown content.");
  }
  // A reply holding <err code="12" msg="Bad file" /> reports "Posterous Error: 12" with the detail
  // "Bad file".
  if (matchesWithSubstring(text, kErrorPattern, &groups) && groups.size() >= 2) {
    return fail("Posterous Error: " + groups[0], groups[1]);
  }
  fail("Posterous Error", "Posterous unknown content.");
}

void PosterousVideo::requestFailed(HTTPRequest& request) {
  if (pRequest_.get() != &request) return;
  std::optional<platform::foundation::Error> error = request.error();
  fail("Posterous Error", error ? error->localizedDescription() : std::string("Request failed."));
}

void PosterousVideo::post(const std::string& link) {
  // The delegate may drop its reference during the callback; this one keeps the object valid for
  // finish.
  std::shared_ptr<PosterousVideo> keepAlive = shared_from_this();
  if (auto target = delegate_.lock()) target->PosterousVideoDidPost(*this, link);
  finish();
}

void PosterousVideo::fail(const std::string& error, const std::string& detail) {
  std::shared_ptr<PosterousVideo> keepAlive = shared_from_this();
  if (auto target = delegate_.lock()) target->PosterousVideoDidFail(*this, error, detail);
  finish();
}

void PosterousVideo::finish() {
  pRequest_.reset();
  if (inFlight_) RunLoop::main().releaseLater(std::move(inFlight_));
}

}  // namespace veltrin
