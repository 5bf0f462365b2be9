/*
 * Copies a signed OAuth request, setting by setting, into the request type the platform's loader
 * takes. URLRequestForLoading creates the target from the address and stops there if that fails,
 * then translates the cache policy through loadingPolicy. Nothing is signed here, so the signature
 * must already be among the header fields when the copy is made.
 */
#include "OAMutableURLRequestLoading.h"

namespace veltrin {

using platform::net::URLRequest;

namespace {

URLRequest::CachePolicy loadingPolicy(OAMutableURLRequest::CachePolicy policy) {
  switch (policy) {
    case OAMutableURLRequest::CachePolicy::UseProtocolCachePolicy: return URLRequest::CachePolicy::UseProtocolCachePolicy;
    case OAMutableURLRequest::CachePolicy::ReloadIgnoringLocalCacheData:
      return URLRequest::CachePolicy::ReloadIgnoringLocalCacheData;
    case OAMutableURLRequest::CachePolicy::ReloadIgnoringLocalAndRemoteCacheData:
      return URLRequest::CachePolicy::ReloadIgnoringLocalAndRemoteCacheData;
  }
  // Reached just for a value outside the enumerators, such as a cast integer.
  return URLRequest::CachePolicy::UseProtocolCachePolicy;
}

}  // namespace

std::optional<URLRequest> URLRequestForLoading(const OAMutableURLRequest& signedRequest) {
  std::optional<URLRequest> request = URLRequest::create(signedRequest.url());
  if (!request) return std::nullopt;
  request->setHTTPMethod(signedRequest.HTTPMethod());
  for (const auto& [field, value] : signedRequest.allHTTPHeaderFields()) request->setValueForHTTPHeaderField(value, field);
  // Without a body setHTTPBody is not called, so a missing body does not turn into an empty one.
  if (const auto& body = signedRequest.HTTPBody()) request->setHTTPBody(platform::foundation::Data(body->begin(), body->end()));
  request->setTimeoutInterval(signedRequest.timeoutInterval());
  request->setCachePolicy(loadingPolicy(signedRequest.cachePolicy()));
  request->setHTTPShouldHandleCookies(signedRequest.HTTPShouldHandleCookies());
  return request;
}

}  // namespace veltrin
