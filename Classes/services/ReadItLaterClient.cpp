#include "ReadItLaterClient.h"

#include "Classes/api/ConsumerKeys.h"
#include "Classes/api/OutsideServiceHosts.h"
#include "Classes/api/StringUtils.h"
#include "platform/foundation/UserDefaults.h"

namespace veltrin {

using platform::foundation::UserDefaults;

ReadItLaterClient::ReadItLaterClient(std::weak_ptr<ReadLaterClientDelegate> delegate)
    : ServiceConnection(delegate), readLaterDelegate_(std::move(delegate)) {}

void ReadItLaterClient::authenticate(const std::string& username, const std::string& pass) {
  get(OutsideServiceHosts::address(OutsideServiceHosts::ReadItLater) + "/v2/auth?username=" +
          encodeAsURIComponent(username) + "&password=" + encodeAsURIComponent(pass) +
          "&apikey=" + ConsumerKeys::value("ReadItLaterAPIKey"),
      true);
}

void ReadItLaterClient::saveLink(const std::string& url, const std::string& t) {
  setGivenURL(url);
  UserDefaults& defaults = UserDefaults::standardUserDefaults();
  if (defaults.objectForKey(kLoginKey).isNull() || defaults.objectForKey(kPasswordKey).isNull()) return;
  get(OutsideServiceHosts::address(OutsideServiceHosts::ReadItLater) + "/v2/add?username=" +
          encodeAsURIComponent(defaults.stringForKey(kLoginKey)) + "&password=" +
          encodeAsURIComponent(defaults.stringForKey(kPasswordKey)) + "&apikey=" +
          ConsumerKeys::value("ReadItLaterAPIKey") + "&url=" + encodeAsURIComponent(url) + "&title=" +
          encodeAsURIComponent(t),
      true);
}

void ReadItLaterClient::ServiceConnectionDidFinishLoading(const std::optional<std::string>&) {
  std::shared_ptr<ServiceConnection> keepAlive = shared_from_this();
  std::shared_ptr<ReadLaterClientDelegate> delegate = readLaterDelegate_.lock();
  if (!delegate) return;
  switch (statusCode()) {
    case 200: return delegate->ReadItLaterDidSucceed("Success");
    case 401: return delegate->ReadItLaterDidFail("Invalid Credentials");
    case 403: return delegate->ReadItLaterDidFail("Rate Limit exceeded");
    case 503: return delegate->ReadItLaterDidFail("Server is Down");
    default: return delegate->ReadItLaterDidFail("Error");
  }
}

void ReadItLaterClient::ServiceConnectionDidFailWithError(const platform::foundation::Error&) {
  std::shared_ptr<ServiceConnection> keepAlive = shared_from_this();
  if (auto delegate = readLaterDelegate_.lock()) delegate->ReadItLaterDidFail("Error");
}

}  // namespace veltrin
