#pragma once
// The stand-in service for the sign-in tests: started with its CA trusted and the program pointed at it,
// and the authorisation form posted as a user would.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "Classes/api/OAURLEncoding.h"
#include "Classes/http/HTTPRequest.h"
#include "support/ServiceFixture.h"
#include "support/StandInAddress.h"

namespace veltrin::testing {

// The raw value of `name` in the address's query; empty when absent.
inline std::string queryValue(const std::string& url, const std::string& name) {
  for (const char* lead : {"?", "&"}) {
    std::size_t at = url.find(lead + name + "=");
    if (at == std::string::npos) continue;
    std::size_t start = at + name.size() + 2;
    return url.substr(start, url.find('&', start) == std::string::npos ? std::string::npos : url.find('&', start) - start);
  }
  return "";
}

class StandInService {
 public:
  // Starts the service (with more of its arguments); false with a reason when it cannot.
  bool start(std::string* error, const std::vector<std::string>& arguments = {}) {
    if (!service.start(error, arguments)) return false;
    address_.pointAt(service);
    started_ = true;
    return true;
  }
  ~StandInService() {
    if (!started_) return;
    address_.restore();
  }
  // Posts the authorisation form for `token`; the redirect's address, or the page's status when none.
  std::string authorize(const std::string& token, const std::string& name, const std::string& password,
                        bool deny = false) {
    auto request = HTTPRequest::requestWithURL(
        platform::foundation::URL::parse("https://" + service.tlsHost() + "/oauth/authorize"));
    request->setRequestMethod("POST");
    request->setShouldRedirect(false);
    request->setUseCookiePersistence(false);
    request->addRequestHeader("Content-Type", "application/x-www-form-urlencoded");
    std::string body = "oauth_token=" + URLEncodedString(token) + "&session%5Busername_or_email%5D=" +
                       URLEncodedString(name) + "&session%5Bpassword%5D=" + URLEncodedString(password);
    if (deny) body += "&deny=Deny";
    request->appendPostData(body);
    request->startSynchronous();
    return request->responseHeader("Location").value_or(std::to_string(request->responseStatusCode()));
  }

  ServiceFixture service;

 private:
  StandInAddress address_;
  bool started_ = false;
};

}  // namespace veltrin::testing
