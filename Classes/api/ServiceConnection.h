#pragma once
// The base of every client that talks to an HTTP service: one request at a time over an asynchronous
// URL connection on the main run loop, the reply body collected in memory and handed, read as UTF-8, to
// ServiceConnectionDidFinishLoading; a failed connection goes to ServiceConnectionDidFailWithError.
// The signed sends carry OAuth 1.0a with the application's consumer pair and the active account's token.
// Objects are made with std::make_shared; while a request is in flight the connection keeps its object
// alive. A send that cannot go out (no active OAuth account, an address that does not parse) reports
// through ServiceConnectionDidFailWithError one run-loop turn later, so every send ends in one report.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "OAConsumer.h"
#include "OAMutableURLRequest.h"
#include "OAToken.h"
#include "ServiceContentTypes.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/net/URLConnection.h"
#include "platform/net/URLConnectionDelegate.h"
#include "platform/net/URLRequest.h"

namespace veltrin {

class ServiceConnection : public platform::net::URLConnectionDelegate,
                          public std::enable_shared_from_this<ServiceConnection> {
 public:
  // The multipart boundary of the service uploads.
  static constexpr const char* kMultipartBoundary = ServiceMultipartBoundary;
  // A reply larger than this ends the request with a failure (-1103) instead of filling memory.
  static constexpr std::uint64_t kMaximumReplyBytes = 32ull * 1024 * 1024;
  // The client identification headers of the signed sends.
  static constexpr const char* kClientName = "Veltrin";
  static constexpr const char* kClientVersion = "1.0";
  static constexpr const char* kClientURL = "http://veltrin-hd.example.org/";
  static constexpr double kSignedTimeout = 60;
  static constexpr double kUnsignedTimeout = 120;

  // The delegate (the owner reported to) is not retained.
  explicit ServiceConnection(std::weak_ptr<void> delegate);
  ~ServiceConnection() override;
  ServiceConnection(const ServiceConnection&) = delete;
  ServiceConnection& operator=(const ServiceConnection&) = delete;

  // --- Sends (each first abandons a request still in flight) ---
  // Signed GET.
  void get(const std::string& url);
  // Unsigned GET with Basic authorization when needAuth is set; for any account.
  void get(const std::string& url, bool isVerification);
  // Signed form POST; the form fields are signed. No body: no body and no Content-Length.
  void post(const std::string& url, const std::optional<std::string>& body);
  // Signed multipart POST; the body is not signed.
  void post(const std::string& url, const platform::foundation::Data& data);
  // Unsigned multipart POST (120 s); only for an OAuth account.
  void postIMAGE(const std::string& url, const platform::foundation::Data& data);
  // Unsigned multipart PUT with "Content-Range: bytes from-to/length"; for any account.
  void putIMAGE(const std::string& url, const platform::foundation::Data& data, int from, int to);
  // Unsigned form POST of the data with Basic authorization (needAuth is set first); for any account.
  void postIMAGETP(const std::string& url, const platform::foundation::Data& data);
  // Unsigned POST of the text as "multipart/form-data" without a boundary, Basic authorization when
  // needAuth is set; for any account.
  void postVideo(const std::string& url, const std::string& body);
  // Multipart POST of the fields to the long-text service's posting address (`url` is not used); unsigned.
  void postTwitLonger(const std::string& url, const platform::foundation::Dictionary& fields);
  // The multipart parts of the fields in their order, with line feeds only and no closing delimiter.
  static std::string nameValString(const platform::foundation::Dictionary& fields);
  // The parts followed by the closing delimiter.
  static std::string multipartMIMEStringWithDictionary(const platform::foundation::Dictionary& fields);
  // The address postTwitLonger sends to.
  static std::string longTextPostingAddress();
  // Abandons the request; no hook is called afterwards.
  void cancel();

  // --- Hooks for subclasses ---
  // The reply body as UTF-8 text, or nullopt when it is not valid UTF-8.
  virtual void ServiceConnectionDidFinishLoading(const std::optional<std::string>& text);
  virtual void ServiceConnectionDidFailWithError(const platform::foundation::Error& error);

  // --- State ---
  const std::weak_ptr<void>& delegate() const { return delegate_; }
  const platform::foundation::Data& buf() const { return buf_; }
  int statusCode() const { return statusCode_; }
  void setStatusCode(int statusCode) { statusCode_ = statusCode; }
  const std::string& requestURL() const { return requestURL_; }
  void setRequestURL(std::string url) { requestURL_ = std::move(url); }
  bool needAuth() const { return needAuth_; }
  void setNeedAuth(bool needAuth) { needAuth_ = needAuth; }
  bool isLoading() const { return connection_ != nullptr || pendingFailure_ != 0; }

  // --- URL connection events ---
  void didReceiveResponse(platform::net::URLConnection& connection,
                          const platform::net::HTTPURLResponse& response) override;
  void didReceiveData(platform::net::URLConnection& connection, const platform::foundation::Data& data) override;
  void didFinishLoading(platform::net::URLConnection& connection) override;
  void didFailWithError(platform::net::URLConnection& connection, const platform::foundation::Error& error) override;

 private:
  // Common start: abandons what is in flight, records the address and escapes it. False (with the
  // failure reported later) when the send cannot go out.
  bool beginSend(const std::string& url, bool onlyForOAuthAccounts);
  // The signed request for the escaped address, with the identification headers and cookies off.
  OAMutableURLRequest signedRequest(const std::string& method);
  std::optional<platform::net::URLRequest> toURLRequest(const OAMutableURLRequest& request);
  // nullopt (with the failure reported later) when the address does not parse.
  std::optional<platform::net::URLRequest> plainRequest(const std::string& method, double timeout,
                                                        platform::net::URLRequest::CachePolicy policy);
  void addAuthHeader(platform::net::URLRequest& request) const;
  void startConnection(platform::net::URLRequest request);
  void reportLater(platform::foundation::Error error);
  void endRequest();

  std::weak_ptr<void> delegate_;
  std::string requestURL_;
  std::string escapedURL_;
  std::shared_ptr<platform::net::URLConnection> connection_;
  platform::foundation::Data buf_;
  int statusCode_ = 0;
  bool needAuth_ = false;
  std::optional<OAConsumer> consumer_;
  std::optional<OAToken> accessToken_;
  platform::foundation::RunLoop::TaskId pendingFailure_ = 0;
};

}  // namespace veltrin
