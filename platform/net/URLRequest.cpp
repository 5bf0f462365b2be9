/*
 * Builds requests from a parsed URL or from text, and sets or extends their header fields.
 */
#include "URLRequest.h"

namespace platform::net {

URLRequest::URLRequest(foundation::URL url, CachePolicy policy, double timeoutInterval)
    : url_(std::move(url)), timeout_(timeoutInterval), cachePolicy_(policy) {}

std::optional<URLRequest> URLRequest::create(std::string_view urlText) {
  auto url = foundation::URL::parse(urlText);
  if (!url) return std::nullopt;
  return URLRequest(std::move(*url));
}

void URLRequest::setValueForHTTPHeaderField(std::string_view value, std::string_view name) { headers_.set(name, value); }

// A further value joins the old one after a bare comma: adding "b" to a field that holds "a"
// leaves "a,b".
void URLRequest::addValueForHTTPHeaderField(std::string_view value, std::string_view name) {
  auto existing = headers_.get(name);
  if (existing) {
    headers_.set(name, *existing + "," + std::string(value));
  } else {
    headers_.set(name, value);
  }
}

}  // namespace platform::net
