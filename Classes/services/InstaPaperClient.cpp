/*
 * Sends Instapaper logins and links, and turns the status text of the reply into a delegate
 * callback. Both requests share one reply handler.
 */
#include "InstaPaperClient.h"

#include "Classes/api/OutsideServiceHosts.h"
#include "Classes/api/StringUtils.h"
#include "platform/foundation/UserDefaults.h"

namespace veltrin {

using platform::foundation::UserDefaults;

namespace {

std::string apiAddress(const char* path) {
  return OutsideServiceHosts::address(OutsideServiceHosts::Instapaper) + path;
}

}  // namespace

void InstaPaperClient::authenticate(const std::string& username, const std::string& pass) {
  getWithLogin(apiAddress("/api/authenticate"), username, pass, "");
}

// setGivenURL runs before the login check, so it happens even when no login is stored and no
// request goes out. A login stored without a password sends the word none instead. The link is
// escaped to keep its own & out of the query.
void InstaPaperClient::saveLink(const std::string& url) {
  setGivenURL(url);
  UserDefaults& defaults = UserDefaults::standardUserDefaults();
  if (defaults.objectForKey(kLoginKey).isNull()) return;
  std::string password = defaults.objectForKey(kPasswordKey).isNull() ? std::string("none") : defaults.stringForKey(kPasswordKey);
  getWithLogin(apiAddress("/api/add"), defaults.stringForKey(kLoginKey), password,
               "&url=" + encodeAsURIComponent(url) + "&auto-title=1");
}

// A missing reply is read as an empty string and so ends as Error.
void InstaPaperClient::ServiceConnectionDidFinishLoading(const std::optional<std::string>& text) {
  report([&text](ReadLaterClientDelegate& delegate) {
    const std::string reply = text.value_or("");
    if (reply == "200") {
      delegate.instaPaperDidSucceed("Success");
    } else if (reply == "201") {
      delegate.instaPaperDidSucceed("Saved");
    } else if (reply == "403") {
      delegate.InstaPaperDidFail("Invalid Credentials");
    } else {
      // Any other answer still ends the wait, so a form does not hang on its notice.
      delegate.InstaPaperDidFail("Error");
    }
  });
}

}  // namespace veltrin
