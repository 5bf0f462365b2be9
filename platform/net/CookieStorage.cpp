/*
 * Holds the process's cookies in one vector guarded by a mutex, which also guards the accept
 * policy. Replies come in through setCookies(), which filters by policy and passes each accepted
 * cookie to setCookie(). Requests read through cookiesForURL(), which purges expired cookies
 * before matching. Each public method takes the lock itself, and results are returned as copies.
 */
#include "CookieStorage.h"

#include <algorithm>

#include "AsciiText.h"
#include "platform/foundation/Clock.h"

namespace platform::net {

CookieStorage& CookieStorage::shared() {
  static CookieStorage storage;
  return storage;
}

// The caller must already hold mutex_; it isn't recursive, so locking here would deadlock.
void CookieStorage::removeExpiredLocked(double now) {
  std::erase_if(cookies_, [now](const HTTPCookie& c) { return c.isExpired(now); });
}

void CookieStorage::setCookie(const HTTPCookie& cookie) {
  double now = foundation::Clock::now();
  std::lock_guard lock(mutex_);
  auto it = std::find_if(cookies_.begin(), cookies_.end(), [&](const HTTPCookie& c) { return c.sameIdentity(cookie); });
  if (cookie.isExpired(now)) {
    if (it != cookies_.end()) cookies_.erase(it);
    return;
  }
  if (it != cookies_.end()) {
    HTTPCookie replacement = cookie;
    // A replacement keeps the original creation time and its slot in the vector, so updating a
    // value doesn't change the sending order.
    replacement.creationTime = it->creationTime;
    *it = std::move(replacement);
  } else {
    cookies_.push_back(cookie);
  }
}

void CookieStorage::setCookies(const std::vector<HTTPCookie>& cookies, const foundation::URL& url,
                               const std::optional<foundation::URL>& mainDocumentURL) {
  // Reads the policy under its own short lock, released before setCookie() locks again for each
  // cookie. Other threads can therefore see a partly stored batch.
  AcceptPolicy policy = cookieAcceptPolicy();
  if (policy == AcceptPolicy::Never) return;
  for (const auto& cookie : cookies) {
    // A cookie is skipped only if both matches fail: the main document's host against the cookie's
    // domain, and the reply's host against the main document's host. Without a main document URL
    // nothing is skipped.
    if (policy == AcceptPolicy::OnlyFromMainDocumentDomain && mainDocumentURL &&
        !HTTPCookie::domainMatches(ascii::lowercase(mainDocumentURL->host()), cookie.domain) &&
        !HTTPCookie::domainMatches(ascii::lowercase(url.host()), ascii::lowercase(mainDocumentURL->host()))) {
      continue;
    }
    setCookie(cookie);
  }
}

void CookieStorage::deleteCookie(const HTTPCookie& cookie) {
  std::lock_guard lock(mutex_);
  std::erase_if(cookies_, [&](const HTTPCookie& c) { return c.sameIdentity(cookie); });
}

void CookieStorage::deleteCookiesForURL(const foundation::URL& url) {
  std::lock_guard lock(mutex_);
  std::erase_if(cookies_, [&](const HTTPCookie& c) { return c.matchesURL(url); });
}

void CookieStorage::removeAll() {
  std::lock_guard lock(mutex_);
  cookies_.clear();
}

std::vector<HTTPCookie> CookieStorage::cookiesForURL(const foundation::URL& url) {
  double now = foundation::Clock::now();
  std::lock_guard lock(mutex_);
  removeExpiredLocked(now);
  std::vector<HTTPCookie> matching;
  for (const auto& c : cookies_) {
    if (c.matchesURL(url)) matching.push_back(c);
  }
  // Stability keeps storage order among equal lengths: "/", "/app", "/doc" become "/app", "/doc",
  // "/".
  std::stable_sort(matching.begin(), matching.end(),
                   [](const HTTPCookie& a, const HTTPCookie& b) { return a.path.size() > b.path.size(); });
  return matching;
}

std::vector<HTTPCookie> CookieStorage::cookies() {
  double now = foundation::Clock::now();
  std::lock_guard lock(mutex_);
  removeExpiredLocked(now);
  return cookies_;
}

CookieStorage::AcceptPolicy CookieStorage::cookieAcceptPolicy() const {
  std::lock_guard lock(mutex_);
  return policy_;
}

void CookieStorage::setCookieAcceptPolicy(AcceptPolicy policy) {
  std::lock_guard lock(mutex_);
  policy_ = policy;
}

}  // namespace platform::net
