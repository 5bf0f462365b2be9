#pragma once
// The Instapaper read-later service: checks a login and saves one address with the stored login. The
// reply text decides: "200" success, "201" saved, "403" refused, anything else an error.
#include <memory>
#include <string>

#include "ReadLaterClient.h"

namespace veltrin {

class InstaPaperClient : public ReadLaterClient {
 public:
  static constexpr const char* kLoginKey = "InstaPaperLogin";
  static constexpr const char* kPasswordKey = "InstaPaperPassword";

  explicit InstaPaperClient(std::weak_ptr<ReadLaterClientDelegate> delegate) : ReadLaterClient(std::move(delegate)) {}
  static std::shared_ptr<InstaPaperClient> create(std::weak_ptr<ReadLaterClientDelegate> delegate) {
    return std::make_shared<InstaPaperClient>(std::move(delegate));
  }

  void authenticate(const std::string& username, const std::string& pass);
  // Without a stored login nothing is sent or reported.
  void saveLink(const std::string& url);

  void ServiceConnectionDidFinishLoading(const std::optional<std::string>& text) override;

 protected:
  void reportFailure(ReadLaterClientDelegate& delegate, const std::string& message) override {
    delegate.InstaPaperDidFail(message);
  }
};

}  // namespace veltrin
