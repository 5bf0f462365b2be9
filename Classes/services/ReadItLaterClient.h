#pragma once
// The Read It Later service: checks a login and saves one address with its title. The HTTP status decides
// the message.
#include <memory>
#include <string>

#include "ReadLaterClient.h"

namespace veltrin {

class ReadItLaterClient : public ReadLaterClient {
 public:
  static constexpr const char* kLoginKey = "ReadItLaterLogin";
  static constexpr const char* kPasswordKey = "ReadItLaterPassword";

  explicit ReadItLaterClient(std::weak_ptr<ReadLaterClientDelegate> delegate) : ReadLaterClient(std::move(delegate)) {}
  static std::shared_ptr<ReadItLaterClient> create(std::weak_ptr<ReadLaterClientDelegate> delegate) {
    return std::make_shared<ReadItLaterClient>(std::move(delegate));
  }

  void authenticate(const std::string& username, const std::string& pass);
  // Unless both the login and the password are stored nothing is sent or reported.
  void saveLink(const std::string& url, const std::string& t);

  void ServiceConnectionDidFinishLoading(const std::optional<std::string>& text) override;

 protected:
  void reportFailure(ReadLaterClientDelegate& delegate, const std::string& message) override {
    delegate.ReadItLaterDidFail(message);
  }
};

}  // namespace veltrin
