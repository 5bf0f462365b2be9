// Building a request and sending one attempt: the body (memory or file), the automatic headers, the
// message, the read stream with its body, certificate and proxy settings, the pooled connection, the
// status timer, and the wait of a request that runs on its own thread or synchronously.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "HTTPInputStream.h"
#include "HTTPRequest.h"
#include "HTTPRequestError.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/UUID.h"
#include "platform/net/AsciiText.h"
#include "platform/net/CookieStorage.h"
#include "platform/net/HTTPAuthentication.h"
#include "platform/net/HTTPMessage.h"
#include "platform/net/ProxySettings.h"

namespace veltrin {

namespace ascii = platform::net::ascii;
using platform::foundation::Clock;
using platform::foundation::RunLoop;
using platform::foundation::Timer;
using platform::net::HTTPStream;

namespace {

// Only makes up a unique name in the temporary directory; the file itself appears when a caller
// opens or writes it.
std::string newTemporaryFilePath() {
  return platform::foundation::Paths::temporaryDirectory() + "/" + platform::foundation::UUID::newString();
}

// An empty path counts as no file, so unset path fields can be passed straight in. Anything stat
// can reach counts as existing, directories included.
bool fileExists(const std::string& path) {
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

// The size of a file, or the error of the size query.
std::optional<std::uint64_t> fileSize(const std::string& path, platform::foundation::Error* error) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    if (error) *error = HTTPRequestError::posix(errno);
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(info.st_size);
}

// Copies the rest of `source` to the end of `destination` in the kernel, chunk by chunk; false (nothing
// copied) when the file systems cannot, so the caller copies through memory instead.
bool copyFileInKernel(std::FILE* source, std::FILE* destination) {
  // The kernel copy writes through the descriptor and bypasses stdio's buffer. Bytes still
  // buffered from earlier fwrite calls have to reach the file first, or they would land after the
  // copied ones.
  if (std::fflush(destination) != 0) return false;
  int in = ::fileno(source);
  int out = ::fileno(destination);
  bool copiedAny = false;
  for (;;) {
    // Null offsets make the call use and advance both descriptors' own positions, so each round
    // continues where the last one stopped.
    ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, HTTPRequest::kFileAppendChunkSize, 0);
    if (n == 0) break;
    if (n < 0) {
      // A failure on the very first call means nothing was moved and both positions are unchanged,
      // so the caller can still copy everything through memory.
      if (!copiedAny) return false;
      break;
    }
    copiedAny = true;
  }
  // The descriptor moved without stdio knowing; the seek brings the stream back in line so that
  // later fwrite calls continue at the end of the file.
  std::fseek(destination, 0, SEEK_END);
  return true;
}

}  // namespace

// --- The body ---

void HTTPRequest::setupPostBody() {
  // Can be called before every append, because each part is created only when it is still absent.
  // In memory mode it guarantees that postBody_ is non-null, which the append methods rely on when
  // they insert.
  std::lock_guard lock(fieldsMutex_);
  if (!shouldStreamPostDataFromDisk_) {
    if (!postBody_) postBody_ = std::make_shared<Data>();
    return;
  }
  if (postBodyFilePath_.empty()) {
    postBodyFilePath_ = newTemporaryFilePath();
    // Records that the path was generated here and not supplied by the caller.
    didCreateTemporaryPostDataFile_ = true;
  }
  // Mode "wb" starts the file empty, so the stream is kept open between appends and each one adds
  // to the same file.
  if (!postBodyWriteStream_) postBodyWriteStream_ = std::fopen(postBodyFilePath_.c_str(), "wb");
}

void HTTPRequest::appendPostData(const Data& data) {
  // setupPostBody takes fieldsMutex_ itself, so it runs before the lock below. It also runs for
  // empty data, which leaves an empty body in place rather than none.
  setupPostBody();
  if (data.empty()) return;
  std::lock_guard lock(fieldsMutex_);
  if (shouldStreamPostDataFromDisk_) {
    if (postBodyWriteStream_) std::fwrite(data.data(), 1, data.size(), postBodyWriteStream_);
  } else {
    postBody_->insert(postBody_->end(), data.begin(), data.end());
  }
}

void HTTPRequest::appendPostData(std::string_view text) { appendPostData(Data(text.begin(), text.end())); }

void HTTPRequest::appendPostDataFromFile(const std::string& path) {
  setupPostBody();
  std::FILE* file = std::fopen(path.c_str(), "rb");
  // A file that cannot be opened adds nothing; the body prepared above stays as it was.
  if (!file) return;
  {
    std::lock_guard lock(fieldsMutex_);
    // The quick path applies only to a body kept on disk. When copyFileInKernel returns false it
    // has not consumed any of the source, so the loop below still starts at the first byte.
    if (shouldStreamPostDataFromDisk_ && postBodyWriteStream_ && copyFileInKernel(file, postBodyWriteStream_)) {
      std::fclose(file);
      return;
    }
  }
  Data chunk(kFileAppendChunkSize);
  for (;;) {
    std::size_t n = std::fread(chunk.data(), 1, chunk.size(), file);
    if (n == 0) break;
    // The lock is taken per chunk, after the read, so other users of the fields are not held up by
    // disk input. The storage mode is therefore looked at again for each chunk.
    std::lock_guard lock(fieldsMutex_);
    if (shouldStreamPostDataFromDisk_) {
      if (postBodyWriteStream_) std::fwrite(chunk.data(), 1, n, postBodyWriteStream_);
    } else {
      // Only the first n bytes are fresh; a short last read leaves older bytes in the rest of the
      // buffer.
      postBody_->insert(postBody_->end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n));
    }
  }
  std::fclose(file);
}

void HTTPRequest::failToBuild(const Error& error) { failWithError(error); }

void HTTPRequest::buildPostBody() {
  // The flag is set only at the very end, so a build that stopped on a file error does not count
  // as done.
  if (haveBuiltPostBody_) return;
  std::string bodyFile = postBodyFilePath();
  // An empty path means the body lives in memory. Otherwise the file is the body, and its size is
  // taken from disk instead of from a buffer.
  if (bodyFile.empty()) {
    auto body = postBody();
    if (shouldCompressRequestBody_) {
      std::shared_ptr<const Data> compressed;
      if (body) {
        if (auto packed = compressData(*body)) compressed = std::make_shared<const Data>(std::move(*packed));
      }
      // The length has to describe the bytes that are sent, so with compression it is the packed
      // size: a 1000-byte body packed to 300 gives postLength_ 300. With no body it is 0.
      postLength_ = compressed ? compressed->size() : 0;
      std::lock_guard lock(fieldsMutex_);
      compressedPostBody_ = std::move(compressed);
    } else {
      postLength_ = body ? body->size() : 0;
    }
  } else {
    {
      std::lock_guard lock(fieldsMutex_);
      if (postBodyWriteStream_) {
        // Closing flushes what stdio still buffers. Without it the compression and the size query
        // below could see a file that lacks its last bytes.
        std::fclose(postBodyWriteStream_);
        postBodyWriteStream_ = nullptr;
      }
    }
    std::string measured = bodyFile;
    if (shouldCompressRequestBody_) {
      // The compressed copy goes to its own temporary file and the source body is left alone.
      // startRequest later prefers this copy when it exists.
      measured = newTemporaryFilePath();
      {
        std::lock_guard lock(fieldsMutex_);
        compressedPostBodyFilePath_ = measured;
      }
      compressDataFromFile(bodyFile, measured);
    }
    Error sizeError;
    auto size = fileSize(measured, &sizeError);
    // Without a size there can be no Content-Length, so the request fails here, before the method
    // or headers are touched.
    if (!size) {
      failToBuild(HTTPRequestError::make(HTTPRequestError::FileManagement,
                                         "Failed to get attributes of file at path '" + measured + "'", sizeError));
      return;
    }
    postLength_ = *size;
  }
  if (postLength_ > 0) {
    std::string method = requestMethod();
    // A non-empty body turns these three methods into POST; others, such as PUT, are kept. With
    // postLength_ 0 a GET stays a GET and gets no Content-Length from here.
    if (method == "GET" || method == "DELETE" || method == "HEAD") setRequestMethod("POST");
    addRequestHeader("Content-Length", std::to_string(postLength_.load()));
  }
  haveBuiltPostBody_ = true;
}

// --- Headers ---

void HTTPRequest::addRequestHeader(const std::string& name, const std::string& value) {
  // A header set twice keeps its place and takes the newer value, so no name is listed twice.
  // Names are compared exactly, including case: "Range" and "range" would be two entries.
  std::lock_guard lock(fieldsMutex_);
  if (!requestHeaders_) requestHeaders_.emplace();
  for (auto& [key, existing] : *requestHeaders_) {
    if (key == name) {
      existing = value;
      return;
    }
  }
  requestHeaders_->emplace_back(name, value);
}

void HTTPRequest::buildRequestHeaders() {
  // The exchange tests and sets the flag in one step, so when two callers arrive together only one
  // builds the headers.
  if (haveBuiltRequestHeaders_.exchange(true)) return;
  // A request that works for a main request sends the main request's headers as they are and skips
  // the cookie, agent, compression and range steps below.
  if (auto main = mainRequest()) {
    if (auto headers = main->requestHeaders()) {
      for (const auto& [name, value] : *headers) addRequestHeader(name, value);
    }
    return;
  }
  applyCookieHeader();
  // An agent string set by the caller wins. When defaultUserAgentString has no program name to
  // offer, no header is added at all.
  if (!requestHeader("User-Agent")) {
    if (auto agent = defaultUserAgentString()) addRequestHeader("User-Agent", *agent);
  }
  if (allowCompressedResponse_) addRequestHeader("Accept-Encoding", "gzip");
  if (shouldCompressRequestBody_) addRequestHeader("Content-Encoding", "gzip");
  std::string destination = downloadDestinationPath();
  std::string partial = temporaryFileDownloadPath();
  // Resuming needs the option, both paths and a partial file that is really there; if one is
  // missing, the download starts from the beginning.
  if (allowResumeForFileDownloads_ && !destination.empty() && !partial.empty() && fileExists(partial)) {
    Error sizeError;
    auto size = fileSize(partial, &sizeError);
    if (!size) {
      failWithError(HTTPRequestError::make(HTTPRequestError::FileManagement,
                                           "Failed to get attributes of file at path '" + partial + "'", sizeError));
      return;
    }
    // The bytes already on disk become the starting offset: a partial file of 1000 bytes holds
    // offsets 0 to 999, so the header reads "bytes=1000-" and asks for the rest.
    partialDownloadSize_ = *size;
    addRequestHeader("Range", "bytes=" + std::to_string(*size) + "-");
  }
}

void HTTPRequest::applyCookieHeader() {
  auto target = url();
  // Stored cookies that match the URL are added after the ones set on the request. The lock covers
  // only the insertion and is released before the getters below are used.
  if (useCookiePersistence_ && target) {
    auto stored = platform::net::CookieStorage::shared().cookiesForURL(*target);
    std::lock_guard lock(fieldsMutex_);
    requestCookies_.insert(requestCookies_.end(), stored.begin(), stored.end());
  }
  auto main = mainRequest();
  std::vector<HTTPCookie> cookies = main ? main->requestCookies() : requestCookies();
  if (cookies.empty()) return;
  std::string value;
  for (const auto& cookie : cookies) {
    // The separator goes in only between pairs, so a=1 and b=2 give "a=1; b=2".
    if (!value.empty()) value += "; ";
    value += cookie.name + "=" + cookie.value;
  }
  addRequestHeader("Cookie", value);
}

bool HTTPRequest::currentURLIsSameOriginAsOriginal() const {
  auto current = url();
  auto original = originalURL();
  // With either URL unset there is nothing to compare, and the request counts as still being at
  // its origin.
  if (!current || !original) return true;
  // Scheme and host are compared without regard to case, and all three parts must match: going
  // from http to https on the same host is already another origin.
  return ascii::lowercase(current->scheme()) == ascii::lowercase(original->scheme()) &&
         ascii::lowercase(current->host()) == ascii::lowercase(original->host()) &&
         current->effectivePort() == original->effectivePort();
}

void HTTPRequest::applyAuthorizationHeader() {
  // Without this option no credentials are sent ahead of time, neither for the server nor for the
  // proxy.
  if (!shouldPresentCredentialsBeforeChallenge_) return;
  std::optional<SessionCredentials> session;
  if (useSessionPersistence_) session = findSessionAuthenticationCredentials();
  std::string user = username();
  std::string pass = password();
  // The request's own credentials are for the server it was sent to: a redirect elsewhere (another
  // scheme, host or port) does not carry them along.
  if (!user.empty() && !pass.empty() && domain().empty() && currentURLIsSameOriginAsOriginal()) {
    if (!session || session->authenticationScheme == platform::net::HTTPAuthentication::kSchemeBasic) {
      addBasicAuthenticationHeaderWithUsername(user, pass);
    }
  }
  // Session credentials are a fallback: an Authorization header that is already present, from the
  // caller or from the step above, is not replaced.
  if (session && !requestHeader("Authorization") && session->credentials) {
    if (session->authentication) {
      if (!request_ || !request_->applyCredentials(session->authentication, *session->credentials)) {
        // Stored credentials that could not be applied are dropped from the session store, so
        // later requests do not pick them up again.
        removeAuthenticationCredentialsFromSessionStore(session->credentials);
      }
    } else {
      // With no authentication object to apply, the stored name and password are sent as Basic; a
      // missing part becomes an empty string.
      const auto& credentials = *session->credentials;
      auto* sessionUser = credentials.get(platform::net::HTTPAuthentication::kUsername);
      auto* sessionPass = credentials.get(platform::net::HTTPAuthentication::kPassword);
      addBasicAuthenticationHeaderWithUsername(sessionUser ? sessionUser->stringValue() : std::string(),
                                               sessionPass ? sessionPass->stringValue() : std::string());
      // The message is already made: the header goes onto it too.
      if (request_) request_->setHeaderFieldValue("Authorization", requestHeader("Authorization"));
    }
  }
  if (useSessionPersistence_) {
    if (auto proxy = findSessionProxyAuthenticationCredentials(); proxy && proxy->credentials) {
      if (!request_ || !request_->applyCredentials(proxy->authentication, *proxy->credentials)) {
        removeProxyAuthenticationCredentialsFromSessionStore(proxy->credentials);
      }
    }
  }
}

// --- One attempt ---

bool HTTPRequest::discoverProxy() {
  auto target = url();
  // Returns false only when proxy information was needed and could not be obtained; with no URL
  // there is nothing to look up.
  if (!target) return true;
  std::optional<std::vector<Dictionary>> proxies;
  // A script URL set on the request takes precedence over the system settings, which are then not
  // consulted.
  if (auto pac = PACurl()) {
    proxies = proxiesForURL(*target, *pac);
  } else {
    auto system = platform::net::ProxySettings::shared().proxiesForURL(*target);
    // Only the first system entry decides whether a script is used. If its URL does not parse,
    // proxies stays unset and the method returns false.
    if (!system.empty() && system.front().type == platform::net::ProxySettings::Proxy::Type::AutoConfigurationURL) {
      if (auto pacURL = URL::parse(system.front().autoConfigurationURL)) {
        proxies = proxiesForURL(*target, *pacURL);
      }
    } else {
      proxies.emplace();
      for (const auto& proxy : system) {
        Dictionary entry;
        // Other proxy types become an entry without host or port. The entry is still added, so the
        // order of the list is kept.
        if (proxy.type == platform::net::ProxySettings::Proxy::Type::HTTP ||
            proxy.type == platform::net::ProxySettings::Proxy::Type::HTTPS) {
          entry.set("host", platform::foundation::Value(proxy.host));
          entry.set("port", platform::foundation::Value(proxy.port));
        }
        proxies->push_back(std::move(entry));
      }
    }
  }
  if (!proxies) return false;
  if (!proxies->empty()) {
    // Only the first choice is used. An entry without a host sets an empty host and port 0, which
    // startRequest treats as a direct connection. An empty list leaves the current settings alone.
    const Dictionary& first = proxies->front();
    const auto* host = first.get("host");
    const auto* port = first.get("port");
    setProxyHost(host ? host->stringValue() : std::string());
    proxyPort_ = port ? port->intValue() : 0;
  }
  return true;
}

void HTTPRequest::startRequest() {
  // Held while the attempt is set up, so that a cancel taking the same lock cannot fall in the
  // middle. Each path that calls failWithError unlocks first.
  std::unique_lock lock(cancelledLock_);
  if (isCancelled()) return;
  requestStarted();
  downloadComplete_ = false;
  complete_ = false;
  totalBytesRead_ = 0;
  lastBytesRead_ = 0;
  // Redirects run through here again with a higher count. Keeping the first URL lets
  // currentURLIsSameOriginAsOriginal tell later whether the request has moved to another server.
  if (redirectCount_ == 0) {
    std::lock_guard fields(fieldsMutex_);
    originalURL_ = url_;
  }
  // Upload progress already reported by an earlier attempt is taken back before the counter is
  // cleared, since this attempt sends the body from the start.
  if (lastBytesSent_ > 0) removeUploadProgressSoFar();
  lastBytesSent_ = 0;
  if (shouldResetProgressIndicators_) {
    contentLength_ = 0;
    resetDownloadProgress(0);
  }
  {
    std::lock_guard fields(fieldsMutex_);
    responseHeaders_.reset();
    // The response is collected in memory only when no download destination is set.
    if (downloadDestinationPath_.empty()) rawResponseData_.emplace();
  }
  readStreamIsScheduled_ = false;
  // Remembered so that scheduling and unscheduling use the loop of the thread that started the
  // attempt.
  runLoop_ = &RunLoop::current();

  // The body stream and the read stream of this attempt.
  std::shared_ptr<HTTPInputStream> bodyStream;
  std::shared_ptr<HTTPStream> stream;
  std::string bodyFile = postBodyFilePath();
  auto body = postBody();
  if (shouldStreamPostDataFromDisk_ && fileExists(bodyFile)) {
    std::string compressedFile = compressedPostBodyFilePath();
    // The compressed copy is sent when there is one, matching the size measured in buildPostBody.
    bodyStream = HTTPInputStream::inputStreamWithFileAtPath(fileExists(compressedFile) ? compressedFile : bodyFile,
                                                           self());
  } else if (body && !body->empty()) {
    auto compressed = compressedPostBody();
    // Uses the same choice of bytes as the one behind postLength_, so the body agrees with the
    // Content-Length header.
    std::shared_ptr<const Data> bytes = shouldCompressRequestBody_ && compressed ? compressed : body;
    bodyStream = HTTPInputStream::inputStreamWithData(bytes, self());
  }
  if (bodyStream) {
    stream = HTTPStream::createForStreamedHTTPRequest(request_, bodyStream);
  } else {
    stream = HTTPStream::createForHTTPRequest(request_);
  }
  {
    std::lock_guard fields(fieldsMutex_);
    postBodyReadStream_ = bodyStream;
    readStream_ = stream;
  }
  if (!stream) {
    lock.unlock();
    failWithError(HTTPRequestError::make(HTTPRequestError::InternalErrorWhileBuildingRequest, "Unable to create read stream"));
    return;
  }
  if (!validatesSecureCertificate_) stream->setValidatesCertificateChain(false);
  // Discovery runs only when neither host nor port is set; a proxy given by the caller, or found
  // by an earlier attempt, is used as it is.
  if (proxyHost().empty() && proxyPort_ == 0) {
    if (!discoverProxy()) {
      {
        std::lock_guard fields(fieldsMutex_);
        readStream_.reset();
      }
      lock.unlock();
      failWithError(HTTPRequestError::make(HTTPRequestError::InternalErrorWhileBuildingRequest,
                                           "Unable to obtain information on proxy servers needed for request"));
      return;
    }
  }
  // A proxy needs both parts; a host with port 0 is not used.
  if (std::string host = proxyHost(); !host.empty() && proxyPort_ != 0) stream->setHTTPProxy(host, proxyPort_);

  std::shared_ptr<HTTPStream> oldStream;
  attachToPersistentConnection(oldStream);

  if (!readStreamIsScheduled_) {
    // While the bandwidth budget is used up the stream is opened but left off the run loop;
    // performThrottling schedules it once the wake-up time has passed.
    auto wakeUp = bandwidthWakeUpTime();
    if (!wakeUp || *wakeUp <= Clock::now()) scheduleReadStream();
  }
  // The stream belongs to the request and its callback refers back to it. A weak pointer keeps the
  // two from holding each other alive.
  std::weak_ptr<HTTPRequest> weak = self();
  bool started = stream->setClient(HTTPStream::kEventOpenCompleted | HTTPStream::kEventHasBytesAvailable |
                                       HTTPStream::kEventErrorOccurred | HTTPStream::kEventEndEncountered,
                                   [weak](HTTPStream& source, HTTPStream::Event event) {
                                     auto request = weak.lock();
                                     // Events of an attempt that was replaced are not this request's any more.
                                     if (!request || request->readStream().get() != &source) return;
                                     request->handleNetworkEvent(event);
                                   });
  started = started && stream->open();
  // The stream handed back by attachToPersistentConnection is closed only after the new one has
  // tried to open, whether or not that worked.
  if (oldStream && oldStream != stream) oldStream->close();
  if (!started) {
    // Cleared before the stream is torn down, so destroyReadStream already finds the connection
    // marked as not reusable.
    connectionCanBeReused_ = false;
    destroyReadStream();
    lock.unlock();
    failWithError(HTTPRequestError::make(HTTPRequestError::InternalErrorWhileBuildingRequest, "Unable to start HTTP connection"));
    return;
  }
  lock.unlock();

  // Without accurate progress the whole upload counts as a single unit.
  if (shouldResetProgressIndicators_) resetUploadProgress(showAccurateProgress_ ? postLength_.load() : 1);
  setLastActivityTime(Clock::now());
  auto keep = self();
  // The repeating timer holds a strong reference, which keeps the request alive while it runs.
  // Replacing it through setStatusTimer invalidates it and lets that reference go.
  setStatusTimer(Timer::schedule(kStatusTimerInterval, true, [keep](Timer&) { keep->updateStatus(); }));
  // On the main thread an asynchronous request returns and lets the main run loop deliver its
  // events. A request on its own thread, or a synchronous one, waits here until it completes.
  if (RunLoop::isMainThread() && !isSynchronous_) return;
  runUntilComplete();
}

void HTTPRequest::scheduleReadStream() {
  auto stream = readStream();
  if (!stream || readStreamIsScheduled_) return;
  // Restarts the activity clock, so time spent paused by throttling is not counted as inactivity
  // of the connection.
  setLastActivityTime(Clock::now());
  stream->scheduleWithRunLoop(runLoop_ ? *runLoop_ : RunLoop::current());
  readStreamIsScheduled_ = true;
}

void HTTPRequest::unscheduleReadStream() {
  auto stream = readStream();
  if (!stream || !readStreamIsScheduled_) return;
  // Has to be the loop the stream was scheduled on, which need not be the loop of the calling
  // thread.
  stream->unscheduleFromRunLoop(runLoop_ ? *runLoop_ : RunLoop::current());
  readStreamIsScheduled_ = false;
}

void HTTPRequest::setStatusTimer(std::shared_ptr<Timer> timer) {
  // The timers are swapped under the lock, but the old one is moved out and invalidated after it
  // is released. Passing the current timer again changes nothing, so it is not stopped by mistake.
  std::shared_ptr<Timer> old;
  {
    std::lock_guard lock(fieldsMutex_);
    if (statusTimer_ == timer) return;
    old = std::move(statusTimer_);
    statusTimer_ = std::move(timer);
  }
  // The old timer may hold the last reference to this request.
  auto keep = self();
  if (old) old->invalidate();
}

}  // namespace veltrin
