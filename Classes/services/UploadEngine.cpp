/*
 * Posts one picture or video at a time to a media host and turns the answer into a delegate call.
 * An upload method cancels what is running, fills a form request and hands it to start; the
 * request later calls back requestFinished or requestFailed. Both claim the request through
 * takeRequest before reporting, and wantsJSON_, set when the upload began, picks the reply reader.
 * Failures found before sending go through failLater, so the caller never hears of them inside its
 * own call. The engine must be owned by a shared_ptr.
 */
#include "UploadEngine.h"

#include "Classes/api/ConsumerKeys.h"
#include "Classes/api/JSONCategories.h"
#include "Classes/api/OutsideServiceHosts.h"
#include "Classes/api/POSIXRegex.h"
#include "Classes/api/ServiceConnection.h"
#include "Classes/api/ServiceHosts.h"
#include "OARequestHeader.h"
#include "VideoFile.h"
#include "platform/foundation/URL.h"

namespace veltrin {
namespace {

using platform::foundation::RunLoop;

bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

bool endsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Whether the service URL is on the configured address of the host.
bool isHost(const std::string& service, OutsideServiceHosts::Service host) {
  // The slash ends the host name, so a longer name that merely begins with the same letters does
  // not match.
  return startsWith(service, OutsideServiceHosts::address(host) + "/");
}

constexpr const char* kSourceName = "Veltrin for iPhone";
constexpr const char* kRequestFailed = "Request failed.";

}  // namespace

std::shared_ptr<UploadEngine> UploadEngine::twitpicEngineWithDelegate(std::weak_ptr<UploadEngineDelegate> delegate) {
  return std::make_shared<UploadEngine>(std::move(delegate));
}

UploadEngine::UploadEngine(std::weak_ptr<UploadEngineDelegate> delegate) : delegate_(std::move(delegate)) {}

// Detaches the request as well as stopping it, so it does not call back into an engine that is
// being destroyed.
UploadEngine::~UploadEngine() {
  delegate_.reset();
  cancel();
}

void UploadEngine::cancel() {
  if (pendingFailure_) {
    RunLoop::main().cancel(pendingFailure_);
    pendingFailure_ = 0;
  }
  if (request_) {
    // Moving the request out empties request_ first, so a callback that still arrives for it is
    // turned away by takeRequest. The local pointer keeps the request alive until cancel returns.
    std::shared_ptr<HTTPFormDataRequest> request = std::move(request_);
    request->setDelegate({});
    request->cancel();
  }
}

// Signs a GET of the provider address. Under OAuth Echo the media host repeats that GET with this
// value to confirm the account, without being given the token's secret.
std::string UploadEngine::echoValue(const std::string& provider) const {
  OARequestHeader header(provider, std::string("GET"), ConsumerKeys::applicationConsumer(), accessToken_,
                         OutsideServiceHosts::apiRoot());
  return header.generateRequestHeaders();
}

std::shared_ptr<HTTPFormDataRequest> UploadEngine::makeRequest(const std::string& service) {
  std::optional<platform::foundation::URL> url = platform::foundation::URL::parse(service);
  if (!url) return nullptr;
  return HTTPFormDataRequest::requestWithURL(std::move(url));
}

void UploadEngine::start(std::shared_ptr<HTTPFormDataRequest> request) {
  request->setRequestMethod("POST");
  request->setDelegate(weak_from_this());
  // Stored before the request starts, because takeRequest accepts callbacks only from the request
  // held here.
  request_ = request;
  request->startAsynchronous();
}

void UploadEngine::uploadPicture(const platform::graphics::Image& image, const std::optional<std::string>& message,
                                 const std::string& service, const std::optional<std::string>& key,
                                 const std::string& provider) {
  cancel();
  wantsJSON_ = endsWith(service, ".json");
  // Selects the success marker readXMLReply looks for: 1 expects the "status" attribute, 0 expects
  // "stat".
  service_ = isHost(service, OutsideServiceHosts::Twitgoo) ? 1 : 0;
  platform::foundation::Error error;
  platform::foundation::Data jpeg = image.encodeJPEG(kPhotoQuality, &error);
  std::shared_ptr<HTTPFormDataRequest> request = makeRequest(service);
  // An image that cannot be encoded and an address that cannot be parsed end in the same report;
  // the encoder's own error is not passed on.
  if (jpeg.empty() || !request) return failLater(kRequestFailed);

  request->addRequestHeader("X-Auth-Service-Provider", provider);
  request->addRequestHeader("X-Verify-Credentials-Authorization", echoValue(provider));
  if (isHost(service, OutsideServiceHosts::Posterous)) {
    request->setPostValue(ServiceConnection::kClientURL, "sourceLink");
    request->setPostValue(kSourceName, "source");
  }
  request->setData(jpeg, "media");
  if (key) request->setPostValue(*key, "key");
  if (message) request->setPostValue(*message, "message");
  start(std::move(request));
}

void UploadEngine::uploadVideo(const std::string& path, const std::optional<std::string>& message,
                               const std::string& service, const std::optional<std::string>& key,
                               const std::string& provider) {
  cancel();
  if (!isReadableVideoFile(path)) return failLater(std::string("Can't find Video"));
  const bool blog = isHost(service, OutsideServiceHosts::Posterous);
  const bool twitVid = isHost(service, OutsideServiceHosts::TwitVid);
  // TwitVid is asked for JSON by the "format" field below, so its reply is read as JSON whatever
  // its address ends in.
  wantsJSON_ = endsWith(service, ".json") || twitVid;
  std::shared_ptr<HTTPFormDataRequest> request = makeRequest(service);
  if (!request) return failLater(kRequestFailed);

  // The same two Echo values travel as headers to Posterous and YFrog but as form fields to
  // TwitVid; a video for another host carries neither.
  if (blog || isHost(service, OutsideServiceHosts::YFrog)) {
    request->addRequestHeader("X-Verify-Credentials-Authorization", echoValue(provider));
    request->addRequestHeader("X-Auth-Service-Provider", provider);
  } else if (twitVid) {
    request->setPostValue(echoValue(provider), "x_verify_credentials_authorization");
    request->setPostValue(provider, "x_auth_service_provider");
  }
  if (message) request->setPostValue(*message, "message");
  if (blog) {
    request->setPostValue(ServiceConnection::kClientURL, "sourceLink");
    request->setPostValue(kSourceName, "source");
  } else if (twitVid) {
    request->setPostValue("json", "format");
    request->setPostValue("Veltrin", "source");
  }
  if (key) request->setPostValue(*key, "key");
  // The file goes out from disk with the same bytes an in-memory copy would give.
  if (blog) {
    request->setFile(path, std::string("file"), std::string("application/octet-stream"), "media");
  } else {
    request->setFile(path, std::string("video.mov"), std::string("video/quicktime"), "media");
  }
  start(std::move(request));
}

void UploadEngine::failLater(std::optional<std::string> errorDescription) {
  // The posted task holds this reference, so the engine outlives the wait even when its owner lets
  // go. Calling cancel withdraws the task through its id.
  std::shared_ptr<UploadEngine> keepAlive = shared_from_this();
  pendingFailure_ = RunLoop::main().post([this, keepAlive, errorDescription] {
    // Cleared before the report, since the delegate may start another upload from inside it and
    // that upload may store a new id here.
    pendingFailure_ = 0;
    UploadResult result;
    result.errorDescription = errorDescription;
    if (auto delegate = delegate_.lock()) delegate->twitpicDidFailUpload(result);
  });
}

std::shared_ptr<HTTPFormDataRequest> UploadEngine::takeRequest(HTTPRequest& request) {
  if (request_.get() != &request) return nullptr;  // a request this engine has let go of
  // Leaves request_ empty, so a second callback for the same request finds no match and the
  // delegate can start a new upload from within its report.
  return std::move(request_);
}

void UploadEngine::requestFinished(HTTPRequest& finished) {
  // The delegate may drop the last outside reference to the engine during the report; this one
  // keeps it valid until the method returns.
  std::shared_ptr<UploadEngine> keepAlive = shared_from_this();
  std::shared_ptr<HTTPFormDataRequest> request = takeRequest(finished);
  if (!request) return;
  if (wantsJSON_) {
    readJSONReply(request);
  } else {
    readXMLReply(request->responseString());
  }
}

void UploadEngine::readJSONReply(const std::shared_ptr<HTTPFormDataRequest>& request) {
  UploadResult result;
  result.request = request;
  const int status = request->responseStatusCode();
  std::shared_ptr<UploadEngineDelegate> delegate = delegate_.lock();
  if (!delegate) return;
  if (status == 400) {
    result.errorDescription = "Bad request. Missing parameters.";
    delegate->twitpicDidFailUpload(result);
  } else if (status == 200) {
    result.parsedResponse = JSONValue(request->responseString());
    delegate->twitpicDidFinishUpload(result);
  } else {
    result.errorDescription = kRequestFailed;
    delegate->twitpicDidFailUpload(result);
  }
}

void UploadEngine::readXMLReply(const std::optional<std::string>& text) {
  std::shared_ptr<UploadEngineDelegate> delegate = delegate_.lock();
  if (!delegate) return;
  const std::string marker = service_ == 0 ? "<rsp stat=\"ok\">" : "<rsp status=\"ok\">";
  std::vector<std::string> groups;
  // A reply without text counts as carrying the marker.
  if (!text || text->empty() || text->find(marker) != std::string::npos) {
    // The groups hold the captures without the whole match: "<mediaid>ab12</mediaid>" gives "ab12"
    // as the first. A reply with no text reaches this test too and is reported as unknown content.
    if (text && matchesWithSubstring(*text, "<mediaid>([A-Za-z0-9]+)</mediaid>", &groups) && !groups.empty()) {
      delegate->yFrogDidFinishUpload(*this, groups[0]);
    } else {
      delegate->YFrogClientDidFail(*this, "Error", "unknown content.");
    }
    return;
  }
  // The text is present here, as the branch above returned for a missing one. An err element with
  // code="12" and msg="Bad key" is reported as "Error: 12" with the detail "Bad key". A message
  // holding other characters, such as a comma, does not match and gets the general detail.
  if (matchesWithSubstring(*text, "<err +code=\"([0-9]+)\" +msg=\"([A-Za-z0-9\\. ]+)\" */>", &groups) &&
      groups.size() >= 2) {
    delegate->YFrogClientDidFail(*this, "Error: " + groups[0], groups[1]);
  } else {
    delegate->YFrogClientDidFail(*this, "Error", "responded unknown content.");
  }
}

void UploadEngine::requestFailed(HTTPRequest& failed) {
  std::shared_ptr<UploadEngine> keepAlive = shared_from_this();
  std::shared_ptr<HTTPFormDataRequest> request = takeRequest(failed);
  if (!request) return;
  UploadResult result;
  result.request = request;
  // A 401 is told apart because the host then refused the Echo credentials rather than the upload
  // itself.
  if (request->responseStatusCode() == 401) {
    result.errorDescription = "Timed out verifying authentication token with " + ServiceHosts::current().web +
                              ". This could be a problem with TwitPic servers. Try again later.";
  } else {
    result.errorDescription = kRequestFailed;
  }
  if (auto delegate = delegate_.lock()) delegate->twitpicDidFailUpload(result);
}

}  // namespace veltrin
