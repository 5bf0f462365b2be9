// Credentials of requests: the Basic header sent before any challenge, the session store of credentials
// accepted in this process run, and the answer to a 401 or 407 challenge. A challenge is answered only
// with what this file finds; without credentials the request ends with "Authentication needed".
#include <algorithm>

#include "HTTPRequest.h"
#include "HTTPRequestError.h"
#include "platform/net/HTTPAuthentication.h"

namespace veltrin {

namespace {

struct SessionStore {
  std::vector<SessionCredentials> servers;
  std::vector<SessionCredentials> proxies;
};

SessionStore& sessionStore() {
  static SessionStore store;
  return store;
}

bool realmMatches(const SessionCredentials& entry, int responseStatus, const std::string& realm) {
  return responseStatus == 0 || !entry.authenticationRealm || *entry.authenticationRealm == realm;
}

}  // namespace

void HTTPRequest::addBasicAuthenticationHeaderWithUsername(const std::string& user, const std::string& pass) {
  std::string pair = user + ":" + pass;
  addRequestHeader("Authorization", "Basic " + base64forData(Data(pair.begin(), pair.end())));
}

void HTTPRequest::storeAuthenticationCredentialsInSessionStore(const SessionCredentials& entry) {
  std::lock_guard lock(sessionCredentialsLock());
  auto& servers = sessionStore().servers;
  std::erase_if(servers, [&entry](const SessionCredentials& stored) {
    return stored.credentials && entry.credentials && *stored.credentials == *entry.credentials;
  });
  servers.push_back(entry);
}

void HTTPRequest::removeAuthenticationCredentialsFromSessionStore(const std::shared_ptr<const Dictionary>& credentials) {
  std::lock_guard lock(sessionCredentialsLock());
  auto& servers = sessionStore().servers;
  auto it = std::find_if(servers.begin(), servers.end(),
                         [&credentials](const SessionCredentials& stored) { return stored.credentials == credentials; });
  if (it != servers.end()) servers.erase(it);
}

void HTTPRequest::removeProxyAuthenticationCredentialsFromSessionStore(
    const std::shared_ptr<const Dictionary>& credentials) {
  std::lock_guard lock(sessionCredentialsLock());
  auto& proxies = sessionStore().proxies;
  auto it = std::find_if(proxies.begin(), proxies.end(),
                         [&credentials](const SessionCredentials& stored) { return stored.credentials == credentials; });
  if (it != proxies.end()) proxies.erase(it);
}

void HTTPRequest::clearSessionServerCredentials() {
  std::lock_guard lock(sessionCredentialsLock());
  sessionStore().servers.clear();
}

std::optional<SessionCredentials> HTTPRequest::findSessionAuthenticationCredentials() {
  auto target = url();
  if (!target) return std::nullopt;
  int status = responseStatusCode_;
  std::string realm = authenticationRealm();
  std::lock_guard lock(sessionCredentialsLock());
  const auto& servers = sessionStore().servers;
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

std::optional<SessionCredentials> HTTPRequest::findSessionProxyAuthenticationCredentials() {
  std::string host = proxyHost();
  int port = proxyPort_;
  std::lock_guard lock(sessionCredentialsLock());
  for (const auto& entry : sessionStore().proxies) {
    if (entry.host == host && entry.port == port) return entry;
  }
  return std::nullopt;
}

void HTTPRequest::attemptToApplyCredentialsAndResume() {
  if (error() || isCancelled()) return;
  cancelLoad();
  failWithError(HTTPRequestError::authenticationNeeded());
}

void HTTPRequest::retryUsingSuppliedCredentials() { attemptToApplyCredentialsAndResume(); }

void HTTPRequest::cancelAuthentication() { failWithError(HTTPRequestError::authenticationNeeded()); }

}  // namespace veltrin
