#pragma once
// The process's cookie jar (in memory): cookies stored from replies and sent with requests.
#include <mutex>
#include <optional>
#include <vector>

#include "HTTPCookie.h"

namespace platform::net {

class CookieStorage {
 public:
  enum class AcceptPolicy { Always, Never, OnlyFromMainDocumentDomain };

  static CookieStorage& shared();

  // Stores a cookie, replacing one with the same domain, path and name; an expired cookie deletes it.
  void setCookie(const HTTPCookie& cookie);
  // Stores cookies a reply for `url` set, under the accept policy.
  void setCookies(const std::vector<HTTPCookie>& cookies, const foundation::URL& url,
                  const std::optional<foundation::URL>& mainDocumentURL = std::nullopt);
  void deleteCookie(const HTTPCookie& cookie);
  // Removes every cookie that would be sent to `url`.
  void deleteCookiesForURL(const foundation::URL& url);
  void removeAll();
  // Cookies to send to `url`: longer paths first, then in storage order; expired ones are dropped.
  std::vector<HTTPCookie> cookiesForURL(const foundation::URL& url);
  std::vector<HTTPCookie> cookies();
  AcceptPolicy cookieAcceptPolicy() const;
  void setCookieAcceptPolicy(AcceptPolicy policy);

 private:
  void removeExpiredLocked(double now);
  mutable std::mutex mutex_;
  std::vector<HTTPCookie> cookies_;
  AcceptPolicy policy_ = AcceptPolicy::Always;
};

}  // namespace platform::net
