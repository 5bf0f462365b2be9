#pragma once
// Shortens one link with the BitLy service: one unsigned GET with the user's account, or the one in
// the keys file, and one report to the delegate.
#include <memory>
#include <string>

#include "Classes/api/ServiceConnection.h"
#include "LinkShortenerDelegate.h"

namespace veltrin {

class BitLy : public ServiceConnection {
 public:
  explicit BitLy(std::weak_ptr<LinkShortenerDelegate> delegate);

  // Any link that is not already one of the service's short links.
  static bool needToDecode(const std::string& link);
  // The prefix of the service's short links ("http://", the short domain, "/").
  static std::string shortLinkPrefix();
  // The short domain, which titles the service's error notice.
  static std::string shortDomain();
  void encode(const std::string& link);
  const std::string& givenURL() const { return givenURL_; }

  void ServiceConnectionDidFinishLoading(const std::optional<std::string>& text) override;
  void ServiceConnectionDidFailWithError(const platform::foundation::Error& error) override;

 private:
  void fail(const std::string& error);

  std::weak_ptr<LinkShortenerDelegate> target_;
  std::string givenURL_;
};

}  // namespace veltrin
