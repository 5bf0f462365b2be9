/*
 * Builds the login query and guards the delegate calls for the read-later clients.
 */
#include "ReadLaterClient.h"

#include "Classes/api/StringUtils.h"

namespace veltrin {

ReadLaterClient::ReadLaterClient(std::weak_ptr<ReadLaterClientDelegate> delegate)
    : ServiceConnection(delegate), readLaterDelegate_(std::move(delegate)) {}

void ReadLaterClient::getWithLogin(const std::string& address, const std::string& username,
                                   const std::string& password, const std::string& rest) {
  get(address + "?username=" + encodeAsURIComponent(username) + "&password=" + encodeAsURIComponent(password) + rest,
      true);
}

void ReadLaterClient::report(const std::function<void(ReadLaterClientDelegate&)>& message) {
  // The delegate may drop the client while handling the message, as the login form does when it
  // resets client_, so this reference keeps it alive until the call returns.
  std::shared_ptr<ServiceConnection> keepAlive = shared_from_this();
  if (std::shared_ptr<ReadLaterClientDelegate> delegate = readLaterDelegate_.lock()) message(*delegate);
}

void ReadLaterClient::ServiceConnectionDidFailWithError(const platform::foundation::Error&) {
  report([this](ReadLaterClientDelegate& delegate) { reportFailure(delegate, "Error"); });
}

}  // namespace veltrin
