// The request object: defaults, class-level state, starting, cancelling, failing, reporting and copying.
#include "HTTPRequest.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <typeinfo>

#include "HTTPInputStream.h"
#include "HTTPRequestDelegate.h"
#include "HTTPRequestError.h"
#include "HTTPRequestQueueHooks.h"
#include "StringEncoding.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/ProgramEnd.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/Timer.h"
#include "platform/net/AsciiText.h"
#include "platform/net/HTTPMessage.h"

namespace veltrin {

using platform::foundation::Clock;
using platform::foundation::RunLoop;
using platform::foundation::Timer;

namespace {

// A request running on a thread of its own keeps that thread until it ends: the program's end cancels it.
platform::foundation::ProgramEnd::UnderWay cancelledAtProgramEnd(std::weak_ptr<HTTPRequest> request) {
  // The callback holds the request weakly, so being registered does not keep it alive. The
  // returned object is kept in a local variable around main(), which ties the registration to the
  // run.
  return platform::foundation::ProgramEnd::UnderWay([request] {
    if (auto running = request.lock()) running->cancel();
  });
}

}  // namespace

// Fields that other threads read are copied out under fieldsMutex_.
#define VELTRIN_LOCKED_GETTER(Type, getter, field) \
  Type HTTPRequest::getter() const {               \
    std::lock_guard lock(fieldsMutex_);            \
    return field;                                  \
  }

// Delegates, progress indicators and the queue are held weakly. Replacing one waits for a cancel or a
// network event in progress (both hold the cancel lock), so neither reports to a half-replaced listener.
#define VELTRIN_LOCKED_WEAK_REFERENCE(Type, getter, setter, field) \
  std::shared_ptr<Type> HTTPRequest::getter() const {              \
    std::lock_guard lock(fieldsMutex_);                            \
    return field.lock();                                           \
  }                                                                \
  void HTTPRequest::setter(std::weak_ptr<Type> value) {            \
    std::lock_guard cancelled(cancelledLock_);                     \
    std::lock_guard lock(fieldsMutex_);                            \
    field = std::move(value);                                      \
  }

namespace {

// The plain mutexes must not be taken twice by one thread: code holding connectionPool must not
// call connectionInfo() or failWithError(), which may take it themselves. The recursive ones may
// be taken again by the thread that holds them.
struct ClassLocks {
  std::mutex connectionPool;
  std::recursive_mutex progress;
  std::mutex bandwidthThrottling;
  std::recursive_mutex sessionCookies;
  std::recursive_mutex sessionCredentials;
  std::recursive_mutex credentialsPrompt;
};

// One set of locks serves all requests of the process. Being a local static, it is built at the
// first call, and the language makes that first call thread-safe.
ClassLocks& classLocks() {
  static ClassLocks locks;
  return locks;
}

// The value is read once, when a request is constructed, so a later change affects new requests
// only.
std::atomic<double>& defaultTimeOut() {
  static std::atomic<double> seconds{120.0};
  return seconds;
}

std::string exceptionName(const std::exception& e) {
  int status = 0;
  // __cxa_demangle returns a buffer from malloc that the caller must release with free, which
  // accepts null as well. When it fails the raw type name is used: St13runtime_error instead of
  // std::runtime_error.
  char* demangled = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : typeid(e).name();
  std::free(demangled);
  return name;
}

}  // namespace

// These accessors only return the shared mutex; taking and releasing it is up to the caller.
std::mutex& HTTPRequest::connectionPoolLock() { return classLocks().connectionPool; }
std::recursive_mutex& HTTPRequest::progressLock() { return classLocks().progress; }
std::mutex& HTTPRequest::bandwidthThrottlingLock() { return classLocks().bandwidthThrottling; }
std::recursive_mutex& HTTPRequest::sessionCookiesLock() { return classLocks().sessionCookies; }
std::recursive_mutex& HTTPRequest::sessionCredentialsLock() { return classLocks().sessionCredentials; }
std::recursive_mutex& HTTPRequest::credentialsPromptLock() { return classLocks().credentialsPrompt; }

double HTTPRequest::defaultTimeOutSeconds() { return defaultTimeOut(); }
void HTTPRequest::setDefaultTimeOutSeconds(double seconds) { defaultTimeOut() = seconds; }

// A missing URL is accepted here and turns into a failure only when main() runs. The default
// selectors call the delegate's standard methods until a setter replaces them.
HTTPRequest::HTTPRequest(std::optional<URL> url) : url_(std::move(url)), timeOutSeconds_(defaultTimeOut().load()) {
  didStartSelector_ = [](HTTPRequestDelegate& delegate, HTTPRequest& request) { delegate.requestStarted(request); };
  didFinishSelector_ = [](HTTPRequestDelegate& delegate, HTTPRequest& request) { delegate.requestFinished(request); };
  didFailSelector_ = [](HTTPRequestDelegate& delegate, HTTPRequest& request) { delegate.requestFailed(request); };
  // This builds the locks before the first request is complete. Statics are destroyed in reverse
  // order, so a request with static lifetime can still take the pool lock in its destructor.
  classLocks();
}

std::shared_ptr<HTTPRequest> HTTPRequest::requestWithURL(std::optional<URL> url) {
  // Shared ownership matters: without it self() is null, and reports to the delegate and the queue
  // are dropped.
  return std::make_shared<HTTPRequest>(std::move(url));
}

HTTPRequest::~HTTPRequest() {
  // The timer is stopped before anything else is torn down, so it cannot fire into a
  // half-destroyed request.
  if (statusTimer_) statusTimer_->invalidate();
  statusTimer_.reset();
  authenticationNeeded_ = 0;
  request_.reset();
  requestAuthentication_.reset();
  proxyAuthentication_.reset();
  cancelLoad();
  {
    // A request that ends mid-attempt leaves no entry marked as in use.
    std::lock_guard pool(connectionPoolLock());
    if (connectionInfo_) connectionInfo_->request.reset();
  }
  // The two stdio handles are raw pointers owned by the request, so they have to be closed by
  // hand.
  if (postBodyWriteStream_) std::fclose(postBodyWriteStream_);
  if (fileDownloadOutputStream_) std::fclose(fileDownloadOutputStream_);
}

std::shared_ptr<HTTPRequest> HTTPRequest::self() {
  // Locking the weak pointer gives null for a request without a shared owner or already in its
  // destructor, where shared_from_this() would throw.
  return std::static_pointer_cast<HTTPRequest>(weak_from_this().lock());
}

std::shared_ptr<HTTPRequest> HTTPRequest::makeRequestOfSameClass(std::optional<URL> url) const {
  return std::make_shared<HTTPRequest>(std::move(url));
}

// The new request takes over only the URL. Its link to the main request silences its own start and
// finish reports, redirects its failure to the main request and makes main() skip building a body
// for it.
std::shared_ptr<HTTPRequest> HTTPRequest::HEADRequest() {
  auto head = makeRequestOfSameClass(url());
  head->setRequestMethod("HEAD");
  head->setMainRequest(self());
  return head;
}

std::shared_ptr<HTTPRequest> HTTPRequest::copy() const {
  auto target = makeRequestOfSameClass(url());
  copySettingsInto(*target);
  return target;
}

// Settings are copied, but results and run state such as the error, the reply and the completion
// flag are not. The queue is left out too, so a copy reports to no queue until it is added to one.
void HTTPRequest::copySettingsInto(HTTPRequest& target) const {
  // scoped_lock takes both mutexes without risk of deadlock, even if two requests are being copied
  // into each other at the same time.
  std::scoped_lock lock(fieldsMutex_, target.fieldsMutex_);
  target.delegate_ = delegate_;
  target.requestMethod_ = requestMethod_;
  // Only the pointer is copied: both requests share one body object, and a change made through
  // either shows in the other.
  target.postBody_ = postBody_;
  target.shouldStreamPostDataFromDisk_ = shouldStreamPostDataFromDisk_.load();
  target.postBodyFilePath_ = postBodyFilePath_;
  target.requestHeaders_ = requestHeaders_;
  target.requestCookies_ = requestCookies_;
  target.userInfo_ = userInfo_;
  target.useCookiePersistence_ = useCookiePersistence_.load();
  target.useKeychainPersistence_ = useKeychainPersistence_.load();
  target.useSessionPersistence_ = useSessionPersistence_.load();
  target.allowCompressedResponse_ = allowCompressedResponse_.load();
  target.downloadDestinationPath_ = downloadDestinationPath_;
  target.temporaryFileDownloadPath_ = temporaryFileDownloadPath_;
  target.username_ = username_;
  target.password_ = password_;
  target.domain_ = domain_;
  target.proxyUsername_ = proxyUsername_;
  target.proxyPassword_ = proxyPassword_;
  target.proxyDomain_ = proxyDomain_;
  target.proxyHost_ = proxyHost_;
  target.proxyPort_ = proxyPort_.load();
  target.uploadProgressDelegate_ = uploadProgressDelegate_;
  target.downloadProgressDelegate_ = downloadProgressDelegate_;
  target.shouldPresentAuthenticationDialog_ = shouldPresentAuthenticationDialog_.load();
  target.shouldPresentProxyAuthenticationDialog_ = shouldPresentProxyAuthenticationDialog_.load();
  target.postLength_ = postLength_.load();
  // This flag goes along with the body and its length, so a copy of a built request counts as
  // built as well.
  target.haveBuiltPostBody_ = haveBuiltPostBody_.load();
  target.didStartSelector_ = didStartSelector_;
  target.didFinishSelector_ = didFinishSelector_;
  target.didFailSelector_ = didFailSelector_;
  target.timeOutSeconds_ = timeOutSeconds_.load();
  target.wholeTimeOutSeconds_ = wholeTimeOutSeconds_.load();
  target.shouldResetProgressIndicators_ = shouldResetProgressIndicators_.load();
  target.showAccurateProgress_ = showAccurateProgress_.load();
  target.defaultResponseEncoding_ = defaultResponseEncoding_.load();
  target.allowResumeForFileDownloads_ = allowResumeForFileDownloads_.load();
  target.useHTTPVersionOne_ = useHTTPVersionOne_.load();
  target.shouldRedirect_ = shouldRedirect_.load();
  target.validatesSecureCertificate_ = validatesSecureCertificate_.load();
  target.PACurl_ = PACurl_;
  target.shouldPresentCredentialsBeforeChallenge_ = shouldPresentCredentialsBeforeChallenge_.load();
  target.numberOfTimesToRetryOnTimeout_ = numberOfTimesToRetryOnTimeout_.load();
  target.shouldUseRFC2616RedirectBehaviour_ = shouldUseRFC2616RedirectBehaviour_.load();
}

// --- Running ---

void HTTPRequest::startSynchronous() {
  inProgress_ = true;
  runStartTime_ = Clock::monotonic();
  try {
    if (!isCancelled() && !complete_) {
      isSynchronous_ = true;
      auto underWay = cancelledAtProgramEnd(self());
      main();
    }
  } catch (const std::exception& e) {
    // An exception thrown while running becomes an ordinary failure, so it reaches the delegate
    // instead of the caller.
    failWithException(e);
  }
  inProgress_ = false;
}

// Despite the name, main() runs on the thread that calls this; start() is what supplies a separate
// thread.
void HTTPRequest::startAsynchronous() {
  inProgress_ = true;
  runStartTime_ = Clock::monotonic();
  try {
    if (isCancelled() || complete_) {
      // A request that has ended does not run again, nor does it read as executing.
      inProgress_ = false;
      announceStateChange();
      return;
    }
    // In flight the request keeps itself alive; markAsFinished lets go.
    if (auto keep = self()) {
      std::lock_guard lock(fieldsMutex_);
      // This is a deliberate reference cycle: the request owns itself, so it outlives a caller
      // that drops it. A path that ends the request without markAsFinished() would leave it in
      // memory for good.
      inFlightHold_ = keep;
    }
    announceStateChange();
    auto underWay = cancelledAtProgramEnd(self());
    main();
  } catch (const std::exception& e) {
    failWithException(e);
  }
}

void HTTPRequest::start() {
  // The thread's closure owns the request until the run returns. The request must already have a
  // shared owner, because the closure calls through this pointer.
  auto keep = self();
  platform::foundation::Thread::detach([keep] { keep->startAsynchronous(); });
}

// Builds two nested errors: the outer one carries the exception's type name, the inner one its
// message. The message is also stored as the failure reason, so it can be read without unwrapping.
void HTTPRequest::failWithException(const std::exception& e) {
  Error details = HTTPRequestError::make(HTTPRequestError::UnhandledException, e.what());
  Error error = HTTPRequestError::make(HTTPRequestError::UnhandledException, exceptionName(e), details);
  error.userInfo.set(HTTPRequestError::kFailureReasonKey, platform::foundation::Value(std::string(e.what())));
  failWithError(error);
}

void HTTPRequest::main() {
  complete_ = false;
  if (error()) {
    failWithError(std::nullopt);
    return;
  }
  auto target = url();
  if (!target) {
    failWithError(HTTPRequestError::unableToCreateRequest());
    return;
  }
  auto main = mainRequest();
  // A HEAD request made for another request has no body of its own to build.
  if (!main) buildPostBody();
  {
    // The message is created before the lock is taken, because requestMethod() locks fieldsMutex_
    // itself.
    auto message = platform::net::HTTPMessage::createRequest(
        requestMethod(), *target,
        useHTTPVersionOne_ ? platform::net::HTTPMessage::kVersion1_0 : platform::net::HTTPMessage::kVersion1_1);
    std::lock_guard lock(fieldsMutex_);
    request_ = std::move(message);
  }
  // The lock is already released here, which failWithError() needs, as it reads and sets the error
  // under the same mutex.
  if (!request_) {
    failWithError(HTTPRequestError::unableToCreateRequest());
    return;
  }
  // The main request's headers are built first, so they exist by the time this request builds its
  // own.
  if (main) main->buildRequestHeaders();
  buildRequestHeaders();
  applyAuthorizationHeader();
  // The copy into the message comes last, so that headers stored by the steps above are sent too.
  // Entries added to requestHeaders_ after this loop do not reach this message.
  if (auto headers = requestHeaders()) {
    for (const auto& [name, value] : *headers) request_->setHeaderFieldValue(name, value);
  }
  startRequest();
}

void HTTPRequest::cancel() {
  std::unique_lock lock(cancelledLock_);
  if (isCancelled() || complete_) return;
  // The failure has to be reported before Operation::cancel(), because failWithError() returns
  // without reporting once isCancelled() is true.
  failWithError(HTTPRequestError::cancelled());
  complete_ = true;
  cancelLoad();
  // The lock is let go first, so nothing that Operation::cancel() sets off runs while this
  // request's cancel lock is held.
  lock.unlock();
  Operation::cancel();
}

void HTTPRequest::runUntilComplete() {
  // A nested call, made from something the loop below runs, returns at once and leaves the waiting
  // to the outer call.
  if (waitingForCompletion_) return;
  waitingForCompletion_ = true;
  // Waits on the calling thread's own loop and looks at complete_ after each turn.
  // markAsFinished() wakes the request's loop, so that an end caused by another thread is noticed.
  RunLoop& loop = RunLoop::current();
  while (!complete_) loop.runOnce(-1);
  waitingForCompletion_ = false;
  // Nothing of the request is left on this loop once it has ended.
  setStatusTimer(nullptr);
}

// --- Reporting ---

void HTTPRequest::perform(const std::function<void(HTTPRequest&)>& call) {
  // The closure owns the request, so it is still alive when the main thread gets to the call.
  // Without a shared owner nothing is sent.
  auto keep = self();
  if (!keep) return;
  RunLoop::performOnMain([keep, call] { call(*keep); }, false);
}

void HTTPRequest::deliverToDelegate(const Selector& selector, void (HTTPRequestQueueHooks::*hook)(HTTPRequest&)) {
  std::weak_ptr<HTTPRequestQueueHooks> queue;
  std::weak_ptr<HTTPRequestDelegate> delegate;
  {
    // The listeners are copied out and the lock released before anything is performed: on the main
    // thread the call may run at once, and a listener will want getters that take the same mutex.
    std::lock_guard lock(fieldsMutex_);
    queue = queue_;
    delegate = delegate_;
  }
  // The queue's report is handed over before the delegate's. Each listener is tested twice: here
  // to avoid a pointless call, and again on delivery because it may have gone in between.
  if (!queue.expired()) {
    perform([queue, hook](HTTPRequest& request) {
      if (auto q = queue.lock()) ((*q).*hook)(request);
    });
  }
  if (selector && !delegate.expired()) {
    perform([delegate, selector](HTTPRequest& request) {
      if (auto d = delegate.lock()) selector(*d, request);
    });
  }
}

void HTTPRequest::requestStarted() {
  if (error() || mainRequest()) return;
  deliverToDelegate(didStartSelector(), &HTTPRequestQueueHooks::requestDidStart);
}

void HTTPRequest::requestFinished() {
  // A request that has already failed does not also report a finish, so listeners see one kind of
  // ending.
  if (error() || mainRequest()) return;
  deliverToDelegate(didFinishSelector(), &HTTPRequestQueueHooks::requestDidFinish);
}

// Ends the request, with an error to report or, given none, without a report. It may be called
// again for the same request: the connection is cleaned up each time, but only the first error is
// reported.
void HTTPRequest::failWithError(std::optional<Error> failure) {
  complete_ = true;
  // After an authentication or redirection failure the connection and stream are kept, while other
  // errors drop both.
  if (failure && failure->code != HTTPRequestError::Authentication &&
      failure->code != HTTPRequestError::TooMuchRedirection) {
    dropPersistentConnection();
    destroyReadStream();
  }
  if (connectionCanBeReused_) {
    std::lock_guard pool(connectionPoolLock());
    // The idle period starts at the end of the request: with the clock at 1000 and
    // closeStreamTime_ at 60, the entry expires at 1060.
    if (connectionInfo_) connectionInfo_->expires = Clock::now() + closeStreamTime_;
  }
  // This test stands after the cleanup on purpose, so a second failure still releases the
  // connection without a second report.
  if (isCancelled() || error()) return;
  if (!failure) {
    // Nothing to report: the request only ends.
    markAsFinished();
    return;
  }
  // The error is stored before the report goes out, so a delegate reading error() in its callback
  // finds it.
  setError(failure);
  auto main = mainRequest();
  // When a HEAD request fails, its main request gets the same error, reports it with its own
  // selector and delegate, and is finished too, since it cannot go ahead. The queue therefore sees
  // one failure for the pair.
  HTTPRequest& reporter = main ? *main : *this;
  if (main) main->setError(failure);
  reporter.deliverToDelegate(reporter.didFailSelector(), &HTTPRequestQueueHooks::requestDidFail);
  markAsFinished();
  if (main) main->markAsFinished();
}

void HTTPRequest::markAsFinished() {
  inProgress_ = false;
  announceStateChange();
  std::shared_ptr<HTTPRequest> hold;
  {
    std::lock_guard lock(fieldsMutex_);
    // Moving the hold out empties the field, so a second call finds nothing to release, and the
    // request is never destroyed while its own mutex is locked.
    hold = std::move(inFlightHold_);
  }
  RunLoop::wakeUpIfAlive(runLoop_);
  // The hold may be the last reference. Leaving its release to the run loop lets the methods still
  // on the stack return before the request is destroyed.
  if (hold) RunLoop::current().releaseLater(std::move(hold));
}

void HTTPRequest::announceStateChange() {
  // A request without a shared owner, or one already in its destructor, changes state silently.
  if (!weak_from_this().expired()) stateDidChange();
}

void HTTPRequest::setError(std::optional<Error> error) {
  std::lock_guard lock(fieldsMutex_);
  // The first error stays: a cancellation that comes after a timeout does not hide the timeout.
  // For the same reason passing no value does not clear an earlier error.
  if (!error_) error_ = std::move(error);
}

// --- Reading the reply ---

VELTRIN_LOCKED_GETTER(std::optional<HTTPRequest::Error>, error, error_)

VELTRIN_LOCKED_GETTER(std::string, responseStatusMessage, responseStatusMessage_)

VELTRIN_LOCKED_GETTER(std::optional<HTTPRequest::Headers>, responseHeaders, responseHeaders_)

namespace {
// Returns a copy of the first matching value. Having no headers at all and lacking this one both
// give nullopt.
std::optional<std::string> findHeader(const std::optional<HTTPRequest::Headers>& headers, std::string_view name,
                                      bool ignoreCase) {
  if (!headers) return std::nullopt;
  for (const auto& [key, value] : *headers) {
    if (ignoreCase ? platform::net::ascii::equalsIgnoringCase(key, name) : key == name) return value;
  }
  return std::nullopt;
}
}  // namespace

std::optional<std::string> HTTPRequest::responseHeader(std::string_view name) const {
  // Header names in HTTP are not case-sensitive and servers spell them differently, so
  // content-length is found as Content-Length.
  return findHeader(responseHeaders(), name, true);
}

VELTRIN_LOCKED_GETTER(std::vector<HTTPRequest::HTTPCookie>, responseCookies, responseCookies_)

bool HTTPRequest::isResponseCompressed() const {
  auto encoding = responseHeader("Content-Encoding");
  // The search is for part of the value, so x-gzip and a list containing gzip count as well.
  return encoding && encoding->find("gzip") != std::string::npos;
}

VELTRIN_LOCKED_GETTER(std::optional<HTTPRequest::Data>, rawResponseData, rawResponseData_)

std::optional<HTTPRequest::Data> HTTPRequest::responseData() const {
  auto raw = rawResponseData();
  if (!raw) return std::nullopt;
  // The bytes are unpacked anew at each call and the result is not kept, so a caller that needs
  // them repeatedly should hold on to the returned value.
  if (isResponseCompressed()) return uncompressZippedData(*raw);
  return raw;
}

std::optional<std::string> HTTPRequest::responseString() const {
  auto data = responseData();
  if (!data) return std::nullopt;
  // An encoding of 0 means that none was set for the reply, and the default is used instead.
  unsigned encoding = responseEncoding_ ? responseEncoding_.load() : defaultResponseEncoding_.load();
  return StringEncoding::toUTF8(*data, encoding);
}

// --- Properties ---

#define VELTRIN_LOCKED_PROPERTY(Type, getter, setter, field) \
  VELTRIN_LOCKED_GETTER(Type, getter, field)                 \
  void HTTPRequest::setter(Type value) {                     \
    std::lock_guard lock(fieldsMutex_);                      \
    field = std::move(value);                                \
  }

// Getters return copies, so changing a returned header map has no effect until it is passed to
// setRequestHeaders(). postBody() is different: its copy is a pointer to the same body. These
// setters take only fieldsMutex_ and do not wait for a cancel in progress.
VELTRIN_LOCKED_PROPERTY(std::optional<HTTPRequest::URL>, url, setURL, url_)
VELTRIN_LOCKED_PROPERTY(std::string, requestMethod, setRequestMethod, requestMethod_)
VELTRIN_LOCKED_PROPERTY(std::shared_ptr<HTTPRequest::Data>, postBody, setPostBody, postBody_)
VELTRIN_LOCKED_PROPERTY(std::string, postBodyFilePath, setPostBodyFilePath, postBodyFilePath_)
VELTRIN_LOCKED_PROPERTY(std::vector<HTTPRequest::HTTPCookie>, requestCookies, setRequestCookies, requestCookies_)
VELTRIN_LOCKED_PROPERTY(std::string, downloadDestinationPath, setDownloadDestinationPath, downloadDestinationPath_)
VELTRIN_LOCKED_PROPERTY(std::string, temporaryFileDownloadPath, setTemporaryFileDownloadPath, temporaryFileDownloadPath_)
VELTRIN_LOCKED_PROPERTY(std::string, username, setUsername, username_)
VELTRIN_LOCKED_PROPERTY(std::string, password, setPassword, password_)
VELTRIN_LOCKED_PROPERTY(std::string, domain, setDomain, domain_)
VELTRIN_LOCKED_PROPERTY(std::string, proxyUsername, setProxyUsername, proxyUsername_)
VELTRIN_LOCKED_PROPERTY(std::string, proxyPassword, setProxyPassword, proxyPassword_)
VELTRIN_LOCKED_PROPERTY(std::string, proxyDomain, setProxyDomain, proxyDomain_)
VELTRIN_LOCKED_PROPERTY(HTTPRequest::Selector, didStartSelector, setDidStartSelector, didStartSelector_)
VELTRIN_LOCKED_PROPERTY(HTTPRequest::Selector, didFinishSelector, setDidFinishSelector, didFinishSelector_)
VELTRIN_LOCKED_PROPERTY(HTTPRequest::Selector, didFailSelector, setDidFailSelector, didFailSelector_)
VELTRIN_LOCKED_PROPERTY(std::optional<double>, lastActivityTime, setLastActivityTime, lastActivityTime_)
VELTRIN_LOCKED_PROPERTY(HTTPRequest::Dictionary, userInfo, setUserInfo, userInfo_)
VELTRIN_LOCKED_PROPERTY(std::string, proxyHost, setProxyHost, proxyHost_)
VELTRIN_LOCKED_PROPERTY(std::optional<HTTPRequest::URL>, PACurl, setPACurl, PACurl_)
VELTRIN_LOCKED_PROPERTY(std::optional<HTTPRequest::Headers>, requestHeaders, setRequestHeaders, requestHeaders_)

#undef VELTRIN_LOCKED_PROPERTY

VELTRIN_LOCKED_GETTER(std::optional<HTTPRequest::URL>, originalURL, originalURL_)

VELTRIN_LOCKED_WEAK_REFERENCE(HTTPRequestDelegate, delegate, setDelegate, delegate_)

VELTRIN_LOCKED_WEAK_REFERENCE(HTTPRequestQueueHooks, queue, setQueue, queue_)

VELTRIN_LOCKED_GETTER(std::shared_ptr<const HTTPRequest::Data>, compressedPostBody, compressedPostBody_)

VELTRIN_LOCKED_GETTER(std::string, compressedPostBodyFilePath, compressedPostBodyFilePath_)

std::optional<std::string> HTTPRequest::requestHeader(std::string_view name) const {
  // Request header names must match exactly, unlike those of the reply: a header set as Accept is
  // not found as accept.
  return findHeader(requestHeaders(), name, false);
}

// These setters take the cancel lock first and fieldsMutex_ second, the same order as cancel(),
// which reports its failure while holding the cancel lock. Calling one with fieldsMutex_ held
// would reverse the order and could deadlock.
VELTRIN_LOCKED_WEAK_REFERENCE(HTTPProgressIndicator, uploadProgressDelegate, setUploadProgressDelegate, uploadProgressDelegate_)

VELTRIN_LOCKED_WEAK_REFERENCE(HTTPProgressIndicator, downloadProgressDelegate, setDownloadProgressDelegate, downloadProgressDelegate_)

VELTRIN_LOCKED_GETTER(std::shared_ptr<platform::net::HTTPStream>, readStream, readStream_)

VELTRIN_LOCKED_GETTER(std::string, authenticationScheme, authenticationScheme_)

VELTRIN_LOCKED_GETTER(std::string, authenticationRealm, authenticationRealm_)

VELTRIN_LOCKED_GETTER(std::string, proxyAuthenticationScheme, proxyAuthenticationScheme_)

VELTRIN_LOCKED_GETTER(std::string, proxyAuthenticationRealm, proxyAuthenticationRealm_)

std::optional<PersistentConnection> HTTPRequest::connectionInfo() const {
  // The entry is changed under the pool lock, not fieldsMutex_, so it is read under that lock too.
  // The caller gets a snapshot that later changes to the entry do not touch.
  std::lock_guard pool(connectionPoolLock());
  if (!connectionInfo_) return std::nullopt;
  return *connectionInfo_;
}

#undef VELTRIN_LOCKED_WEAK_REFERENCE
#undef VELTRIN_LOCKED_GETTER

}  // namespace veltrin
