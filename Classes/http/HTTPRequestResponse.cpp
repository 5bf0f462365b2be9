// Reading the reply on the run loop of the attempt: stream events, the response head (status, headers,
// length, charset, cookies, redirects, keep-alive), the body into memory or a file, the end of a download,
// time-outs with retries, redirects (at most five) and the tear-down of an attempt.
#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>

#include "HTTPInputStream.h"
#include "HTTPRequest.h"
#include "HTTPRequestError.h"
#include "StringEncoding.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/UUID.h"
#include "platform/net/AsciiText.h"
#include "platform/net/CookieStorage.h"
#include "platform/net/HTTPAuthentication.h"
#include "platform/net/HTTPMessage.h"
#include "platform/net/TransportError.h"

namespace veltrin {

namespace ascii = platform::net::ascii;
using platform::foundation::Clock;
using platform::foundation::RunLoop;
using platform::net::HTTPStream;

namespace {

// Keeps the number and text of the std::error_code, so a failed filesystem call can be nested as
// the underlying error of a FileManagement one.
platform::foundation::Error fileSystemError(const std::error_code& code) {
  return platform::foundation::Error("NSPOSIXErrorDomain", code.value(), code.message());
}

bool sameOrigin(const platform::foundation::URL& a, const platform::foundation::URL& b) {
  return ascii::lowercase(a.scheme()) == ascii::lowercase(b.scheme()) &&
         ascii::lowercase(a.host()) == ascii::lowercase(b.host()) && a.effectivePort() == b.effectivePort();
}

// A Content-Length value as a 64-bit count; none when it is not one.
std::optional<std::uint64_t> parseContentLength(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Both tests are needed: a number past 64 bits sets ec, while "12abc" parses as 12 but stops
  // short of the end. A sign is refused too, as from_chars takes none for an unsigned value.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The scanner of the Keep-Alive rules: whitespace is skipped before each token.
struct KeepAliveScanner {
  std::string_view text;
  // Must not pass text.size(): substr in scanString throws for a start beyond the end.
  std::size_t at = 0;
  void skipSpace() {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  }
  bool scanString(std::string_view token) {
    skipSpace();
    if (text.substr(at, token.size()) != token) return false;
    at += token.size();
    return true;
  }
  // Leaves value untouched when no number stands here and puts the position back before any sign,
  // so the caller has to give value its default first.
  void scanInt(int& value) {
    skipSpace();
    std::size_t start = at;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
    if (at >= text.size() || !std::isdigit(static_cast<unsigned char>(text[at]))) {
      at = start;
      return;
    }
    int parsed = 0;
    // from_chars accepts a minus but not a plus, so a plus is stepped over. A number too large for
    // an int leaves value alone, yet the position still moves past its digits.
    auto [end, ec] = std::from_chars(text.data() + start + (text[start] == '+' ? 1 : 0), text.data() + text.size(), parsed);
    if (ec == std::errc()) value = parsed;
    at = static_cast<std::size_t>(end - text.data());
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
  }
  // Stops in front of the token, not behind it. When the token is missing the position goes to the
  // end, and the scans that follow find nothing.
  void scanUpTo(std::string_view token) {
    std::size_t found = text.find(token, at);
    at = found == std::string_view::npos ? text.size() : found;
  }
};

}  // namespace

// Entry point for stream events. The event is handled under cancelledLock_, but a redirect or an
// answer to a challenge waits until the lock is released, because either one goes on to another
// attempt.
void HTTPRequest::handleNetworkEvent(unsigned event) {
  // Holds a reference to the request for the whole call, since finishing or failing below may make
  // its owner let go of it.
  auto keep = self();
  {
    // handleStreamError ends in checkRequestStatus, which takes this lock again on the same
    // thread, so the mutex has to be a recursive one.
    std::lock_guard lock(cancelledLock_);
    // An event that was already on its way when the request ended or was cancelled is dropped
    // here.
    if (complete_ || isCancelled()) return;
    switch (event) {
      case HTTPStream::kEventEndEncountered: handleStreamComplete(); break;
      case HTTPStream::kEventErrorOccurred: handleStreamError(); break;
      case HTTPStream::kEventHasBytesAvailable: handleBytesAvailable(); break;
      default: break;
    }
    performThrottling();
  }
  if (downloadComplete_ && needsRedirect_) {
    performRedirect();
  } else if (downloadComplete_ && authenticationNeeded_ != 0) {
    attemptToApplyCredentialsAndResume();
  } else if (!inProgress_) {
    setStatusTimer(nullptr);
  }
}

void HTTPRequest::handleBytesAvailable() {
  // The head comes first because it sets contentLength_, which picks the buffer size, and
  // needsRedirect_, which decides whether the body is kept.
  if (!responseHeaders()) readResponseHeaders();
  auto stream = readStream();
  if (!stream || !stream->hasBytesAvailable()) return;
  std::size_t bufferSize = kDefaultReadBufferSize;
  std::uint64_t announced = contentLength_;
  if (announced > kLargeReadBufferSize) {
    bufferSize = kLargeReadBufferSize;
  } else if (announced > kMediumReadBufferSize) {
    bufferSize = kMediumReadBufferSize;
  }
  if (isBandwidthThrottled() && maxBandwidthPerSecond() > 0) {
    std::int64_t allowance = bandwidthAllowanceThisSecond();
    // Under throttling one read takes at most a quarter of what is left for this second: an
    // allowance of 1000 gives 250 bytes. An allowance of 3 divides to 0 and a negative one is
    // overspent, and both end up as 1 byte, so the buffer is never empty.
    if (allowance < 0) {
      bufferSize = 1;
    } else if (static_cast<std::uint64_t>(allowance / 4) < bufferSize) {
      bufferSize = static_cast<std::size_t>(allowance / 4);
    }
    if (bufferSize < 1) bufferSize = 1;
  }
  Data buffer(bufferSize);
  long long n = stream->read(buffer.data(), buffer.size());
  if (n < 0) {
    handleStreamError();
    return;
  }
  if (n == 0) return;
  auto count = static_cast<std::size_t>(n);
  totalBytesRead_ += count;
  // Restarts the idle period that shouldTimeOut measures.
  setLastActivityTime(Clock::now());
  incrementBandwidthUsedInLastSecond(count);
  // The body of a redirect reply is counted but not stored, or it would be appended to the partial
  // file that the next attempt means to resume.
  if (needsRedirect_ && shouldRedirect_ && allowResumeForFileDownloads_) return;
  std::lock_guard lock(fieldsMutex_);
  if (!downloadDestinationPath_.empty()) {
    if (!fileDownloadOutputStream_) {
      const char* mode = "wb";
      if (temporaryFileDownloadPath_.empty()) {
        temporaryFileDownloadPath_ =
            platform::foundation::Paths::temporaryDirectory() + "/" + platform::foundation::UUID::newString();
      } else if (allowResumeForFileDownloads_) {
        // A path that is already set may name a partial download, so new bytes go after the old
        // ones. Without resuming, "wb" empties the file and starts over.
        mode = "ab";
      }
      fileDownloadOutputStream_ = std::fopen(temporaryFileDownloadPath_.c_str(), mode);
    }
    if (fileDownloadOutputStream_) std::fwrite(buffer.data(), 1, count, fileDownloadOutputStream_);
  } else {
    // Created with the first bytes, so a reply without a body leaves no data object at all.
    if (!rawResponseData_) rawResponseData_.emplace();
    rawResponseData_->insert(rawResponseData_->end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(count));
  }
}

void HTTPRequest::readResponseHeaders() {
  authenticationNeeded_ = 0;
  auto stream = readStream();
  if (!stream) return;
  auto head = stream->responseHeader();
  // Nothing is stored for an unfinished head, so responseHeaders() stays empty and the next event
  // tries again.
  if (!head || !head->isHeaderComplete()) return;
  Headers headers;
  for (const auto& [name, value] : head->allHeaderFields().toDictionary()) headers.emplace_back(name, value.stringValue());
  int status = head->responseStatusCode();
  {
    std::lock_guard lock(fieldsMutex_);
    responseHeaders_ = headers;
    responseStatusMessage_ = head->responseStatusLine();
  }
  responseStatusCode_ = status;
  // 0 means no challenge, 1 one from the server and 2 one from a proxy. For 1 and 2 the length,
  // charset, cookie and redirect steps below are skipped.
  if (status == 401) authenticationNeeded_ = 1;
  if (status == 407) authenticationNeeded_ = 2;

  if (authenticationNeeded_ == 0) {
    // Credentials the server took without a challenge are remembered for this session.
    std::string user = username();
    std::string pass = password();
    if (!requestAuthentication_ && !user.empty() && !pass.empty() && useSessionPersistence_) {
      SessionCredentials entry;
      entry.credentials = std::make_shared<const Dictionary>(
          Dictionary{{platform::net::HTTPAuthentication::kUsername, platform::foundation::Value(user)},
                     {platform::net::HTTPAuthentication::kPassword, platform::foundation::Value(pass)}});
      entry.url = url();
      entry.authenticationScheme = platform::net::HTTPAuthentication::kSchemeBasic;
      storeAuthenticationCredentialsInSessionStore(entry);
    }

    auto main = mainRequest();
    auto lengthText = head->headerFieldValue("Content-Length");
    // Read as 64 bits: bodies past 2 GiB keep their size.
    std::optional<std::uint64_t> length = lengthText ? parseContentLength(*lengthText) : std::nullopt;
    bool progressFlags = showAccurateProgress_ && shouldResetProgressIndicators_;
    // A HEAD request made for another request also ignores a length of 20 when compressed replies
    // are allowed and progress is accurate. The main request then falls back to coarse progress.
    bool treatAsAbsent = !length || (main && allowCompressedResponse_ && *length == 20 && progressFlags);
    if (treatAsAbsent) {
      if (progressFlags) {
        if (main) main->setShowAccurateProgress(false);
        // Adds one unit to the queue's download size, matching the single unit
        // updateDownloadProgress reports when no length is known.
        resetDownloadProgress(1);
      }
    } else {
      contentLength_ = *length;
      if (main) main->contentLength_ = *length;
      // When a download resumes, the length covers only the remainder: 700 bytes on disk and a
      // length of 300 give a total of 1000, the same sum updateDownloadProgress works towards.
      if (progressFlags) resetDownloadProgress(*length + partialDownloadSize_);
    }

    unsigned encoding = defaultResponseEncoding_;
    if (auto type = head->headerFieldValue("Content-Type")) {
      std::size_t marker = type->find("charset=");
      // Needs something before the marker and at least one character after its 8. "text/html;
      // charset=utf-8; x=1" yields "utf-8", cut at the semicolon, and an unknown name leaves the
      // default encoding in place.
      if (marker != std::string::npos && marker > 0 && marker + 8 < type->size()) {
        std::string name = type->substr(marker + 8);
        name = name.substr(0, name.find(';'));
        if (auto known = StringEncoding::fromIANACharSetName(name)) encoding = *known;
      }
    }
    responseEncoding_ = encoding;

    if (auto target = url()) {
      auto cookies = HTTPCookie::cookiesWithResponseHeaderFields(head->allHeaderFields(), *target, Clock::now());
      {
        std::lock_guard lock(fieldsMutex_);
        responseCookies_ = cookies;
      }
      if (useCookiePersistence_) {
        platform::net::CookieStorage::shared().setCookies(cookies, *target);
        for (const auto& cookie : cookies) addSessionCookie(cookie);
      }
    }

    auto location = head->headerFieldValue("Location");
    // Follows 301, 302, 303 and 307. Any other status, such as 300 or 304, is delivered as the
    // final reply even if it has a Location.
    if (shouldRedirect_ && location && ((status > 300 && status < 304) || status == 307)) {
      prepareRedirect(status, *location);
    }
  }
  // Outside the block above, so a 401 or 407 reply can keep its connection open as well.
  if (shouldAttemptPersistentConnection_) applyKeepAliveRules(*head);
}

// Only rewrites the request for its next address; performRedirect sends it once this reply has
// been read to its end.
void HTTPRequest::prepareRedirect(int status, const std::string& location) {
  auto current = url();
  std::optional<URL> target = current ? URL::resolve(location, *current) : std::nullopt;
  // A 307 keeps the method and body, a 303 turns into a GET, and 301 and 302 do so too unless RFC
  // 2616 behaviour was asked for.
  bool keepMethod = status == 307 || (shouldUseRFC2616RedirectBehaviour_ && status != 303);
  if (!keepMethod) {
    setRequestMethod("GET");
    std::lock_guard lock(fieldsMutex_);
    postBody_.reset();
    compressedPostBody_.reset();
    // A GET carries no body: not the body file either.
    shouldStreamPostDataFromDisk_ = false;
    postLength_ = 0;
    // The built headers belonged to the request with a body, so they are dropped and marked as not
    // built.
    requestHeaders_.reset();
    haveBuiltRequestHeaders_ = false;
  }
  setURL(target);
  needsRedirect_ = true;
  setRequestCookies({});
  if (keepMethod) {
    // The kept headers go to the new address as they are, so what belonged to the old one leaves them:
    // its cookies always, its Authorization when the scheme, host or port changes.
    {
      std::lock_guard lock(fieldsMutex_);
      if (requestHeaders_) {
        // A missing address on either side counts as another origin, so Authorization is removed
        // in doubt.
        bool crossOrigin = !current || !target || !sameOrigin(*current, *target);
        std::erase_if(*requestHeaders_, [crossOrigin](const auto& field) {
          std::string name = ascii::lowercase(field.first);
          return name == "cookie" || (crossOrigin && name == "authorization");
        });
      }
    }
    // Has to follow the removal above, which would otherwise take the new address's cookies out
    // again.
    applyCookieHeader();
  }
}

// Sets connectionCanBeReused_, which makes the tear-down leave the stream open, and
// closeStreamTime_, the seconds the idle connection stays in the pool. HTTP/1.0 must ask for
// keep-alive, while later versions have it unless they say close.
void HTTPRequest::applyKeepAliveRules(const platform::net::HTTPMessage& head) {
  std::string connection = ascii::lowercase(head.headerFieldValue("Connection").value_or(""));
  if ((head.version() == platform::net::HTTPMessage::kVersion1_0 && connection != "keep-alive") || connection == "close") {
    return;
  }
  auto keepAlive = head.headerFieldValue("Keep-Alive");
  if (!keepAlive) {
    connectionCanBeReused_ = true;
    closeStreamTime_ = 60;
    return;
  }
  int timeout = 0;
  int max = 0;
  KeepAliveScanner scanner{*keepAlive};
  scanner.scanString("timeout=");
  scanner.scanInt(timeout);
  scanner.scanUpTo("max=");
  scanner.scanString("max=");
  scanner.scanInt(max);
  // "timeout=15, max=100" keeps the connection for 15 seconds. "timeout=15, max=5" does not keep
  // it, and neither does "timeout=15" alone, since max then stays 0.
  if (max > 5) {
    connectionCanBeReused_ = true;
    closeStreamTime_ = timeout;
  }
}

// Ends one attempt: takes the final counts, puts a downloaded file in place, gives the connection
// back and, unless a redirect or challenge follows, reports the result.
void HTTPRequest::handleStreamComplete() {
  downloadComplete_ = true;
  // A reply without a body may end before any bytes event, so its head is still unread here.
  if (!responseHeaders()) readResponseHeaders();
  std::optional<Error> fileError;
  {
    std::lock_guard progress(progressLock());
    if (auto stream = readStream()) totalBytesSent_ = stream->requestBytesWrittenCount();
    // Set before the progress update, because with coarse progress the indicators move only once
    // the request is complete.
    complete_ = true;
    updateProgressIndicators();
    std::shared_ptr<HTTPInputStream> body;
    {
      std::lock_guard lock(fieldsMutex_);
      // Taken out under the lock and closed outside it, so the lock is not held during the close.
      body = std::move(postBodyReadStream_);
    }
    if (body) body->close();
    // A redirect that keeps the body sends the body file again; it goes when the request ends.
    if (didCreateTemporaryPostDataFile_ && authenticationNeeded_ == 0 && !needsRedirect_) removePostDataFile();
    std::string partial = temporaryFileDownloadPath();
    if (!partial.empty()) {
      {
        std::lock_guard lock(fieldsMutex_);
        if (fileDownloadOutputStream_) {
          // Closing writes out what stdio still buffers, so it must come before the file is
          // unpacked or moved.
          std::fclose(fileDownloadOutputStream_);
          fileDownloadOutputStream_ = nullptr;
        }
      }
      // With resuming on, the partial file stays where it is across a redirect for the next
      // attempt to extend.
      if (!(shouldRedirect_ && needsRedirect_ && allowResumeForFileDownloads_)) {
        std::string destination = downloadDestinationPath();
        if (isResponseCompressed()) {
          int result = uncompressZippedDataFromFile(partial, destination);
          if (result != 0) {
            fileError = HTTPRequestError::make(HTTPRequestError::FileManagement,
                                               "Decompression of " + partial + " failed with code " +
                                                   std::to_string(static_cast<short>(result)));
          }
          // The compressed file goes whether or not unpacking worked.
          removeTemporaryDownloadFile();
        } else {
          std::error_code code;
          if (std::filesystem::exists(destination, code)) {
            if (!std::filesystem::remove(destination, code)) {
              fileError = HTTPRequestError::make(HTTPRequestError::FileManagement,
                                                 "Unable to remove file at path '" + destination + "'",
                                                 fileSystemError(code));
            }
          }
          if (!fileError) {
            std::filesystem::rename(partial, destination, code);
            if (code == std::errc::cross_device_link) {
              // Another file system: copy, then remove the partial file.
              code.clear();
              // The partial file is removed only after a full copy. A failure of either step lands
              // in code and is reported below.
              if (std::filesystem::copy_file(partial, destination, code)) std::filesystem::remove(partial, code);
            }
            if (code) {
              fileError = HTTPRequestError::make(HTTPRequestError::FileManagement,
                                                 "Failed to move file from '" + partial + "' to '" + destination + "'",
                                                 fileSystemError(code));
            }
          }
          setTemporaryFileDownloadPath("");
        }
      }
    }
  }
  // Goes before destroyReadStream, so the pool entry is free and has its expiry time by the time
  // the stream is let go.
  endPersistentConnectionUse();
  if (authenticationNeeded_ == 0) destroyReadStream();
  // Neither case is the end of the request: handleNetworkEvent carries on from here, and the owner
  // hears nothing yet.
  if (needsRedirect_ || authenticationNeeded_ != 0) return;
  // Reported only now, when the progress lock is released and the connection has been given back.
  if (fileError) {
    failWithError(fileError);
  } else {
    requestFinished();
  }
  markAsFinished();
}

void HTTPRequest::handleStreamError() {
  auto stream = readStream();
  // Read before cancelLoad, which takes the stream away from the request.
  std::optional<Error> streamError = stream ? stream->error() : std::nullopt;
  cancelLoad();
  complete_ = true;
  // An error recorded earlier is the real cause and is not overwritten; the request is then only
  // marked as finished.
  if (!error()) {
    std::string description = "A connection failure occurred";
    if (streamError && streamError->domain == platform::net::TransportError::kOSStatusDomain &&
        streamError->code >= -9818 && streamError->code <= -9800) {
      description += ": SSL problem (possibily a bad/expired/self-signed certificate)";
    }
    failWithError(streamError ? HTTPRequestError::make(HTTPRequestError::ConnectionFailure, description, *streamError)
                              : HTTPRequestError::make(HTTPRequestError::ConnectionFailure, description));
  } else {
    markAsFinished();
  }
  checkRequestStatus();
}

// Checks the request and, once it is no longer in progress, removes the status timer and wakes its
// run loop, which might otherwise sleep on without noticing the end.
void HTTPRequest::updateStatus() {
  checkRequestStatus();
  if (!inProgress_) {
    setStatusTimer(nullptr);
    RunLoop::wakeUpIfAlive(runLoop_);
  }
}

void HTTPRequest::checkRequestStatus() {
  std::unique_lock lock(cancelledLock_);
  if (isCancelled() || complete_) return;
  performThrottling();
  // The limit on the whole run is tested before the idle limit and is not retried.
  if (hasRunTooLong()) {
    failWithError(HTTPRequestError::timedOut());
    cancelLoad();
    complete_ = true;
    return;
  }
  if (shouldTimeOut()) {
    // With a retry limit of 2, the first and second idle time-outs start a new attempt and the
    // third fails the request.
    if (retryCount_ < numberOfTimesToRetryOnTimeout_) {
      ++retryCount_;
      unscheduleReadStream();
      // Released first so the new attempt does not start under the lock.
      lock.unlock();
      startRequest();
      return;
    }
    failWithError(HTTPRequestError::timedOut());
    cancelLoad();
    complete_ = true;
    return;
  }
  if (auto stream = readStream()) {
    if (postLength_ > 0) {
      // The count from the previous check moves to lastBytesSent_ before a new one is fetched, so
      // their difference is what was sent in between: 1000 and then 1500 gives 500.
      // updateUploadProgress relies on the same pair.
      if (totalBytesSent_ > lastBytesSent_) {
        setLastActivityTime(Clock::now());
        lastBytesSent_ = totalBytesSent_.load();
      }
      totalBytesSent_ = stream->requestBytesWrittenCount();
      if (totalBytesSent_ > lastBytesSent_) incrementBandwidthUsedInLastSecond(totalBytesSent_ - lastBytesSent_);
    }
    updateProgressIndicators();
  }
}

bool HTTPRequest::shouldTimeOut() {
  auto last = lastActivityTime();
  double limit = timeOutSeconds_;
  // Without a scheduled stream, a recorded activity or a positive limit there is nothing to
  // measure, so a limit of 0 turns the time-out off.
  if (!readStream() || !readStreamIsScheduled_ || !last || limit <= 0) return false;
  double idle = Clock::now() - *last;
  if (idle <= limit) return false;
  // With a limit of 10 seconds, a request without a body, or one whose count has passed the
  // buffered part, times out after 10 idle seconds. Other uploads get 15.
  if (postLength_ == 0 || (uploadBufferSize_ > 0 && totalBytesSent_ > uploadBufferSize_)) return true;
  // Part of the body may still sit in buffers the count cannot see.
  return idle > 1.5 * limit;
}

bool HTTPRequest::hasRunTooLong() const {
  double limit = wholeTimeOutSeconds_;
  // Uses the monotonic clock, so a change of the system time cannot end a run early; runStartTime_
  // must come from the same clock.
  return limit > 0 && Clock::monotonic() - runStartTime_ > limit;
}

void HTTPRequest::performRedirect() {
  {
    std::lock_guard lock(cancelledLock_);
    complete_ = true;
    // Left set, it would make the end of the next reply look like another redirect.
    needsRedirect_ = false;
    ++redirectCount_;
    // The count is raised before the test, so a redirect numbered exactly kMaximumRedirects is
    // still followed and the one after it fails.
    if (redirectCount_ > kMaximumRedirects) {
      failWithError(HTTPRequestError::tooManyRedirects());
      complete_ = true;
      return;
    }
  }
  // Runs the request again with the address prepareRedirect set, after cancelledLock_ has been
  // released.
  main();
}

// --- Tear-down ---

void HTTPRequest::cancelLoad() {
  destroyReadStream();
  std::shared_ptr<HTTPInputStream> body;
  {
    std::lock_guard lock(fieldsMutex_);
    body = std::move(postBodyReadStream_);
  }
  if (body) body->close();
  bool hadBody = false;
  {
    std::lock_guard lock(fieldsMutex_);
    if (rawResponseData_) {
      rawResponseData_.reset();
      hadBody = true;
    } else if (!temporaryFileDownloadPath_.empty() && fileDownloadOutputStream_) {
      std::fclose(fileDownloadOutputStream_);
      fileDownloadOutputStream_ = nullptr;
    }
  }
  // With resuming on, the partial file survives the cancel, so a later attempt can append to it.
  if (!hadBody && !temporaryFileDownloadPath().empty() && !allowResumeForFileDownloads_) removeTemporaryDownloadFile();
  // While a challenge is open the body file is kept, because the request has to send it again.
  if (authenticationNeeded_ == 0 && didCreateTemporaryPostDataFile_) {
    removePostDataFile();
    didCreateTemporaryPostDataFile_ = false;
  }
  std::lock_guard lock(fieldsMutex_);
  // The next attempt reads a head only when none is stored.
  responseHeaders_.reset();
}

void HTTPRequest::destroyReadStream() {
  std::shared_ptr<HTTPStream> stream;
  {
    std::lock_guard lock(fieldsMutex_);
    // Moving the pointer out under the lock means one caller does the tear-down; a second call
    // finds nothing and returns.
    stream = std::move(readStream_);
  }
  if (!stream) return;
  bool reusable = connectionCanBeReused_;
  if (!reusable) readStreamIsScheduled_ = false;
  RunLoop* loop = runLoop_;
  // Captures the stream, flag and loop by value and not the request, which may be gone by the time
  // the loop runs this.
  auto teardown = [stream, reusable, loop] {
    // The client goes first, so no further event reaches the request. A reusable stream then stays
    // scheduled and open for the pool.
    stream->setClient(0, nullptr);
    if (!reusable) {
      if (loop) stream->unscheduleFromRunLoop(*loop);
      stream->close();
    }
  };
  // A stream belongs to the loop that carries it: a cancel from another thread tears it down there.
  if (!loop || &RunLoop::current() == loop) {
    teardown();
  } else if (!RunLoop::postIfAlive(loop, teardown)) {
    // The stream's thread has ended and its loop with it: close the stream here.
    stream->setClient(0, nullptr);
    if (!reusable) stream->close();
  }
}

void HTTPRequest::removeTemporaryDownloadFile() {
  std::string path = temporaryFileDownloadPath();
  if (path.empty()) return;
  struct stat info {};
  // A file that is already gone is no error. The path is cleared below even when deleting fails,
  // so it is not tried twice.
  if (::stat(path.c_str(), &info) == 0 && ::unlink(path.c_str()) != 0) {
    failWithError(HTTPRequestError::make(HTTPRequestError::FileManagement,
                                         "Failed to delete file at path '" + path + "'",
                                         HTTPRequestError::posix(errno)));
  }
  setTemporaryFileDownloadPath("");
}

// Deletes the plain and the compressed body file separately, so a failure on one does not spare
// the other. Unlike the download clean-up, a file that is missing counts as a failure. Clearing
// both paths makes a repeated call do nothing.
void HTTPRequest::removePostDataFile() {
  std::string path = postBodyFilePath();
  if (!path.empty()) {
    if (::unlink(path.c_str()) != 0) {
      failWithError(HTTPRequestError::make(HTTPRequestError::FileManagement,
                                           "Failed to delete file at path '" + path + "'",
                                           HTTPRequestError::posix(errno)));
    }
    setPostBodyFilePath("");
  }
  std::string compressed = compressedPostBodyFilePath();
  if (!compressed.empty()) {
    if (::unlink(compressed.c_str()) != 0) {
      failWithError(HTTPRequestError::make(HTTPRequestError::FileManagement,
                                           "Failed to delete file at path '" + compressed + "'",
                                           HTTPRequestError::posix(errno)));
    }
    std::lock_guard lock(fieldsMutex_);
    compressedPostBodyFilePath_.clear();
  }
}

}  // namespace veltrin
