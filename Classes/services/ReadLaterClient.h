#pragma once
// What the read-later clients share: the delegate they report to, the address being saved, and the plain
// GETs over https (neither OAuth nor client headers) that carry the escaped login. A client lives until
// its answer, then lets itself go; a failed connection reports "Error".
#include <functional>
#include <memory>
#include <string>

#include "Classes/api/ServiceConnection.h"
#include "ReadLaterClientDelegate.h"

namespace veltrin {

class ReadLaterClient : public ServiceConnection {
 public:
  const std::string& givenURL() const { return givenURL_; }
  void setGivenURL(std::string url) { givenURL_ = std::move(url); }

  void ServiceConnectionDidFailWithError(const platform::foundation::Error& error) override;

 protected:
  explicit ReadLaterClient(std::weak_ptr<ReadLaterClientDelegate> delegate);

  // A GET of `address` with "?username=…&password=…" (both escaped), then `rest` as it is.
  void getWithLogin(const std::string& address, const std::string& username, const std::string& password,
                    const std::string& rest);
  // Hands the delegate, while it is still there, to `message`; the client stays alive until it returns.
  void report(const std::function<void(ReadLaterClientDelegate&)>& message);
  // The service's own failure report.
  virtual void reportFailure(ReadLaterClientDelegate& delegate, const std::string& message) = 0;

 private:
  std::weak_ptr<ReadLaterClientDelegate> readLaterDelegate_;
  std::string givenURL_;
};

}  // namespace veltrin
