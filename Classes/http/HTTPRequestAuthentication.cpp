// Credentials of requests: the Basic header sent before any challenge, the session store of credentials
// accepted in this process run, permanent credentials by protection space, and the answer to a 401 or
// 407 challenge. A challenge is answered, in this order, from the session store, the URL, the main
// request, the request itself and permanent storage; then the delegate (or queue) is asked, then the
// login dialog is shown; else the request ends with "Authentication needed".
#include <algorithm>
#include <mutex>

#include "HTTPAuthenticationDialog.h"
#include "HTTPRequest.h"
#include "HTTPRequestDelegate.h"
#include "HTTPRequestError.h"
#include "HTTPRequestQueueHooks.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/CredentialStorage.h"
#include "platform/net/HTTPAuthentication.h"
#include "platform/net/HTTPMessage.h"

namespace veltrin {

using platform::foundation::Value;
using platform::net::CredentialStorage;
using platform::net::HTTPAuthentication;
using platform::net::URLCredential;
using platform::net::URLProtectionSpace;

namespace {

// Session logins shared by the whole process. Servers and proxies are kept apart because they are
// looked up differently: a server entry by URL and realm, a proxy entry by host and port. The
// methods below take sessionCredentialsLock() before they touch either list, and what they return
// is a copy.
struct SessionStore {
  std::vector<SessionCredentials> servers;
  std::vector<SessionCredentials> proxies;
};

// The store is built on first use. The returned reference is not protected by itself, so hold
// sessionCredentialsLock() for as long as it is used.
SessionStore& sessionStore() {
  static SessionStore store;
  return store;
}

// Status 0 means that no response has named a realm yet, so any entry will do when credentials are
// looked up ahead of a challenge. After a response, an entry without a realm still fits, but one
// stored for "Staff" does not fit a challenge from "Admin".
bool realmMatches(const SessionCredentials& entry, int responseStatus, const std::string& realm) {
  return responseStatus == 0 || !entry.authenticationRealm || *entry.authenticationRealm == realm;
}

// Equality here is by dictionary content, not by pointer. Storing the same user and password again
// therefore moves the login to the end of the list with its newest URL and realm, and does not add
// a second entry. An entry with null credentials replaces nothing.
void storeEntry(std::vector<SessionCredentials>& list, const SessionCredentials& entry) {
  std::erase_if(list, [&entry](const SessionCredentials& stored) {
    return stored.credentials && entry.credentials && *stored.credentials == *entry.credentials;
  });
  list.push_back(entry);
}

// Compares pointers, unlike storeEntry: only the very dictionary object that was stored is
// removed, at most one entry. An equal dictionary built separately removes nothing, so callers
// must pass on the pointer they got from the store or put into it.
void removeEntry(std::vector<SessionCredentials>& list, const std::shared_ptr<const platform::foundation::Dictionary>& credentials) {
  auto it = std::find_if(list.begin(), list.end(),
                         [&credentials](const SessionCredentials& stored) { return stored.credentials == credentials; });
  if (it != list.end()) list.erase(it);
}

// The URL's explicit port, 0 when it names none (protection spaces are keyed so).
int spacePort(const platform::foundation::URL& url) { return std::max(url.port(), 0); }

// Takes the base by value and freezes the result behind a pointer to const, so that the request
// and the session store can share one dictionary without either changing it under the other. A
// domain already set in the base is kept.
std::shared_ptr<const platform::foundation::Dictionary> credentialsWith(platform::foundation::Dictionary base,
                                                                        const std::string& user,
                                                                        const std::string& password) {
  base.set(HTTPAuthentication::kUsername, Value(user));
  base.set(HTTPAuthentication::kPassword, Value(password));
  return std::make_shared<const platform::foundation::Dictionary>(std::move(base));
}

// A missing key gives an empty string, so the savers below need no null check.
std::string credentialText(const platform::foundation::Dictionary& credentials, const char* key) {
  const Value* value = credentials.get(key);
  return value ? value->stringValue() : std::string();
}

}  // namespace

// --- Basic header and the session store ---

void HTTPRequest::addBasicAuthenticationHeaderWithUsername(const std::string& user, const std::string& pass) {
  std::string pair = user + ":" + pass;
  addRequestHeader("Authorization", "Basic " + base64forData(Data(pair.begin(), pair.end())));
}

// Returns a snapshot: entries added or removed afterwards do not show in it, and changing it does
// not change the store.
std::vector<SessionCredentials> HTTPRequest::sessionCredentialsStore() {
  std::lock_guard lock(sessionCredentialsLock());
  return sessionStore().servers;
}

std::vector<SessionCredentials> HTTPRequest::sessionProxyCredentialsStore() {
  std::lock_guard lock(sessionCredentialsLock());
  return sessionStore().proxies;
}

void HTTPRequest::storeAuthenticationCredentialsInSessionStore(const SessionCredentials& entry) {
  std::lock_guard lock(sessionCredentialsLock());
  storeEntry(sessionStore().servers, entry);
}

void HTTPRequest::storeProxyAuthenticationCredentialsInSessionStore(const SessionCredentials& entry) {
  std::lock_guard lock(sessionCredentialsLock());
  storeEntry(sessionStore().proxies, entry);
}

void HTTPRequest::removeAuthenticationCredentialsFromSessionStore(const std::shared_ptr<const Dictionary>& credentials) {
  std::lock_guard lock(sessionCredentialsLock());
  removeEntry(sessionStore().servers, credentials);
}

void HTTPRequest::removeProxyAuthenticationCredentialsFromSessionStore(
    const std::shared_ptr<const Dictionary>& credentials) {
  std::lock_guard lock(sessionCredentialsLock());
  removeEntry(sessionStore().proxies, credentials);
}

// Empties the server list only; stored proxy logins stay.
void HTTPRequest::clearSessionServerCredentials() {
  std::lock_guard lock(sessionCredentialsLock());
  sessionStore().servers.clear();
}

// Searches twice, from the narrowest match to the widest, and returns a copy of the entry whose
// credentials pointer is still the stored one, which removeEntry relies on. Without a URL nothing
// can match.
std::optional<SessionCredentials> HTTPRequest::findSessionAuthenticationCredentials() {
  auto target = url();
  if (!target) return std::nullopt;
  // The request's own values are read before the lock is taken, so the shared lock is held for the
  // search alone.
  int status = responseStatusCode_;
  std::string realm = authenticationRealm();
  std::lock_guard lock(sessionCredentialsLock());
  const auto& servers = sessionStore().servers;
  // The exact URL wins, so two logins used on one host each go back to their own address.
  for (const auto& entry : servers) {
    if (entry.url && entry.url->absoluteString() == target->absoluteString() && realmMatches(entry, status, realm)) {
      return entry;
    }
  }
  for (const auto& entry : servers) {
    if (entry.url && entry.url->host() == target->host() && entry.url->port() == target->port() &&
        entry.url->scheme() == target->scheme() && realmMatches(entry, status, realm)) {
      return entry;
    }
  }
  return std::nullopt;
}

// A proxy is matched by host and port alone; the realm of its challenge plays no part.
std::optional<SessionCredentials> HTTPRequest::findSessionProxyAuthenticationCredentials() {
  std::string host = proxyHost();
  int port = proxyPort_;
  std::lock_guard lock(sessionCredentialsLock());
  for (const auto& entry : sessionStore().proxies) {
    if (entry.host == host && entry.port == port) return entry;
  }
  return std::nullopt;
}

// --- Permanent storage ---

void HTTPRequest::saveCredentials(const std::string& user, const std::string& password, const std::string& host,
                                  int port, const std::string& protocol, const std::string& realm) {
  CredentialStorage::shared().setDefaultCredential(URLCredential(user, password, URLCredential::Persistence::Permanent),
                                                   URLProtectionSpace(host, port, protocol, realm));
}

// Proxy logins live in a protection space of the HTTP proxy type, so they do not mix with the
// login of a server that has the same host, port and realm.
void HTTPRequest::saveCredentialsForProxy(const std::string& user, const std::string& password, const std::string& host,
                                          int port, const std::string& realm) {
  CredentialStorage::shared().setDefaultCredential(
      URLCredential(user, password, URLCredential::Persistence::Permanent),
      URLProtectionSpace::proxy(host, port, URLProtectionSpace::kProxyTypeHTTP, realm));
}

std::optional<std::pair<std::string, std::string>> HTTPRequest::savedCredentialsForHost(const std::string& host,
                                                                                       int port,
                                                                                       const std::string& protocol,
                                                                                       const std::string& realm) {
  auto saved = CredentialStorage::shared().defaultCredentialForProtectionSpace(
      URLProtectionSpace(host, port, protocol, realm));
  if (!saved) return std::nullopt;
  return std::make_pair(saved->user(), saved->password());
}

std::optional<std::pair<std::string, std::string>> HTTPRequest::savedCredentialsForProxy(const std::string& host,
                                                                                        int port,
                                                                                        const std::string& realm) {
  auto saved = CredentialStorage::shared().defaultCredentialForProtectionSpace(
      URLProtectionSpace::proxy(host, port, URLProtectionSpace::kProxyTypeHTTP, realm));
  if (!saved) return std::nullopt;
  return std::make_pair(saved->user(), saved->password());
}

// Storage removes a given credential, not whatever a space holds, so the current default is looked
// up first. When there is none, nothing happens.
void HTTPRequest::removeCredentialsForHost(const std::string& host, int port, const std::string& protocol,
                                           const std::string& realm) {
  URLProtectionSpace space(host, port, protocol, realm);
  if (auto saved = CredentialStorage::shared().defaultCredentialForProtectionSpace(space)) {
    CredentialStorage::shared().removeCredential(*saved, space);
  }
}

void HTTPRequest::removeCredentialsForProxy(const std::string& host, int port, const std::string& realm) {
  auto space = URLProtectionSpace::proxy(host, port, URLProtectionSpace::kProxyTypeHTTP, realm);
  if (auto saved = CredentialStorage::shared().defaultCredentialForProtectionSpace(space)) {
    CredentialStorage::shared().removeCredential(*saved, space);
  }
}

// Builds the key from the same URL parts, through spacePort, as findCredentials uses to read it
// back. Both must change together, or saved logins are no longer found.
void HTTPRequest::saveCredentialsToKeychain(const Dictionary& credentials) {
  auto target = url();
  if (!target) return;
  saveCredentials(credentialText(credentials, HTTPAuthentication::kUsername),
                  credentialText(credentials, HTTPAuthentication::kPassword), target->host(), spacePort(*target),
                  target->scheme(), authenticationRealm());
}

void HTTPRequest::saveProxyCredentialsToKeychain(const Dictionary& credentials) {
  saveCredentialsForProxy(credentialText(credentials, HTTPAuthentication::kUsername),
                          credentialText(credentials, HTTPAuthentication::kPassword), proxyHost(), proxyPort_,
                          proxyAuthenticationRealm());
}

// --- Finding and applying credentials ---

std::shared_ptr<const HTTPRequest::Dictionary> HTTPRequest::requestCredentials() const {
  std::lock_guard lock(fieldsMutex_);
  return requestCredentials_;
}

std::shared_ptr<const HTTPRequest::Dictionary> HTTPRequest::proxyCredentials() const {
  std::lock_guard lock(fieldsMutex_);
  return proxyCredentials_;
}

// Returns the first source that has both a user name and a password, or null when none does. A
// source with only one of them is passed over whole: a URL with a user but no password does not
// borrow the password from the next source.
std::shared_ptr<const HTTPRequest::Dictionary> HTTPRequest::findCredentials() {
  // The domain comes from this request even when the name and password come from the URL or the
  // main request. Each move of the base below is followed by a return, so it is not used after
  // being moved from.
  Dictionary base;
  if (requestAuthentication_ && requestAuthentication_->requiresAccountDomain()) {
    base.set(HTTPAuthentication::kAccountDomain, Value(domain()));
  }
  auto target = url();
  if (target && !target->user().empty() && !target->password().empty()) {
    return credentialsWith(std::move(base), target->user(), target->password());
  }
  if (auto main = mainRequest(); main && !main->username().empty() && !main->password().empty()) {
    return credentialsWith(std::move(base), main->username(), main->password());
  }
  if (std::string user = username(), pass = password(); !user.empty() && !pass.empty()) {
    return credentialsWith(std::move(base), user, pass);
  }
  if (useKeychainPersistence_ && target) {
    if (auto saved = savedCredentialsForHost(target->host(), spacePort(*target), target->scheme(), authenticationRealm())) {
      return credentialsWith(std::move(base), saved->first, saved->second);
    }
  }
  return nullptr;
}

// Works like findCredentials for the proxy, but has no step for the URL, whose user and password
// belong to the server.
std::shared_ptr<const HTTPRequest::Dictionary> HTTPRequest::findProxyCredentials() {
  Dictionary base;
  if (proxyAuthentication_ && proxyAuthentication_->requiresAccountDomain()) {
    base.set(HTTPAuthentication::kAccountDomain, Value(proxyDomain()));
  }
  if (auto main = mainRequest(); main && !main->proxyUsername().empty() && !main->proxyPassword().empty()) {
    return credentialsWith(std::move(base), main->proxyUsername(), main->proxyPassword());
  }
  if (std::string user = proxyUsername(), pass = proxyPassword(); !user.empty() && !pass.empty()) {
    return credentialsWith(std::move(base), user, pass);
  }
  // Saved proxy logins are used whether or not this request saves its own.
  if (auto saved = savedCredentialsForProxy(proxyHost(), proxyPort_, proxyAuthenticationRealm())) {
    return credentialsWith(std::move(base), saved->first, saved->second);
  }
  return nullptr;
}

// Writes the credentials into the outgoing message and, on success, remembers them as the ones in
// use. False means that the message was not given them and the request should not be restarted on
// their account.
bool HTTPRequest::applyCredentials(const std::shared_ptr<const Dictionary>& credentials) {
  // Failed attempts count too, because the increment comes before the checks. answerChallenge uses
  // this count to end an NTLM exchange.
  ++authenticationRetryCount_;
  std::shared_ptr<platform::net::HTTPMessage> message;
  {
    std::lock_guard lock(fieldsMutex_);
    message = request_;
  }
  if (!credentials || !requestAuthentication_ || !message) return false;
  if (!message->applyCredentials(requestAuthentication_, *credentials)) {
    // This takes effect for credentials that came from the session store, since removal goes by
    // pointer; a dictionary fresh from findCredentials is not in it yet.
    removeAuthenticationCredentialsFromSessionStore(credentials);
    return false;
  }
  if (useKeychainPersistence_) saveCredentialsToKeychain(*credentials);
  // The entry is stored before the server has judged it, so that other requests can use it at
  // once. If the server rejects it, forget() in answerChallenge takes it out again by the same
  // pointer.
  if (useSessionPersistence_) {
    SessionCredentials entry;
    entry.authentication = requestAuthentication_;
    entry.credentials = credentials;
    entry.url = url();
    entry.authenticationScheme = authenticationScheme();
    // An empty realm is left unset, which makes realmMatches accept the entry for any realm. That
    // is the case for schemes with an account domain, whose realm answerChallenge clears.
    if (std::string realm = authenticationRealm(); !realm.empty()) entry.authenticationRealm = realm;
    storeAuthenticationCredentialsInSessionStore(entry);
  }
  // Taken only now, so that fieldsMutex_ is not held while the session store's lock is acquired.
  std::lock_guard lock(fieldsMutex_);
  requestCredentials_ = credentials;
  return true;
}

// The proxy twin of applyCredentials, with its own counter, so server and proxy attempts do not
// use up each other's tries. Its session entry carries host and port instead of a URL, as the
// proxy lookup needs.
bool HTTPRequest::applyProxyCredentials(const std::shared_ptr<const Dictionary>& credentials) {
  ++proxyAuthenticationRetryCount_;
  std::shared_ptr<platform::net::HTTPMessage> message;
  {
    std::lock_guard lock(fieldsMutex_);
    message = request_;
  }
  if (!credentials || !proxyAuthentication_ || !message) return false;
  if (!message->applyCredentials(proxyAuthentication_, *credentials)) {
    removeProxyAuthenticationCredentialsFromSessionStore(credentials);
    return false;
  }
  if (useKeychainPersistence_) saveProxyCredentialsToKeychain(*credentials);
  if (useSessionPersistence_) {
    SessionCredentials entry;
    entry.authentication = proxyAuthentication_;
    entry.credentials = credentials;
    entry.authenticationScheme = proxyAuthenticationScheme();
    entry.host = proxyHost();
    entry.port = proxyPort_;
    storeProxyAuthenticationCredentialsInSessionStore(entry);
  }
  std::lock_guard lock(fieldsMutex_);
  proxyCredentials_ = credentials;
  return true;
}

// --- Asking ---

namespace {

// Sends `question` to the delegate, or to the queue when there is no delegate, on the main thread;
// false when that one does not answer such questions.
bool ask(const std::shared_ptr<HTTPRequest>& request, bool proxy) {
  if (!request) return false;
  auto delegate = request->delegate();
  auto queue = request->queue();
  // A delegate that does not handle the question ends the matter: the queue is not asked in its
  // place, and the caller goes on to the dialog.
  if (delegate) {
    if (proxy ? !delegate->respondsToProxyAuthenticationNeeded() : !delegate->respondsToAuthenticationNeeded()) {
      return false;
    }
    // The closure holds shared pointers to the delegate and the request, so both are still alive
    // when it runs on the main thread. Returning true means that the question was sent, not that
    // it was answered.
    platform::foundation::RunLoop::performOnMain(
        [delegate, request, proxy] {
          if (proxy) {
            delegate->proxyAuthenticationNeededForRequest(*request);
          } else {
            delegate->authenticationNeededForRequest(*request);
          }
        },
        false);
    return true;
  }
  if (!queue) return false;
  if (proxy ? !queue->respondsToProxyAuthenticationNeeded() : !queue->respondsToAuthenticationNeeded()) return false;
  platform::foundation::RunLoop::performOnMain(
      [queue, request, proxy] {
        if (proxy) {
          queue->proxyAuthenticationNeededForRequest(*request);
        } else {
          queue->authenticationNeededForRequest(*request);
        }
      },
      false);
  return true;
}

}  // namespace

bool HTTPRequest::askDelegateForCredentials() { return ask(self(), false); }

bool HTTPRequest::askDelegateForProxyCredentials() { return ask(self(), true); }

// As with asking the delegate, true means that the dialog was scheduled. It is false when the
// dialog is switched off for this request, which lets answerChallenge fail the request.
bool HTTPRequest::showAuthenticationDialog() {
  auto request = self();
  if (!shouldPresentAuthenticationDialog_ || !request) return false;
  platform::foundation::RunLoop::performOnMain(
      [request] { HTTPAuthenticationDialog::presentAuthenticationDialogForRequest(request); }, false);
  return true;
}

bool HTTPRequest::showProxyAuthenticationDialog() {
  auto request = self();
  if (!shouldPresentProxyAuthenticationDialog_ || !request) return false;
  platform::foundation::RunLoop::performOnMain(
      [request] { HTTPAuthenticationDialog::presentProxyAuthenticationDialogForRequest(request); }, false);
  return true;
}

// --- Answering a challenge ---

void HTTPRequest::attemptToApplyCredentialsAndResume() {
  if (error() || isCancelled()) return;
  if (authenticationNeeded_ == 2) {
    attemptToApplyProxyCredentialsAndResume();
    return;
  }
  answerChallenge(false);
}

void HTTPRequest::attemptToApplyProxyCredentialsAndResume() {
  if (error() || isCancelled()) return;
  answerChallenge(true);
}

bool HTTPRequest::trySessionCredentials(bool proxy) {
  auto entry = proxy ? findSessionProxyAuthenticationCredentials() : findSessionAuthenticationCredentials();
  if (!entry || !entry->credentials) return false;
  return proxy ? applyProxyCredentials(entry->credentials) : applyCredentials(entry->credentials);
}

// Handles one challenge in one of four ways: restart with credentials, wait for somebody who was
// asked, or fail for want of a login or because applying it failed. The references below choose
// the server's or the proxy's set of fields, so one body serves both.
void HTTPRequest::answerChallenge(bool proxy) {
  // Holds the request alive to the end of this method, even if a call made from here drops the
  // last other reference.
  auto keep = self();
  auto& authentication = proxy ? proxyAuthentication_ : requestAuthentication_;
  auto& scheme = proxy ? proxyAuthenticationScheme_ : authenticationScheme_;
  auto& realm = proxy ? proxyAuthenticationRealm_ : authenticationRealm_;
  auto& applied = proxy ? proxyCredentials_ : requestCredentials_;
  const char* applyFailure = proxy ? "Failed to apply proxy credentials to request" : "Failed to apply credentials to request";
  auto apply = [this, proxy](const std::shared_ptr<const Dictionary>& credentials) {
    return proxy ? applyProxyCredentials(credentials) : applyCredentials(credentials);
  };
  auto askSomebody = [this, proxy] {
    if (proxy) return askDelegateForProxyCredentials() || showProxyAuthenticationDialog();
    return askDelegateForCredentials() || showAuthenticationDialog();
  };
  // Clears the rejected credentials from the request as well as the session store. Were they left
  // in the field, the next call would take them for a continuing handshake and send them again.
  auto forget = [this, proxy, &applied] {
    std::shared_ptr<const Dictionary> rejected;
    {
      std::lock_guard lock(fieldsMutex_);
      rejected = std::move(applied);
    }
    if (proxy) {
      removeProxyAuthenticationCredentialsFromSessionStore(rejected);
    } else {
      removeAuthenticationCredentialsFromSessionStore(rejected);
    }
  };

  // An existing object is kept because it carries the state of the exchange from one challenge to
  // the next. One is made from the response header on the first challenge, or after a rejection
  // has dropped the old one.
  if (!authentication) {
    auto stream = readStream();
    auto head = stream ? stream->responseHeader() : nullptr;
    if (head) authentication = HTTPAuthentication::createFromResponse(*head);
    if (!authentication) {
      cancelLoad();
      failWithError(HTTPRequestError::make(HTTPRequestError::InternalErrorWhileApplyingCredentials,
                                           "Failed to get authentication object from response headers"));
      return;
    }
    std::lock_guard lock(fieldsMutex_);
    scheme = authentication->method();
  }
  {
    std::lock_guard lock(fieldsMutex_);
    realm = authentication->requiresAccountDomain() ? std::string() : authentication->realm();
  }

  Error invalidity;
  // Only a bad user name or password leads to asking again; any other reason for an invalid object
  // ends the request.
  if (!authentication->isValid(&invalidity)) {
    // The credentials sent were rejected.
    authentication.reset();
    if (invalidity.domain == HTTPAuthentication::kErrorDomain &&
        (invalidity.code == HTTPAuthentication::kErrorBadUserName || invalidity.code == HTTPAuthentication::kErrorBadPassword)) {
      // Requests pass this point one at a time. The wait for the lock can be long, so the request
      // is checked again below for an error or cancellation that arrived meanwhile.
      std::unique_lock prompt(credentialsPromptLock());
      forget();
      if (error() || isCancelled()) return;
      if (useSessionPersistence_ && trySessionCredentials(proxy)) {
        prompt.unlock();
        startRequest();
        return;
      }
      setLastActivityTime(std::nullopt);
      // The load is not cancelled before asking. The authentication object is gone, and the call
      // that follows an answer has to read the challenge again from this stream's header.
      if (askSomebody()) return;
    }
    cancelLoad();
    failWithError(HTTPRequestError::authenticationNeeded());
    return;
  }

  // The reply to the challenge itself is not used.
  cancelLoad();
  std::shared_ptr<const Dictionary> current;
  {
    std::lock_guard lock(fieldsMutex_);
    current = applied;
  }
  // Nothing is applied yet, so this is a first challenge or a return with newly supplied
  // credentials. The session store comes before findCredentials, which lets a request that waited
  // for the lock use what another has just stored.
  if (!current) {
    if (!authentication->requiresUserNameAndPassword()) {
      // Nothing could answer such a challenge: the request must not wait for an answer forever.
      failWithError(HTTPRequestError::authenticationNeeded());
      return;
    }
    std::unique_lock prompt(credentialsPromptLock());
    if (error() || isCancelled()) return;
    if (useSessionPersistence_ && trySessionCredentials(proxy)) {
      // Released before the restart, so that other waiting requests are not held up by it.
      prompt.unlock();
      startRequest();
      return;
    }
    auto found = proxy ? findProxyCredentials() : findCredentials();
    if (!found) {
      // After a question has been sent, the request stays open without an error until
      // retryUsingSuppliedCredentials or cancelAuthentication is called.
      if (askSomebody()) return;
      prompt.unlock();
      failWithError(HTTPRequestError::authenticationNeeded());
      return;
    }
    bool ok = apply(found);
    prompt.unlock();
    if (ok) {
      startRequest();
    } else {
      failWithError(HTTPRequestError::make(HTTPRequestError::InternalErrorWhileApplyingCredentials, applyFailure));
    }
    return;
  }

  // Challenged again with a still valid object (an NTLM handshake, a renewed Digest nonce).
  bool ntlm = scheme == HTTPAuthentication::kSchemeNTLM;
  // Read before apply raises it. Counting from 0, NTLM applies once on the first challenge (count
  // 1) and once more on the second (count 2). A third challenge finds 2 and fails as
  // "authentication needed". Other schemes have no limit here, since a rejected login shows up as
  // an invalid object above.
  int retries = proxy ? proxyAuthenticationRetryCount_.load() : authenticationRetryCount_.load();
  if (!ntlm || retries < 2) {
    if (apply(current)) {
      startRequest();
      return;
    }
  }
  if (ntlm && retries == 2) {
    failWithError(HTTPRequestError::authenticationNeeded());
  } else {
    failWithError(HTTPRequestError::make(HTTPRequestError::InternalErrorWhileApplyingCredentials, applyFailure));
  }
}

// Call this after setting the user name and password on the request. The same routing by
// authenticationNeeded_ applies, so it serves server and proxy answers alike.
void HTTPRequest::retryUsingSuppliedCredentials() { attemptToApplyCredentialsAndResume(); }

// Ends a request that waits for an answer with the same error as if nobody could have been asked.
void HTTPRequest::cancelAuthentication() {
  cancelLoad();
  failWithError(HTTPRequestError::authenticationNeeded());
}

}  // namespace veltrin
