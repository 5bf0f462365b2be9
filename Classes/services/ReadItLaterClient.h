#pragma once
// The Read It Later service: checks a login and saves one address with its title, each with one plain
// GET over https that carries neither OAuth nor client headers. The HTTP status decides the message.
// The client lives until its answer, then lets itself go.
#include <memory>
#include <string>

#include "Classes/api/ServiceConnection.h"
#include "ReadLaterClientDelegate.h"

namespace veltrin {

class ReadItLaterClient : public ServiceConnection {
 public:
  static constexpr const char* kLoginKey = "ReadItLaterLogin";
  static constexpr const char* kPasswordKey = "ReadItLaterPassword";

  explicit ReadItLaterClient(std::weak_ptr<ReadLaterClientDelegate> delegate);
  static std::shared_ptr<ReadItLaterClient> create(std::weak_ptr<ReadLaterClientDelegate> delegate) {
    return std::make_shared<ReadItLaterClient>(std::move(delegate));
  }

  void authenticate(const std::string& username, const std::string& pass);
  // Unless both the login and the password are stored nothing is sent or reported.
  void saveLink(const std::string& url, const std::string& t);
  const std::string& givenURL() const { return givenURL_; }
  void setGivenURL(std::string url) { givenURL_ = std::move(url); }

  void ServiceConnectionDidFinishLoading(const std::optional<std::string>& text) override;
  void ServiceConnectionDidFailWithError(const platform::foundation::Error& error) override;

 private:
  std::weak_ptr<ReadLaterClientDelegate> readLaterDelegate_;
  std::string givenURL_;
};

}  // namespace veltrin
