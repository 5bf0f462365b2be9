/*
 * Loads one URL request on the run loop of the thread that starts it and reports to a delegate.
 * startLoad sends the current request through an HTTPExchange or takes a test answer; both feed
 * handleHead, handleBody and handleFinished. The head sets the mode: Deliver passes the reply on,
 * while Redirect and Challenge hold the body until the reply ends, then change the request and
 * call startLoad again. Every ending passes through end, which sets ended_ and lets go of the
 * delegate. Because a delegate may cancel inside a callback, ended_ is checked again after such
 * calls.
 */
#include "URLConnection.h"

#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "AsciiText.h"
#include "ConnectionPool.h"
#include "CookieStorage.h"
#include "CredentialStorage.h"
#include "NetworkActivity.h"
#include "ProxySettings.h"
#include "TestResponder.h"
#include "URLError.h"
#include "UploadProgress.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/ProgramEnd.h"

namespace platform::net {

namespace {

// Scheme and host are compared without regard to letter case. followRedirect uses this to decide
// whether credentials may stay on the request.
bool sameOrigin(const foundation::URL& a, const foundation::URL& b) {
  return ascii::equalsIgnoringCase(a.scheme(), b.scheme()) && ascii::equalsIgnoringCase(a.host(), b.host()) &&
         a.effectivePort() == b.effectivePort();
}

bool isRedirectStatus(int status) {
  // Other 3xx replies, such as 304, are not followed and go to the delegate as ordinary responses.
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The connections of other threads while they load, each registered with the program's end.
class BrokenOffAtProgramEnd {
 public:
  void begin(const URLConnection* connection, std::function<void()> breakOff) {
    // The registration is made before the lock is taken, so mutex_ is not held while ProgramEnd
    // does its work.
    foundation::ProgramEnd::UnderWay underWay(std::move(breakOff));
    std::lock_guard lock(mutex_);
    loading_[connection] = std::move(underWay);
  }
  void end(const URLConnection* connection) {
    // Declared before the lock so that it is destroyed after the lock is released: the
    // registration ends without mutex_ held.
    foundation::ProgramEnd::UnderWay ended;
    std::lock_guard lock(mutex_);
    if (auto it = loading_.find(connection); it != loading_.end()) {
      ended = std::move(it->second);
      loading_.erase(it);
    }
  }

 private:
  std::mutex mutex_;
  std::map<const URLConnection*, foundation::ProgramEnd::UnderWay> loading_;
};

BrokenOffAtProgramEnd& brokenOffAtProgramEnd() {
  static auto* shared = new BrokenOffAtProgramEnd;  // never destroyed: connections may end during the exit
  return *shared;
}

}  // namespace

std::shared_ptr<URLConnection> URLConnection::create(const URLRequest& request,
                                                     std::shared_ptr<URLConnectionDelegate> delegate,
                                                     bool startImmediately) {
  std::shared_ptr<URLConnection> connection(new URLConnection(request, std::move(delegate)));
  if (startImmediately) connection->start();
  return connection;
}

URLConnection::URLConnection(const URLRequest& request, std::shared_ptr<URLConnectionDelegate> delegate)
    : originalRequest_(request), currentRequest_(request), delegate_(std::move(delegate)) {}

URLConnection::~URLConnection() {
  // Needed here too, for a connection destroyed without passing through end. For one that is not
  // registered it does nothing.
  brokenOffAtProgramEnd().end(this);
  if (exchange_) exchange_->cancel();
  // end already balanced the begin from start if the load ended, so the activity count drops only
  // once per connection.
  if (started_ && !ended_) NetworkActivity::end();
  UploadProgress::end(uploadEntry_);
}

bool URLConnection::canHandleRequest(const URLRequest& request) {
  std::string scheme = ascii::lowercase(request.url().scheme());
  return (scheme == "http" || scheme == "https") && !request.url().host().empty();
}

namespace {

// The connections started on this thread, for cancelAllOnThisThread; ended ones are pruned as new ones start.
std::vector<std::weak_ptr<URLConnection>>& startedOnThisThread() {
  // One list per thread, so no lock is needed. Weak pointers keep the list from extending a
  // connection's life.
  thread_local std::vector<std::weak_ptr<URLConnection>> started;
  return started;
}

}  // namespace

void URLConnection::cancelAllOnThisThread() {
  // The list is moved out first, because cancelling runs code that could start a connection and
  // change the list during the loop.
  auto started = std::move(startedOnThisThread());
  startedOnThisThread().clear();
  for (auto& weak : started) {
    if (auto connection = weak.lock()) connection->cancel();
  }
}

void URLConnection::start() {
  // A connection starts once; calling start again, even after the load has ended, does nothing.
  if (started_) return;
  started_ = true;
  loop_ = &foundation::RunLoop::current();
  // The connection owns itself while it loads, so its creator may drop its pointer. end gives this
  // reference up.
  self_ = shared_from_this();
  auto& started = startedOnThisThread();
  std::erase_if(started, [](const std::weak_ptr<URLConnection>& weak) { return weak.expired(); });
  started.push_back(self_);
  // A connection of another thread keeps that thread waiting on it: the program's end breaks it off there,
  // as a cancelled load, so whatever waits for its end hears of it. The main thread's are cancelled as the
  // program's objects go (cancelAllOnThisThread).
  if (!foundation::RunLoop::isMainThread()) {
    std::weak_ptr<URLConnection> weak = self_;
    foundation::RunLoop* loop = loop_;
    brokenOffAtProgramEnd().begin(this, [weak, loop] {
      // The program's end may come from another thread, so the failure is posted to the
      // connection's own loop, where its state is used. The weak pointer makes it a no-op if the
      // connection is gone by then.
      foundation::RunLoop::postIfAlive(loop, [weak] {
        if (auto connection = weak.lock()) connection->failWithCode(URLError::Cancelled);
      });
    });
  }
  // Paired with the call in end or, failing that, in the destructor. Redirects and repeated loads
  // go through startLoad and are not counted again.
  NetworkActivity::begin();
  startLoad();
}

void URLConnection::cancel() {
  if (!started_ || ended_) return;
  ended_ = true;  // before the exchange stops, so nothing it reports on the way reaches the delegate
  if (exchange_) exchange_->cancel();
  // No delegate method is called for a cancel: the caller already knows.
  end();
}

void URLConnection::end() {
  ended_ = true;
  // Removes the program-end registration, so a finished load can no longer be broken off.
  brokenOffAtProgramEnd().end(this);
  exchange_.reset();
  NetworkActivity::end();
  endUpload();
  delegate_.reset();
  // The self reference goes to the run loop instead of being dropped here, since it may be the
  // last one and would destroy the object while its methods are still running.
  if (loop_ && self_) loop_->releaseLater(std::move(self_));
  self_.reset();
}

void URLConnection::endUpload() {
  UploadProgress::end(uploadEntry_);
  // Cleared so that a later call, from startLoad or the destructor, does not end the same entry
  // twice.
  uploadEntry_ = 0;
}

void URLConnection::failWithCode(long long code) { fail(URLError::make(code, currentRequest_.url().absoluteString(), host())); }

void URLConnection::fail(const foundation::Error& error) {
  if (ended_) return;
  // Keeps the object alive until the delegate call returns, whatever the delegate releases.
  auto self = shared_from_this();
  // Copied because end clears delegate_. The delegate is told last, when the connection already
  // counts as ended, so a cancel from inside the callback does nothing.
  auto delegate = delegate_;
  if (exchange_) exchange_->cancel();
  end();
  if (delegate) delegate->didFailWithError(*this, error);
}

void URLConnection::finish() {
  if (ended_) return;
  auto self = shared_from_this();
  auto delegate = delegate_;
  end();
  if (delegate) delegate->didFinishLoading(*this);
}

void URLConnection::startLoad() {
  // Runs for the first request and again after each redirect or credential, so whatever belongs to
  // one reply is reset here. Counters for the whole connection, such as redirects_ and
  // failureCounts_, are left alone.
  mode_ = Mode::Deliver;
  held_.clear();
  heldBytes_ = 0;
  decoder_.reset();
  deliveredBytes_ = 0;
  lastWritten_ = 0;
  // A redirect or a challenge sends the body again (or drops it): progress starts over.
  endUpload();
  if (!canHandleRequest(currentRequest_)) {
    std::weak_ptr<URLConnection> weak = weak_from_this();
    bool noHost = currentRequest_.url().host().empty() &&
                  (ascii::equalsIgnoringCase(currentRequest_.url().scheme(), "http") ||
                   ascii::equalsIgnoringCase(currentRequest_.url().scheme(), "https"));
    // Posted, not reported at once, so the delegate does not hear of the failure before start has
    // returned to its caller.
    loop_->post([weak, noHost] {
      if (auto self = weak.lock()) self->failWithCode(noHost ? URLError::BadURL : URLError::UnsupportedURL);
    });
    return;
  }
  if (answerFromTestResponder()) return;

  const auto& url = currentRequest_.url();
  auto proxies = ProxySettings::shared().proxiesForURL(url);
  proxyHost_.clear();
  proxyPort_ = 0;
  std::optional<ProxySettings::Proxy> proxy;
  if (!proxies.empty()) {
    // Only the first proxy of the list is considered; the others are not tried if it fails.
    if (proxies.front().type == ProxySettings::Proxy::Type::AutoConfigurationURL) {
      std::weak_ptr<URLConnection> weak = weak_from_this();
      loop_->post([weak] {
        if (auto self = weak.lock()) self->fail(ProxySettings::pacUnsupportedError());
      });
      return;
    }
    if (proxies.front().type != ProxySettings::Proxy::Type::None) {
      proxy = proxies.front();
      proxyHost_ = proxy->host;
      proxyPort_ = proxy->port;
    }
  }

  auto message = HTTPMessage::createRequest(currentRequest_.httpMethod(), url);
  for (const auto& [name, value] : currentRequest_.allHTTPHeaderFields().fields()) message->addHeaderField(name, value);
  // Set only when the request has no such header. deliverResponse later picks a decoder by the
  // reply's Content-Encoding.
  if (!message->allHeaderFields().contains("Accept-Encoding")) message->setHeaderFieldValue("Accept-Encoding", "gzip, deflate");
  if (!message->allHeaderFields().contains("Accept")) message->setHeaderFieldValue("Accept", "*/*");
  // A Cookie header set on the request wins over the storage. Stored cookies go into the message,
  // not into currentRequest_, so a redirect looks them up afresh for its own URL.
  if (currentRequest_.httpShouldHandleCookies() && !message->allHeaderFields().contains("Cookie")) {
    std::string cookies = HTTPCookie::requestHeaderValue(CookieStorage::shared().cookiesForURL(url));
    if (!cookies.empty()) message->setHeaderFieldValue("Cookie", cookies);
  }
  // The proxy's configured user is sent without waiting for a 407. A header already on the request
  // stays, so an answer applyCredential has put there is not overwritten.
  if (proxy && !proxy->user.empty() && !message->allHeaderFields().contains("Proxy-Authorization")) {
    message->setHeaderFieldValue("Proxy-Authorization", "Basic " + ascii::base64(proxy->user + ":" + proxy->password));
  }
  message->setBody(currentRequest_.httpBody());

  HTTPExchange::Options options;
  options.proxyHost = proxyHost_;
  options.proxyPort = proxyPort_;
  options.connectTimeout = currentRequest_.timeoutInterval();
  options.idleTimeout = currentRequest_.timeoutInterval();
  options.overallTimeout = currentRequest_.overallTimeoutInterval();
  options.maxBodyBytes = currentRequest_.maximumResponseBytes();
  // This pointer shares ownership with the connection but points at its Client base. It is kept
  // weak, so the exchange does not keep the connection alive.
  std::weak_ptr<HTTPExchange::Client> client = std::shared_ptr<HTTPExchange::Client>(shared_from_this(), static_cast<HTTPExchange::Client*>(this));
  uploadEntry_ = UploadProgress::begin(currentRequest_.httpBody().size());
  exchange_ = HTTPExchange::start(*loop_, std::move(message), nullptr, std::move(options), client);
}

bool URLConnection::answerFromTestResponder() {
  if (!TestResponder::hasHandlers()) return false;
  auto answer = TestResponder::respond(currentRequest_);
  // When no handler takes the request, startLoad goes on to the network.
  if (!answer) return false;
  std::weak_ptr<URLConnection> weak = weak_from_this();
  // The answer is replayed from the loop through the same handlers a network reply uses, so
  // redirects, challenges, cookies and decoding apply to it too.
  loop_->post([weak, answer = std::move(*answer)] {
    auto self = weak.lock();
    if (!self || self->ended_) return;
    if (answer.error) {
      self->fail(*answer.error);
      return;
    }
    self->handleHead(answer.statusCode, "HTTP/1.1", answer.headers);
    // The delegate may have cancelled while it received the head, and likewise after the body.
    if (self->ended_) return;
    if (!answer.body.empty()) self->handleBody(answer.body.data(), answer.body.size());
    if (self->ended_) return;
    self->handleFinished();
  });
  return true;
}

void URLConnection::exchangeReceivedHead(HTTPExchange&, const HTTPResponseParser::Head& head) {
  handleHead(head.statusCode, head.version(), head.headers);
}

void URLConnection::exchangeReceivedBody(HTTPExchange&, const std::uint8_t* data, std::size_t length) {
  handleBody(data, length);
}

void URLConnection::exchangeFinished(HTTPExchange&) { handleFinished(); }

void URLConnection::exchangeFailed(HTTPExchange&, const TransportError& error) {
  // The exchange has already failed, so it is released first and fail finds nothing to cancel.
  exchange_.reset();
  fail(error.toURLError(currentRequest_.url().absoluteString(), host()));
}

void URLConnection::exchangeWroteBody(HTTPExchange&, std::uint64_t totalBytes) {
  // Totals count from the start of this load's body; a repeated or smaller total is no progress
  // and is dropped.
  if (ended_ || totalBytes <= lastWritten_) return;
  auto self = shared_from_this();
  // The delegate gets the step as well as the total: after 4096, a total of 10000 gives a delta of
  // 5904.
  long long delta = static_cast<long long>(totalBytes - lastWritten_);
  lastWritten_ = totalBytes;
  UploadProgress::update(uploadEntry_, totalBytes);
  if (auto delegate = delegate_) {
    delegate->didSendBodyData(*this, delta, static_cast<long long>(totalBytes),
                              static_cast<long long>(currentRequest_.httpBody().size()));
  }
}

void URLConnection::handleHead(int statusCode, const std::string& version, const HTTPHeaders& headers) {
  if (ended_) return;
  auto self = shared_from_this();
  const auto& url = currentRequest_.url();
  response_ = HTTPURLResponse(url, statusCode, version, headers);
  // Cookies are stored before the status is looked at, so those set by a redirect or a 401 can
  // already go out with the request that follows.
  if (currentRequest_.httpShouldHandleCookies()) {
    auto cookies = HTTPCookie::cookiesWithResponseHeaderFields(headers, url, foundation::Clock::now());
    if (!cookies.empty()) CookieStorage::shared().setCookies(cookies, url, currentRequest_.mainDocumentURL());
  }
  held_.clear();
  heldBytes_ = 0;
  mode_ = Mode::Deliver;
  // A redirect status without a Location header has nowhere to go and is delivered as an ordinary
  // response.
  if (isRedirectStatus(statusCode) && headers.contains("Location")) {
    mode_ = Mode::Redirect;
    return;
  }
  if (statusCode == 401 || statusCode == 407) {
    auto message = HTTPMessage::createResponse(statusCode, "", version);
    for (const auto& [name, value] : headers.fields()) message->addHeaderField(name, value);
    // If no usable authentication scheme is found in the reply, the 401 or 407 falls through to
    // the delegate as a normal response.
    if (auto auth = HTTPAuthentication::createFromResponse(*message)) {
      authentication_ = auth;
      mode_ = Mode::Challenge;
      return;
    }
  }
  deliverResponse();
}

void URLConnection::deliverResponse() {
  // The decoder is chosen before the delegate sees the response, so it is ready for the first body
  // bytes. It is given the size limit as well, because a small compressed body can grow far beyond
  // it.
  if (auto encoding = response_.headers().get("Content-Encoding")) {
    decoder_ = ContentDecoder::forEncoding(*encoding, currentRequest_.maximumResponseBytes());
  } else {
    decoder_.reset();
  }
  deliveredBytes_ = 0;
  encodedBytes_ = 0;
  if (auto delegate = delegate_) delegate->didReceiveResponse(*this, response_);
}

void URLConnection::deliverData(const std::uint8_t* data, std::size_t length) {
  if (ended_ || length == 0) return;
  const std::uint8_t* bytes = data;
  std::size_t count = length;
  if (decoder_) {
    encodedBytes_ += length;
    // The buffer is reused from piece to piece; the bytes passed to the delegate point into it and
    // last only until the next piece is decoded.
    decoded_.clear();
    auto result = decoder_->decode(data, length, decoded_);
    if (result == ContentDecoder::Result::Corrupt) {
      failWithCode(URLError::CannotDecodeRawData);
      return;
    }
    if (result == ContentDecoder::Result::TooLarge) {
      failWithCode(URLError::DataLengthExceedsMaximum);
      return;
    }
    bytes = decoded_.data();
    count = decoded_.size();
  }
  // The limit counts decoded bytes when there is a decoder. A body exactly at the limit passes;
  // one byte more fails the load, and the piece that crosses it is not delivered.
  deliveredBytes_ += count;
  if (deliveredBytes_ > currentRequest_.maximumResponseBytes()) {
    failWithCode(URLError::DataLengthExceedsMaximum);
    return;
  }
  // A decoder may take in data without giving any out yet; the delegate is not called with
  // nothing.
  if (count == 0) return;
  if (auto delegate = delegate_) delegate->didReceiveBytes(*this, bytes, count);
}

void URLConnection::handleBody(const std::uint8_t* data, std::size_t length) {
  if (ended_) return;
  auto self = shared_from_this();
  if (mode_ == Mode::Deliver) {
    deliverData(data, length);
    return;
  }
  // A redirect or challenge reply is kept in case it becomes the response after all.
  heldBytes_ += length;
  // Held bytes obey the same limit, so a redirect or challenge reply cannot fill memory without
  // bound.
  if (heldBytes_ > currentRequest_.maximumResponseBytes()) {
    failWithCode(URLError::DataLengthExceedsMaximum);
    return;
  }
  held_.insert(held_.end(), data, data + length);
}

void URLConnection::handleFinished() {
  if (ended_) return;
  auto self = shared_from_this();
  // Released before the mode is acted on, since both a redirect and a credential may start a new
  // exchange.
  exchange_.reset();
  switch (mode_) {
    case Mode::Redirect: followRedirect(); return;
    case Mode::Challenge: askForCredentials(); return;
    case Mode::Deliver: break;
  }
  // An end in the middle of compressed data is an error. With no encoded bytes there is nothing to
  // complete, so a bodiless reply that names an encoding, such as one to HEAD, still succeeds.
  if (decoder_ && encodedBytes_ > 0 && !decoder_->finish()) {
    failWithCode(URLError::CannotDecodeRawData);
    return;
  }
  finish();
}

void URLConnection::followRedirect() {
  // This refers into currentRequest_, so the request is replaced only at the end of the method,
  // after the last use of the old URL.
  const auto& from = currentRequest_.url();
  auto location = response_.headers().get("Location");
  // Location may be relative; it is resolved against the URL that sent the redirect.
  auto target = location ? foundation::URL::resolve(*location, from) : std::nullopt;
  if (!target) {
    failWithCode(URLError::RedirectToNonExistentLocation);
    return;
  }
  // The count covers the whole connection and stops redirect loops: kMaxRedirects are allowed and
  // the next one fails.
  if (++redirects_ > kMaxRedirects) {
    failWithCode(URLError::HTTPTooManyRedirects);
    return;
  }
  URLRequest next = currentRequest_;
  next.setURL(*target);
  int status = response_.statusCode();
  const std::string& method = currentRequest_.httpMethod();
  // A 303 turns any method but HEAD into GET, and a 301 or 302 does so for POST only. A POST
  // answered with 307 is sent again as a POST with its body.
  bool toGet = status == 303 ? method != "HEAD" : ((status == 301 || status == 302) && method == "POST");
  if (toGet) {
    next.setHTTPMethod("GET");
    next.setHTTPBody({});
    // The body is gone, so headers describing it must go too, or the server would wait for bytes
    // that never come.
    next.mutableHeaders().remove("Content-Type");
    next.mutableHeaders().remove("Content-Length");
  }
  bool downgrade = ascii::equalsIgnoringCase(from.scheme(), "https") && ascii::equalsIgnoringCase(target->scheme(), "http");
  if (!sameOrigin(from, *target) || downgrade) {
    // Credentials and cookies meant for one origin must not travel to another.
    next.mutableHeaders().remove("Authorization");
    next.mutableHeaders().remove("Cookie");
  }
  // Without a delegate the redirect is followed as proposed. A delegate may return a changed
  // request, or nullopt to refuse.
  std::optional<URLRequest> decided = next;
  if (auto delegate = delegate_) decided = delegate->willSendRequest(*this, next, response_);
  if (ended_) return;
  if (!decided) {
    // Not followed: the redirect reply becomes the response.
    foundation::Data body = std::move(held_);
    held_.clear();
    mode_ = Mode::Deliver;
    deliverResponse();
    deliverData(body.data(), body.size());
    if (!ended_) finish();
    return;
  }
  currentRequest_ = *decided;
  // The old challenge belongs to the previous request; a new 401 or 407 sets its own.
  authentication_.reset();
  startLoad();
}

URLProtectionSpace URLConnection::protectionSpace() const {
  std::string realm = authentication_ ? authentication_->realm() : std::string();
  std::string method = authentication_ && authentication_->method() == HTTPAuthentication::kSchemeDigest
                           ? URLProtectionSpace::kMethodHTTPDigest
                           : URLProtectionSpace::kMethodHTTPBasic;
  // A proxy's challenge is tied to the proxy used by this load, not to the host in the URL, so
  // each has its own credentials and failure count.
  if (authentication_ && authentication_->isForProxy()) {
    return URLProtectionSpace::proxy(proxyHost_, proxyPort_, URLProtectionSpace::kProxyTypeHTTP, realm, method);
  }
  const auto& url = currentRequest_.url();
  return URLProtectionSpace(url.host(), url.effectivePort(), ascii::lowercase(url.scheme()), realm, method);
}

void URLConnection::askForCredentials() {
  URLProtectionSpace space = protectionSpace();
  // Failures are counted per server or proxy, host, port and realm, for example
  // "server|example.com|443|Staff". useCredential must build the same key, or the count would not
  // be found here.
  std::string key = (space.isProxy() ? "proxy|" : "server|") + ascii::lowercase(space.host()) + "|" +
                    std::to_string(space.port()) + "|" + space.realm();
  int failures = failureCounts_[key];
  const auto& url = currentRequest_.url();
  if (!space.isProxy() && failures == 0 && !usedURLCredential_ && !url.user().empty()) {
    // Credentials written in the URL are tried first, without asking.
    usedURLCredential_ = true;
    // Counted as a failure in advance: if the server refuses the URL's credentials, the delegate's
    // challenge shows one earlier failure.
    failureCounts_[key]++;
    applyCredential(URLCredential(url.user(), url.password(), URLCredential::Persistence::None));
    return;
  }
  if (lastCredential_ && authentication_->method() == HTTPAuthentication::kSchemeDigest && isStaleChallenge()) {
    // Only the nonce expired: the same credential answers again without counting a failure.
    applyCredential(*lastCredential_);
    return;
  }
  auto proposed = CredentialStorage::shared().defaultCredentialForProtectionSpace(space);
  // Each challenge gets a higher identifier, and the three answering methods accept only the
  // newest one.
  URLAuthenticationChallenge challenge(space, proposed, failures, response_, ++challengeId_);
  // Set before the delegate is called, because it may answer from inside the callback. It may also
  // answer later; until then the connection stays idle.
  challengePending_ = true;
  auto self = shared_from_this();
  if (auto delegate = delegate_) {
    delegate->didReceiveAuthenticationChallenge(*this, challenge);
  } else {
    continueWithoutCredential(challenge);
  }
}

bool URLConnection::isStaleChallenge() const {
  bool proxy = authentication_ && authentication_->isForProxy();
  // A reply can repeat the header, and one header can list several challenges, so all are searched
  // for a Digest one with stale=true.
  for (const auto& value : response_.headers().getAll(proxy ? "Proxy-Authenticate" : "WWW-Authenticate")) {
    for (const auto& c : HTTPAuthentication::parseChallenges(value)) {
      if (ascii::equalsIgnoringCase(c.scheme, HTTPAuthentication::kSchemeDigest) &&
          ascii::equalsIgnoringCase(c.param("stale"), "true")) {
        return true;
      }
    }
  }
  return false;
}

void URLConnection::applyCredential(const URLCredential& credential) {
  foundation::Error error;
  auto value = authentication_->authorizationValue(currentRequest_.httpMethod(), currentRequest_.url(),
                                                   credential.user(), credential.password(), &error);
  // No header value could be made from this credential, so the load ends with the reason given
  // instead of repeating an unanswered request.
  if (!value) {
    fail(error);
    return;
  }
  lastCredential_ = credential;
  // Written into currentRequest_, so it also goes with later loads of this connection until
  // followRedirect strips Authorization for another origin.
  currentRequest_.setValueForHTTPHeaderField(*value,
                                             authentication_->isForProxy() ? "Proxy-Authorization" : "Authorization");
  startLoad();
}

void URLConnection::useCredential(const URLCredential& credential, const URLAuthenticationChallenge& challenge) {
  // Ignores an answer that comes after the end, a second answer to the same challenge, and one for
  // an older challenge.
  if (ended_ || !challengePending_ || challenge.identifier() != challengeId_) return;
  challengePending_ = false;
  URLProtectionSpace space = challenge.protectionSpace();
  std::string key = (space.isProxy() ? "proxy|" : "server|") + ascii::lowercase(space.host()) + "|" +
                    std::to_string(space.port()) + "|" + space.realm();
  // Counted when the credential is used, not when it is refused: if it works, no further challenge
  // reads the count.
  failureCounts_[key]++;
  if (credential.persistence() != URLCredential::Persistence::None) {
    // Stored before the server has accepted it. Persistence None keeps the credential to this
    // connection.
    CredentialStorage::shared().setCredential(credential, space);
  }
  applyCredential(credential);
}

void URLConnection::continueWithoutCredential(const URLAuthenticationChallenge& challenge) {
  if (ended_ || !challengePending_ || challenge.identifier() != challengeId_) return;
  challengePending_ = false;
  // The 401/407 reply is handed over as an ordinary response.
  auto self = shared_from_this();
  foundation::Data body = std::move(held_);
  held_.clear();
  // handleFinished below acts on the mode; left at Challenge it would ask for credentials again.
  mode_ = Mode::Deliver;
  deliverResponse();
  deliverData(body.data(), body.size());
  // Completes the load along the normal path, including the check that compressed data was whole.
  if (!ended_) handleFinished();
}

void URLConnection::cancelAuthenticationChallenge(const URLAuthenticationChallenge& challenge) {
  if (ended_ || !challengePending_ || challenge.identifier() != challengeId_) return;
  challengePending_ = false;
  // Unlike cancel, this reports an error to the delegate.
  failWithCode(URLError::UserCancelledAuthentication);
}

std::optional<foundation::Data> URLConnection::sendSynchronousRequest(const URLRequest& request,
                                                                      std::optional<HTTPURLResponse>* response,
                                                                      std::optional<foundation::Error>* error) {
  struct Collector : URLConnectionDelegate {
    foundation::Data body;
    std::optional<HTTPURLResponse> response;
    std::optional<foundation::Error> error;
    bool done = false;
    void didReceiveResponse(URLConnection&, const HTTPURLResponse& r) override {
      response = r;
      // A new response starts the body over.
      body.clear();
    }
    void didReceiveData(URLConnection&, const foundation::Data& d) override { body.insert(body.end(), d.begin(), d.end()); }
    void didFinishLoading(URLConnection&) override { done = true; }
    void didFailWithError(URLConnection&, const foundation::Error& e) override {
      error = e;
      done = true;
    }
  };
  auto collector = std::make_shared<Collector>();
  // The load runs on a thread of its own with its own run loop, so the caller's loop does not run
  // and none of its other events are handled meanwhile. Capturing request by reference is sound
  // because join below outlasts the thread's use of it.
  std::thread worker([&request, collector] {
    auto& loop = foundation::RunLoop::current();
    auto connection = URLConnection::create(request, collector);
    while (!collector->done) loop.runUntil([&] { return collector->done; }, 3600);
    connection.reset();
    // The pool obtained here is the worker's current one; its connections are closed before the
    // thread and its loop go away.
    ConnectionPool::current().closeAll();
    // Runs what is still queued, such as the reference end handed to releaseLater, until the loop
    // has nothing left to do.
    while (loop.runOnce(0)) {
    }
  });
  // After the join the worker no longer touches the collector, so its fields can be read here
  // without a lock.
  worker.join();
  // Filled even when the load failed, if a response had arrived by then; otherwise it is set to
  // nullopt. The error is set to nullopt on success in the same way.
  if (response) *response = collector->response;
  if (error) *error = collector->error;
  if (collector->error) return std::nullopt;
  return std::move(collector->body);
}

}  // namespace platform::net
