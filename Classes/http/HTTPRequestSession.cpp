// Class-level helpers of the request engine that belong to no one request: the session cookie list, the
// default User-Agent, proxies from an auto-configuration script, MIME types and Base64.
#include <sys/utsname.h>

#include <algorithm>
#include <cstdlib>

#include "HTTPRequest.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "platform/net/CookieStorage.h"
#include "platform/net/ProxySettings.h"
#include "platform/net/URLConnection.h"
#include "platform/net/URLRequest.h"

namespace veltrin {

namespace {

// An unset optional means the list was never made or was cleared, as opposed to a list that exists
// and is empty. It is used under sessionCookiesLock().
struct SessionCookieList {
  std::optional<std::vector<platform::net::HTTPCookie>> cookies;
};

SessionCookieList& sessionCookieList() {
  static SessionCookieList list;
  return list;
}

// What the default User-Agent is built from, filled on first use or by the setters, and guarded by
// its own mutex. haveDevice is true once the device fields are set from either source, so they are
// not looked up again.
struct Identity {
  std::mutex mutex;
  std::optional<platform::foundation::Dictionary> bundle;
  std::string model, systemName, systemVersion, locale;
  bool haveDevice = false;
};

Identity& identity() {
  static Identity instance;
  return instance;
}

// The bundle values from the resources' Info.plist, when the program ships one.
platform::foundation::Dictionary loadBundleInfo() {
  std::string path = platform::foundation::Paths::resourcePath("Info.plist");
  if (path.empty()) return {};
  auto value = platform::foundation::PropertyList::readFile(path);
  if (!value || !value->asDictionary()) return {};
  return *value->asDictionary();
}

std::string localeIdentifier() {
  // The first variable that is set and non-empty decides, in this order.
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (!value || !*value) continue;
    std::string text = value;
    // Cuts off the encoding and modifier: "de_DE.UTF-8" becomes "de_DE".
    text = text.substr(0, text.find_first_of(".@"));
    // "C" and "POSIX" name no language, so the search stops here with the default and lower-ranked
    // variables are not tried.
    if (text == "C" || text == "POSIX") break;
    return text;
  }
  return "en_US";
}

std::string bundleString(const platform::foundation::Dictionary& bundle, std::string_view key) {
  const auto* value = bundle.get(key);
  // A missing key and a value that is not a string both give an empty string, so callers test only
  // for empty.
  return value && value->asString() ? value->asString()->str() : std::string();
}

}  // namespace

std::vector<platform::net::HTTPCookie> HTTPRequest::sessionCookies() {
  std::lock_guard lock(sessionCookiesLock());
  // setSessionCookies takes the same lock again while it is held here, so sessionCookiesLock() has
  // to stay re-entrant.
  if (!sessionCookieList().cookies) setSessionCookies(std::vector<HTTPCookie>{});
  return *sessionCookieList().cookies;
}

void HTTPRequest::setSessionCookies(std::optional<std::vector<HTTPCookie>> cookies) {
  std::lock_guard lock(sessionCookiesLock());
  auto& list = sessionCookieList().cookies;
  if (list) {
    // Cookies on the outgoing list are also deleted from the shared storage; otherwise requests
    // with cookie persistence would go on sending them.
    for (const auto& cookie : *list) platform::net::CookieStorage::shared().deleteCookie(cookie);
  }
  list = std::move(cookies);
}

void HTTPRequest::addSessionCookie(const HTTPCookie& cookie) {
  std::lock_guard lock(sessionCookiesLock());
  auto& list = sessionCookieList().cookies;
  if (!list) list.emplace();
  auto same = std::find_if(list->begin(), list->end(), [&cookie](const HTTPCookie& listed) {
    // Domain, path and name together identify a cookie. A newer one replaces its earlier version
    // and moves to the end of the list; a different path makes it a separate cookie.
    return listed.domain == cookie.domain && listed.path == cookie.path && listed.name == cookie.name;
  });
  if (same != list->end()) list->erase(same);
  list->push_back(cookie);
}

void HTTPRequest::clearSession() {
  clearSessionServerCredentials();
  // Passing no list deletes the listed cookies from storage and leaves the list unset.
  setSessionCookies(std::nullopt);
}

void HTTPRequest::setBundleInfo(Dictionary info) {
  std::lock_guard lock(identity().mutex);
  // Once set, even to an empty dictionary, Info.plist is not read by defaultUserAgentString.
  identity().bundle = std::move(info);
}

void HTTPRequest::setDeviceInfo(std::string model, std::string systemName, std::string systemVersion,
                                std::string locale) {
  std::lock_guard lock(identity().mutex);
  auto& id = identity();
  id.model = std::move(model);
  id.systemName = std::move(systemName);
  id.systemVersion = std::move(systemVersion);
  id.locale = std::move(locale);
  // Keeps defaultUserAgentString from overwriting these values with those of uname and the
  // environment.
  id.haveDevice = true;
}

std::optional<std::string> HTTPRequest::defaultUserAgentString() {
  // Held throughout, so the first call fills in the missing values while others wait, and a setter
  // cannot change them halfway through the string.
  std::lock_guard lock(identity().mutex);
  auto& id = identity();
  if (!id.bundle) id.bundle = loadBundleInfo();
  if (!id.haveDevice) {
    struct utsname system {};
    if (::uname(&system) == 0) {
      id.model = system.machine;
      id.systemName = system.sysname;
      id.systemVersion = system.release;
    }
    // Found independently of uname, so it is set even when that call fails and the other three
    // stay empty.
    id.locale = localeIdentifier();
    id.haveDevice = true;
  }
  std::string name = bundleString(*id.bundle, "CFBundleDisplayName");
  if (name.empty()) name = bundleString(*id.bundle, "CFBundleName");
  // Without a program name there is no default agent, and buildRequestHeaders then adds no
  // User-Agent header.
  if (name.empty()) return std::nullopt;
  std::string shortVersion = bundleString(*id.bundle, "CFBundleShortVersionString");
  std::string bundleVersion = bundleString(*id.bundle, "CFBundleVersion");
  std::string version;
  if (!shortVersion.empty() && !bundleVersion.empty()) {
    // Equal versions are written once: 1.2 with 1.2 gives "1.2", while 1.2 with 345 gives "1.2
    // rv:345". If only one is present, it is used alone.
    version = shortVersion == bundleVersion ? shortVersion : shortVersion + " rv:" + bundleVersion;
  } else {
    version = shortVersion.empty() ? bundleVersion : shortVersion;
  }
  return name + " " + version + " (" + id.model + "; " + id.systemName + " " + id.systemVersion + "; " + id.locale + ")";
}

std::optional<std::vector<HTTPRequest::Dictionary>> HTTPRequest::proxiesForURL(const URL& url, const URL& pacURL) {
  // Asked once with no settings, as the platform does before it runs a script.
  (void)platform::net::ProxySettings::shared().proxiesForURL(url);
  platform::net::URLRequest load(pacURL);
  std::optional<platform::foundation::Error> loadError;
  // Loads the script synchronously, so the calling thread waits for it.
  auto script = platform::net::URLConnection::sendSynchronousRequest(load, nullptr, &loadError);
  // The two failures differ for discoverProxy: a script that cannot be loaded gives an empty list
  // and the request goes on with its current settings, while one that fails to run gives no list
  // and ends the attempt.
  if (!script) return std::vector<Dictionary>{};
  platform::foundation::Error runError;
  auto proxies = platform::net::ProxySettings::proxiesForAutoConfigurationScript(
      std::string(script->begin(), script->end()), url, &runError);
  if (!proxies) return std::nullopt;
  std::vector<Dictionary> list;
  for (const auto& proxy : *proxies) {
    Dictionary entry;
    // A proxy without a host stands for a direct connection and stays in the list as an empty
    // entry, so its place in the order counts.
    if (!proxy.host.empty()) {
      entry.set("host", platform::foundation::Value(proxy.host));
      entry.set("port", platform::foundation::Value(proxy.port));
    }
    list.push_back(std::move(entry));
  }
  return list;
}

// The path is ignored; every file gets the generic binary type.
std::string HTTPRequest::mimeTypeForFileAtPath(const std::string& /*path*/) { return "application/octet-stream"; }

std::string HTTPRequest::base64forData(const Data& data) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  // Each started group of three bytes takes four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
  text.reserve((data.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < data.size(); i += 3) {
    // Three bytes are packed into 24 bits and read back as four 6-bit indexes. Bytes past the end
    // count as zero bits, and their characters become "=".
    std::uint32_t chunk = static_cast<std::uint32_t>(data[i]) << 16;
    if (i + 1 < data.size()) chunk |= static_cast<std::uint32_t>(data[i + 1]) << 8;
    if (i + 2 < data.size()) chunk |= data[i + 2];
    text += kAlphabet[(chunk >> 18) & 63];
    text += kAlphabet[(chunk >> 12) & 63];
    // A single byte 77 ("M") gives indexes 19 and 16, then two pads: "TQ==". Two left-over bytes
    // give one pad.
    text += i + 1 < data.size() ? kAlphabet[(chunk >> 6) & 63] : '=';
    text += i + 2 < data.size() ? kAlphabet[chunk & 63] : '=';
  }
  return text;
}

}  // namespace veltrin
