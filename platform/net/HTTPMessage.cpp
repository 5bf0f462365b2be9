/*
 * Builds request and response messages, writes a request's head as wire text and attaches
 * credentials to a request. A message comes out of its factory without headers, and the caller
 * fills them in. Applying credentials stores the computed header together with a weak reference to
 * the authentication object, so that a later reply can be passed back to that object with the user
 * name it was used with.
 */
#include "HTTPMessage.h"

#include "AsciiText.h"
#include "HTTPAuthentication.h"

namespace platform::net {

std::shared_ptr<HTTPMessage> HTTPMessage::createRequest(std::string_view method, const foundation::URL& url,
                                                        std::string_view version) {
  if (method.empty() || url.host().empty()) return nullptr;
  std::string scheme = ascii::lowercase(url.scheme());
  if (scheme != "http" && scheme != "https") return nullptr;
  std::shared_ptr<HTTPMessage> message(new HTTPMessage());
  message->isRequest_ = true;
  message->method_ = std::string(method);
  message->url_ = url;
  message->version_ = std::string(version);
  return message;
}

std::shared_ptr<HTTPMessage> HTTPMessage::createResponse(int statusCode, std::string_view statusDescription,
                                                         std::string_view version) {
  std::shared_ptr<HTTPMessage> message(new HTTPMessage());
  message->isRequest_ = false;
  message->statusCode_ = statusCode;
  message->statusDescription_ = std::string(statusDescription);
  message->version_ = std::string(version);
  // A response starts incomplete, against the member's default of true, until setHeaderComplete is
  // called.
  message->headerComplete_ = false;
  return message;
}

std::string HTTPMessage::responseStatusLine() const {
  std::string line = version_ + " " + std::to_string(statusCode_);
  // Without a description no trailing space is left: 204 gives "HTTP/1.1 204".
  if (!statusDescription_.empty()) line += " " + statusDescription_;
  return line;
}

void HTTPMessage::setHeaderFieldValue(std::string_view name, const std::optional<std::string>& value) {
  if (value) {
    headers_.set(name, *value);
  } else {
    headers_.remove(name);
  }
}

std::string HTTPMessage::serializedRequestHead(bool absoluteForm) const {
  std::string head;
  head.reserve(256);
  head += method_;
  head += ' ';
  if (absoluteForm) {
    std::string target = url_.absoluteString();
    auto hash = target.find('#');
    head += hash == std::string::npos ? target : target.substr(0, hash);
  } else {
    head += url_.requestTarget();
  }
  head += ' ';
  head += version_;
  head += "\r\n";
  for (const auto& [name, value] : headers_.fields()) {
    head += name;
    head += ": ";
    head += value;
    head += "\r\n";
  }
  head += "\r\n";
  return head;
}

bool HTTPMessage::applyCredentials(const std::shared_ptr<HTTPAuthentication>& authentication,
                                   const foundation::Dictionary& credentials, foundation::Error* error) {
  const foundation::Value* user = credentials.get(HTTPAuthentication::kUsername);
  const foundation::Value* password = credentials.get(HTTPAuthentication::kPassword);
  // A missing entry counts as an empty string.
  return applyCredentials(authentication, user ? user->stringValue() : std::string(),
                          password ? password->stringValue() : std::string(), error);
}

bool HTTPMessage::applyCredentials(const std::shared_ptr<HTTPAuthentication>& authentication, const std::string& user,
                                   const std::string& password, foundation::Error* error) {
  if (!authentication || !isRequest_) {
    if (error) *error = HTTPAuthentication::makeError(HTTPAuthentication::kErrorTypeUnsupported);
    return false;
  }
  auto value = authentication->authorizationValue(method_, url_, user, password, error);
  // Leaving before the header is touched keeps the credentials applied earlier when no value could
  // be computed.
  if (!value) return false;
  headers_.set(authentication->isForProxy() ? "Proxy-Authorization" : "Authorization", *value);
  // Drops entries whose object is gone and the earlier entry for this same object. Each live
  // authentication is then told of a reply once, with the latest user name.
  std::erase_if(applied_, [&](const Applied& a) {
    auto locked = a.authentication.lock();
    return !locked || locked == authentication;
  });
  applied_.push_back(Applied{authentication, user});
  return true;
}

void HTTPMessage::noteResponse(const HTTPMessage& response) {
  for (const auto& a : applied_) {
    // The message doesn't keep authentication objects alive, so those already destroyed are passed
    // over.
    if (auto auth = a.authentication.lock()) auth->noteResponse(response, a.user);
  }
}

}  // namespace platform::net
