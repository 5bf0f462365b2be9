/*
 * Uploads one PNG with a user name and password as a multipart form and tells the delegate how it
 * ended. upload() builds the body and hands it to the connection base; the callbacks further down
 * turn the outcome into a single call of report(). The delegate is held weakly, so a client whose
 * delegate has gone ends without telling anyone.
 */
#include "TweetPhotoClient.h"

#include "Classes/api/POSIXRegex.h"
#include "PhotoServiceHosts.h"

namespace veltrin {

using platform::foundation::Data;

std::shared_ptr<TweetPhotoClient> TweetPhotoClient::create(std::weak_ptr<PhotoUploadClientDelegate> delegate, int imageIndex) {
  return std::make_shared<TweetPhotoClient>(std::move(delegate), imageIndex);
}

// The base class is initialised before the member, so lock() still sees the delegate that
// uploadDelegate_ then takes by move.
TweetPhotoClient::TweetPhotoClient(std::weak_ptr<PhotoUploadClientDelegate> delegate, int imageIndex)
    : ServiceConnection(std::weak_ptr<void>(delegate.lock())), uploadDelegate_(std::move(delegate)), imageIndex_(imageIndex) {}

std::string TweetPhotoClient::nameValString(const Fields& fields) {
  std::string text;
  for (const auto& [name, value] : fields) {
    // Each field is a boundary line, a header, a blank line and the value. The blank line ends the
    // header, so it must stay even for an empty value.
    text += std::string("--") + kMultipartBoundary + "\n";
    text += "Content-Disposition: form-data; name=\"" + name + "\"\n\n";
    text += value + "\n";
  }
  return text;
}

Data TweetPhotoClient::body(const Fields& fields, const Data& png) {
  std::string head = nameValString(fields);
  head += std::string("--") + kMultipartBoundary + "\n";
  head += "Content-Disposition: form-data; name=\"media\";filename=\"media.png\"\n";
  head += "Content-Type: image/png\n\n";
  Data data(head.begin(), head.end());
  data.insert(data.end(), png.begin(), png.end());
  // The image bytes bring no line break of their own, so one goes before the boundary; the two
  // dashes after the boundary close the form.
  std::string tail = std::string("\n--") + kMultipartBoundary + "--\n";
  data.insert(data.end(), tail.begin(), tail.end());
  return data;
}

void TweetPhotoClient::upload(const platform::graphics::Image& image, const std::string& userName,
                              const std::string& password, const std::string&) {
  // Names and passwords go in as UTF-8, whatever their characters.
  Fields fields = {{"username", userName}, {"password", password}, {"api_key", PhotoServiceHosts::apiKey()}};
  postIMAGE(PhotoServiceHosts::current().tweetPhotoUpload, body(fields, image.encodePNG()));
}

// On success `first` is the text captured from the reply and `detail` is dropped; on failure they
// are the heading and the explanation.
void TweetPhotoClient::report(bool success, const std::string& first, const std::string& detail) {
  // The locked pointer is kept for the whole call, so the delegate cannot be destroyed halfway
  // through it.
  auto delegate = uploadDelegate_.lock();
  if (!delegate) return;
  if (success) {
    delegate->TweetPhotoClientDidPost(*this, first);
  } else {
    delegate->TweetPhotoClientDidFail(*this, first, detail);
  }
}

void TweetPhotoClient::ServiceConnectionDidFinishLoading(const std::optional<std::string>& text) {
  // Only 201 counts as an upload; a 200 is reported as a failure whatever its text says.
  if (statusCode() != 201) {
    report(false, "TweetPhoto Error: " + std::to_string(statusCode()), "Failed to upload photo to TweetPhoto.");
    return;
  }
  std::vector<std::string> captures;
  // A match without captures falls to the failure branch, which keeps captures[0] from reading an
  // empty vector.
  if (text && matchesWithSubstring(*text, kMediaPattern, &captures) && !captures.empty()) {
    report(true, captures[0], "");
  } else {
    report(false, "TweetPhoto Error", "TweetPhoto responded unknown content.");
  }
}

void TweetPhotoClient::ServiceConnectionDidFailWithError(const platform::foundation::Error& error) {
  report(false, "Connection Failed", error.localizedDescription());
}

// The report goes first, because cancel() may release the last hold on this client; no member may
// be used after it.
void TweetPhotoClient::didCancelAuthenticationChallenge() {
  report(false, "Authentication Failed", "Wrong username/Email and password combination.");
  // Let go of the connection, and with it the hold on this client.
  cancel();
}

}  // namespace veltrin
