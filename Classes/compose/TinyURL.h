#pragma once
// Shortens one link with the TinyURL service: one unsigned GET, one report to the delegate. The
// reply body of a 200 is the short link.
#include <memory>
#include <string>

#include "Classes/api/ServiceConnection.h"
#include "LinkShortenerDelegate.h"

namespace veltrin {

class TinyURL : public ServiceConnection {
 public:
  static constexpr std::size_t kShortestLink = 28;

  explicit TinyURL(std::weak_ptr<LinkShortenerDelegate> delegate);

  // Links of 28 characters or more that the service did not make itself.
  static bool needToDecode(const std::string& link);
  void encode(const std::string& link);
  const std::string& givenURL() const { return givenURL_; }

  void ServiceConnectionDidFinishLoading(const std::optional<std::string>& text) override;
  void ServiceConnectionDidFailWithError(const platform::foundation::Error& error) override;

 private:
  std::weak_ptr<LinkShortenerDelegate> target_;
  std::string givenURL_;
};

}  // namespace veltrin
