/*
 * Builds the login check and the link save as GETs and turns the HTTP status of the answer into a
 * delegate message. Both requests go through getWithLogin, with the API key and other parameters
 * appended after the login. The reply's text is ignored.
 */
#include "ReadItLaterClient.h"

#include "Classes/api/ConsumerKeys.h"
#include "Classes/api/OutsideServiceHosts.h"
#include "Classes/api/StringUtils.h"
#include "platform/foundation/UserDefaults.h"

namespace veltrin {

using platform::foundation::UserDefaults;

namespace {

std::string apiAddress(const char* path) {
  return OutsideServiceHosts::address(OutsideServiceHosts::ReadItLater) + path;
}

// The leading "&" is needed because getWithLogin has already opened the query with the login.
std::string apiKey() { return "&apikey=" + ConsumerKeys::value("ReadItLaterAPIKey"); }

}  // namespace

void ReadItLaterClient::authenticate(const std::string& username, const std::string& pass) {
  getWithLogin(apiAddress("/v2/auth"), username, pass, apiKey());
}

void ReadItLaterClient::saveLink(const std::string& url, const std::string& t) {
  setGivenURL(url);
  UserDefaults& defaults = UserDefaults::standardUserDefaults();
  // The address is recorded before this check, so givenURL() changes even when nothing is sent.
  // Only missing keys stop the save; a stored empty password does not.
  if (defaults.objectForKey(kLoginKey).isNull() || defaults.objectForKey(kPasswordKey).isNull()) return;
  getWithLogin(apiAddress("/v2/add"), defaults.stringForKey(kLoginKey), defaults.stringForKey(kPasswordKey),
               apiKey() + "&url=" + encodeAsURIComponent(url) + "&title=" + encodeAsURIComponent(t));
}

void ReadItLaterClient::ServiceConnectionDidFinishLoading(const std::optional<std::string>&) {
  report([this](ReadLaterClientDelegate& delegate) {
    switch (statusCode()) {
      case 200: return delegate.ReadItLaterDidSucceed("Success");
      case 401: return delegate.ReadItLaterDidFail("Invalid Credentials");
      case 403: return delegate.ReadItLaterDidFail("Rate Limit exceeded");
      case 503: return delegate.ReadItLaterDidFail("Server is Down");
      default: return delegate.ReadItLaterDidFail("Error");
    }
  });
}

}  // namespace veltrin
