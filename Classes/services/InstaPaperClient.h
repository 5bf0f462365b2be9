#pragma once
// The Instapaper read-later service: checks a login and saves one address with the stored login, each
// with one plain GET over https that carries neither OAuth nor client headers. The reply text decides:
// "200" success, "201" saved, "403" refused, anything else an error. The client lives until its
// answer, then lets itself go.
#include <memory>
#include <string>

#include "Classes/api/ServiceConnection.h"
#include "ReadLaterClientDelegate.h"

namespace veltrin {

class InstaPaperClient : public ServiceConnection {
 public:
  static constexpr const char* kLoginKey = "InstaPaperLogin";
  static constexpr const char* kPasswordKey = "InstaPaperPassword";

  explicit InstaPaperClient(std::weak_ptr<ReadLaterClientDelegate> delegate);
  static std::shared_ptr<InstaPaperClient> create(std::weak_ptr<ReadLaterClientDelegate> delegate) {
    return std::make_shared<InstaPaperClient>(std::move(delegate));
  }

  void authenticate(const std::string& username, const std::string& pass);
  // Without a stored login nothing is sent or reported.
  void saveLink(const std::string& url);
  const std::string& givenURL() const { return givenURL_; }
  void setGivenURL(std::string url) { givenURL_ = std::move(url); }

  void ServiceConnectionDidFinishLoading(const std::optional<std::string>& text) override;
  void ServiceConnectionDidFailWithError(const platform::foundation::Error& error) override;

 private:
  std::weak_ptr<ReadLaterClientDelegate> readLaterDelegate_;
  std::string givenURL_;
};

}  // namespace veltrin
