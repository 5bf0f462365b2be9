/*
 * Builds the error values the request engine reports: fixed ones for outcomes that need no detail,
 * and fresh ones for failures that carry their own description. Each fixed error is a
 * function-local static, built on its first call and shared by reference from then on, also
 * between threads. The make overloads and posix return new objects by value, so a system error
 * from posix can be handed to make as the underlying cause.
 */
#include "HTTPRequestError.h"

#include <cstring>

namespace veltrin {

using platform::foundation::Error;

const Error& HTTPRequestError::timedOut() {
  static const Error error(kDomain, RequestTimedOut, "The request timed out");
  return error;
}

const Error& HTTPRequestError::authenticationNeeded() {
  static const Error error(kDomain, Authentication, "Authentication needed");
  return error;
}

const Error& HTTPRequestError::cancelled() {
  static const Error error(kDomain, RequestCancelled, "The request was cancelled");
  return error;
}

const Error& HTTPRequestError::unableToCreateRequest() {
  static const Error error(kDomain, UnableToCreateRequest, "Unable to create request (bad url?)");
  return error;
}

const Error& HTTPRequestError::tooManyRedirects() {
  static const Error error(kDomain, TooMuchRedirection, "The request failed because it redirected too many times");
  return error;
}

Error HTTPRequestError::posix(int code) { return Error("NSPOSIXErrorDomain", code, std::strerror(code)); }

Error HTTPRequestError::make(Code code, const std::string& description) { return Error(kDomain, code, description); }

Error HTTPRequestError::make(Code code, const std::string& description, const Error& underlying) {
  Error error(kDomain, code, description);
  // The underlying error as the platform nests one: its domain, code, description and own details.
  platform::foundation::Dictionary inner = underlying.userInfo;
  // Written into a copy of the details, so the caller's underlying error stays as it was.
  inner.set("domain", platform::foundation::Value(underlying.domain));
  inner.set("code", platform::foundation::Value(underlying.code));
  inner.set(platform::foundation::kLocalizedDescriptionKey, platform::foundation::Value(underlying.localizedDescription()));
  error.userInfo.set(platform::foundation::kUnderlyingErrorKey, platform::foundation::Value(std::move(inner)));
  return error;
}

}  // namespace veltrin
