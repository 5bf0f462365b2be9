#pragma once
// An HTTP request or response message: start line, header fields and body bytes. Requests are what an
// HTTPStream sends; a stream hands back the reply's head as a response message.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "HTTPHeaders.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"

namespace platform::net {

class HTTPAuthentication;

class HTTPMessage {
 public:
  static constexpr const char* kVersion1_0 = "HTTP/1.0";
  static constexpr const char* kVersion1_1 = "HTTP/1.1";

  // Nullptr when the method is empty or the URL is not an absolute http or https URL with a host.
  static std::shared_ptr<HTTPMessage> createRequest(std::string_view method, const foundation::URL& url,
                                                    std::string_view version = kVersion1_1);
  static std::shared_ptr<HTTPMessage> createResponse(int statusCode, std::string_view statusDescription,
                                                     std::string_view version = kVersion1_1);

  bool isRequest() const { return isRequest_; }
  const std::string& version() const { return version_; }
  const std::string& requestMethod() const { return method_; }
  const foundation::URL& requestURL() const { return url_; }
  int responseStatusCode() const { return statusCode_; }
  // "HTTP/1.1 200 OK"
  std::string responseStatusLine() const;
  const std::string& responseStatusDescription() const { return statusDescription_; }
  // A request is always complete; a response once its whole head has been read.
  bool isHeaderComplete() const { return headerComplete_; }
  void setHeaderComplete(bool complete) { headerComplete_ = complete; }

  const HTTPHeaders& allHeaderFields() const { return headers_; }
  std::optional<std::string> headerFieldValue(std::string_view name) const { return headers_.get(name); }
  // Sets a field; nullopt removes it.
  void setHeaderFieldValue(std::string_view name, const std::optional<std::string>& value);
  void addHeaderField(std::string_view name, std::string_view value) { headers_.add(name, value); }
  const foundation::Data& body() const { return body_; }
  void setBody(foundation::Data body) { body_ = std::move(body); }

  // The request line and header fields as sent, ending with the empty line. `absoluteForm` writes the
  // full URL in the request line (for a proxy).
  std::string serializedRequestHead(bool absoluteForm) const;

  // Computes the Authorization (or Proxy-Authorization) field for this request with the challenge's
  // scheme and the credentials dictionary (HTTPAuthentication::kUsername, kPassword, kAccountDomain),
  // and remembers the challenge so that a repeated 401/407 reply to this request can invalidate it.
  bool applyCredentials(const std::shared_ptr<HTTPAuthentication>& authentication,
                        const foundation::Dictionary& credentials, foundation::Error* error = nullptr);
  bool applyCredentials(const std::shared_ptr<HTTPAuthentication>& authentication, const std::string& user,
                        const std::string& password, foundation::Error* error = nullptr);
  // Told by the stream that carried this request: a reply arrived for it.
  void noteResponse(const HTTPMessage& response);

 private:
  HTTPMessage() = default;
  bool isRequest_ = true;
  std::string version_ = kVersion1_1;
  std::string method_;
  foundation::URL url_ = *foundation::URL::parse("about:blank");
  int statusCode_ = 0;
  std::string statusDescription_;
  bool headerComplete_ = true;
  HTTPHeaders headers_;
  foundation::Data body_;
  struct Applied {
    std::weak_ptr<HTTPAuthentication> authentication;
    std::string user;
  };
  std::vector<Applied> applied_;
};

}  // namespace platform::net
