#pragma once
// The head of an HTTP reply as URL loading hands it over, and the standard texts of status codes.
#include <cstdint>
#include <string>

#include "HTTPHeaders.h"
#include "platform/foundation/URL.h"

namespace platform::net {

class HTTPURLResponse {
 public:
  HTTPURLResponse() = default;
  HTTPURLResponse(foundation::URL url, int statusCode, std::string httpVersion, HTTPHeaders headers);

  const foundation::URL& url() const { return url_; }
  int statusCode() const { return statusCode_; }
  const std::string& httpVersion() const { return httpVersion_; }
  const HTTPHeaders& headers() const { return headers_; }
  // The platform's header dictionary (repeated fields joined).
  foundation::Dictionary allHeaderFields() const { return headers_.toDictionary(); }
  // Content-Length, or -1 when unknown.
  long long expectedContentLength() const;
  // Content-Type without parameters, lower case ("" when absent).
  std::string mimeType() const;
  // The charset parameter of Content-Type, as written ("" when absent).
  std::string textEncodingName() const;
  std::string suggestedFilename() const;

  // The platform's standard (lower-case) reason text for a status code; codes without their own text
  // get the text of their class.
  static std::string localizedStringForStatusCode(int statusCode);

 private:
  foundation::URL url_ = *foundation::URL::parse("about:blank");
  int statusCode_ = 0;
  std::string httpVersion_ = "HTTP/1.1";
  HTTPHeaders headers_;
};

}  // namespace platform::net
