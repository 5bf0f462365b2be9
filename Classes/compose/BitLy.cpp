/*
 * Asks the shortening service for a short form of a link and hands the outcome to a weakly held
 * delegate. encode stores the link and starts the GET; the connection later calls
 * ServiceConnectionDidFinishLoading or ServiceConnectionDidFailWithError. The stored link goes
 * back with a success, so the receiver can match the answer to its request, and a second encode on
 * the same object replaces it.
 */
#include "BitLy.h"

#include "Classes/api/ConsumerKeys.h"
#include "Classes/api/JSONCategories.h"
#include "Classes/api/OutsideServiceHosts.h"
#include "Classes/api/StringUtils.h"
#include "platform/foundation/UserDefaults.h"

namespace veltrin {

// The base is initialised first, so delegate is locked for it before the move into target_ empties
// it.
BitLy::BitLy(std::weak_ptr<LinkShortenerDelegate> delegate)
    : ServiceConnection(std::weak_ptr<void>(delegate.lock())), target_(std::move(delegate)) {}

std::string BitLy::shortLinkPrefix() { return OutsideServiceHosts::address(OutsideServiceHosts::BitLy) + "/"; }

std::string BitLy::shortDomain() {
  std::string address = OutsideServiceHosts::address(OutsideServiceHosts::BitLy);
  std::size_t start = address.find("://");
  return start == std::string::npos ? address : address.substr(start + 3);
}

bool BitLy::needToDecode(const std::string& link) {
  return !link.empty() && link.find(shortLinkPrefix()) == std::string::npos;
}

void BitLy::encode(const std::string& link) {
  givenURL_ = link;
  auto& defaults = platform::foundation::UserDefaults::standardUserDefaults();
  std::string login = defaults.stringForKey("bitlyLogin");
  std::string key = defaults.stringForKey("bitlyAPIKey");
  // Login and key have to belong to one account, so if either is empty both are replaced.
  if (login.empty() || key.empty()) {
    // The program's own account lives in the keys file, never in the code.
    login = ConsumerKeys::value("BitlyLogin");
    key = ConsumerKeys::value("BitlyAPIKey");
  }
  get(OutsideServiceHosts::address(OutsideServiceHosts::BitLy) + "/v3/shorten?login=" + encodeAsURIComponent(login) +
          "&apiKey=" + encodeAsURIComponent(key) + "&longUrl=" + encodeAsURIComponent(link),
      false);
}

void BitLy::fail(const std::string& error) {
  if (auto target = target_.lock()) target->BitLyDidFail(*this, error);
}

void BitLy::ServiceConnectionDidFinishLoading(const std::optional<std::string>& text) {
  // The delegate may let go of this object inside its callback; the local reference keeps
  // givenURL_ and the other members valid until the return.
  std::shared_ptr<ServiceConnection> keepAlive = shared_from_this();
  auto target = target_.lock();
  if (!target) return;
  if (statusCode() != 200) return fail("BitLy error " + std::to_string(statusCode()));
  if (!text || text->empty()) return fail("BitLy error 200");
  std::optional<platform::foundation::Value> reply = JSONValue(*text);
  if (!reply || !reply->isDictionary()) return;
  const platform::foundation::Value& data = (*reply)["data"];
  // Missing, scalar and zero-length data alike count as no result, and status_txt then supplies
  // the error text.
  const bool empty = !(data.isDictionary() || data.isArray()) || data.count() == 0;
  if (empty) {
    const auto* status = (*reply)["status_txt"].asString();
    return fail(status ? status->str() : std::string());
  }
  const auto* url = data.isDictionary() ? data["url"].asString() : nullptr;
  // With no url string in the data, the given link stands in for the short one.
  target->encodeBitLyDidSucceed(url && !url->empty() ? url->str() : givenURL_, givenURL_);
}

void BitLy::ServiceConnectionDidFailWithError(const platform::foundation::Error& error) {
  std::shared_ptr<ServiceConnection> keepAlive = shared_from_this();
  fail(error.localizedDescription());
}

}  // namespace veltrin
