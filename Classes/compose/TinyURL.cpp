/*
 * Asks the TinyURL service for a short link and passes the outcome to a weakly held delegate.
 * encode keeps the long link and starts the request; later one of the two ServiceConnection
 * callbacks reports the short link together with the kept long one, or an error text. If the
 * delegate is gone by then, the answer is dropped.
 */
#include "TinyURL.h"

#include "Classes/api/OutsideServiceHosts.h"
#include "Classes/api/StringUtils.h"

namespace veltrin {

TinyURL::TinyURL(std::weak_ptr<LinkShortenerDelegate> delegate)
    : ServiceConnection(std::weak_ptr<void>(delegate.lock())), target_(std::move(delegate)) {}

bool TinyURL::needToDecode(const std::string& link) {
  if (link.empty()) return false;
  if (link.find(OutsideServiceHosts::address(OutsideServiceHosts::TinyURL)) != std::string::npos) return false;
  return link.size() >= kShortestLink;
}

void TinyURL::encode(const std::string& link) {
  givenURL_ = link;
  // Escaped whole: an "&" or "#" of the long link would otherwise end the parameter.
  get(OutsideServiceHosts::address(OutsideServiceHosts::TinyURL) + "/api-create.php?url=" + encodeAsURIComponent(link),
      false);
}

void TinyURL::ServiceConnectionDidFinishLoading(const std::optional<std::string>& text) {
  // Holds this client until the callback returns, since the delegate may let go of it while being
  // told.
  std::shared_ptr<ServiceConnection> keepAlive = shared_from_this();
  auto target = target_.lock();
  if (!target) return;
  // A 200 with an empty body counts as a failure and reads "tinyURL error 200".
  if (statusCode() == 200 && text && !text->empty()) target->encodeTinyURLDidSucceed(*text, givenURL_);
  else target->tinyURLDidFail(*this, "tinyURL error " + std::to_string(statusCode()));
}

void TinyURL::ServiceConnectionDidFailWithError(const platform::foundation::Error& error) {
  std::shared_ptr<ServiceConnection> keepAlive = shared_from_this();
  if (auto target = target_.lock()) target->tinyURLDidFail(*this, error.localizedDescription());
}

}  // namespace veltrin
