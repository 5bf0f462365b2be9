#include "InstaPaperClient.h"

#include "Classes/api/OutsideServiceHosts.h"
#include "Classes/api/StringUtils.h"
#include "platform/foundation/UserDefaults.h"

namespace veltrin {

using platform::foundation::UserDefaults;

InstaPaperClient::InstaPaperClient(std::weak_ptr<ReadLaterClientDelegate> delegate)
    : ServiceConnection(delegate), readLaterDelegate_(std::move(delegate)) {}

void InstaPaperClient::authenticate(const std::string& username, const std::string& pass) {
  get(OutsideServiceHosts::address(OutsideServiceHosts::Instapaper) + "/api/authenticate?username=" +
          encodeAsURIComponent(username) + "&password=" + encodeAsURIComponent(pass),
      true);
}

void InstaPaperClient::saveLink(const std::string& url) {
  setGivenURL(url);
  UserDefaults& defaults = UserDefaults::standardUserDefaults();
  if (defaults.objectForKey(kLoginKey).isNull()) return;
  std::string password = defaults.objectForKey(kPasswordKey).isNull() ? std::string("none") : defaults.stringForKey(kPasswordKey);
  get(OutsideServiceHosts::address(OutsideServiceHosts::Instapaper) + "/api/add?username=" +
          encodeAsURIComponent(defaults.stringForKey(kLoginKey)) + "&password=" + encodeAsURIComponent(password) +
          "&url=" + encodeAsURIComponent(url) + "&auto-title=1",
      true);
}

void InstaPaperClient::ServiceConnectionDidFinishLoading(const std::optional<std::string>& text) {
  std::shared_ptr<ServiceConnection> keepAlive = shared_from_this();
  std::shared_ptr<ReadLaterClientDelegate> delegate = readLaterDelegate_.lock();
  if (!delegate) return;
  const std::string reply = text.value_or("");
  if (reply == "200") {
    delegate->instaPaperDidSucceed("Success");
  } else if (reply == "201") {
    delegate->instaPaperDidSucceed("Saved");
  } else if (reply == "403") {
    delegate->InstaPaperDidFail("Invalid Credentials");
  } else {
    // Any other answer still ends the wait, so a form does not hang on its notice.
    delegate->InstaPaperDidFail("Error");
  }
}

void InstaPaperClient::ServiceConnectionDidFailWithError(const platform::foundation::Error&) {
  std::shared_ptr<ServiceConnection> keepAlive = shared_from_this();
  if (auto delegate = readLaterDelegate_.lock()) delegate->InstaPaperDidFail("Error");
}

}  // namespace veltrin
