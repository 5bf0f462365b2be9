#pragma once
// Asynchronous URL loading on the caller's run loop. The connection keeps itself and its delegate alive
// while it loads; cancel() ends it with no further delegate call. Redirects are followed (Authorization and
// Cookie fields are dropped when the origin changes or https goes to http, and cookies are computed anew);
// 401/407 challenges go to the delegate; gzip and deflate replies are decoded (capped); cookies are sent
// and stored unless the request turns that off; proxies come from ProxySettings.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "ContentDecoder.h"
#include "HTTPAuthentication.h"
#include "HTTPExchange.h"
#include "HTTPURLResponse.h"
#include "URLConnectionDelegate.h"
#include "URLRequest.h"
#include "platform/foundation/RunLoop.h"

namespace platform::net {

class URLConnection : public std::enable_shared_from_this<URLConnection>, private HTTPExchange::Client {
 public:
  static constexpr int kMaxRedirects = 16;

  // Creates the connection and, unless told otherwise, starts it on the current run loop.
  static std::shared_ptr<URLConnection> create(const URLRequest& request, std::shared_ptr<URLConnectionDelegate> delegate,
                                               bool startImmediately = true);
  static bool canHandleRequest(const URLRequest& request);
  // Loads on a private thread and waits: the body (the last response's), the response and the error.
  static std::optional<foundation::Data> sendSynchronousRequest(const URLRequest& request,
                                                                std::optional<HTTPURLResponse>* response,
                                                                std::optional<foundation::Error>* error);
  ~URLConnection() override;
  URLConnection(const URLConnection&) = delete;
  URLConnection& operator=(const URLConnection&) = delete;

  void start();
  void cancel();
  // Cancels every connection still loading on this thread: a program that ends while requests run
  // hears nothing from them afterwards.
  static void cancelAllOnThisThread();
  const URLRequest& originalRequest() const { return originalRequest_; }
  const URLRequest& currentRequest() const { return currentRequest_; }

  // Answers to a challenge (the challenge's sender).
  void useCredential(const URLCredential& credential, const URLAuthenticationChallenge& challenge);
  void continueWithoutCredential(const URLAuthenticationChallenge& challenge);
  void cancelAuthenticationChallenge(const URLAuthenticationChallenge& challenge);

 private:
  enum class Mode { Deliver, Redirect, Challenge };

  URLConnection(const URLRequest& request, std::shared_ptr<URLConnectionDelegate> delegate);
  void startLoad();
  bool answerFromTestResponder();
  void exchangeReceivedHead(HTTPExchange&, const HTTPResponseParser::Head& head) override;
  void exchangeReceivedBody(HTTPExchange&, const std::uint8_t* data, std::size_t length) override;
  void exchangeFinished(HTTPExchange&) override;
  void exchangeFailed(HTTPExchange&, const TransportError& error) override;
  void exchangeWroteBody(HTTPExchange&, std::uint64_t totalBytes) override;
  void handleHead(int statusCode, const std::string& version, const HTTPHeaders& headers);
  void handleBody(const std::uint8_t* data, std::size_t length);
  void handleFinished();
  void deliverResponse();
  void deliverData(const std::uint8_t* data, std::size_t length);
  void followRedirect();
  void askForCredentials();
  void applyCredential(const URLCredential& credential);
  bool isStaleChallenge() const;
  void finish();
  void fail(const foundation::Error& error);
  void failWithCode(long long code);
  void end();
  void endUpload();
  URLProtectionSpace protectionSpace() const;
  std::string host() const { return currentRequest_.url().host(); }

  URLRequest originalRequest_;
  URLRequest currentRequest_;
  std::shared_ptr<URLConnectionDelegate> delegate_;
  std::shared_ptr<URLConnection> self_;
  foundation::RunLoop* loop_ = nullptr;
  std::shared_ptr<HTTPExchange> exchange_;
  bool started_ = false;
  bool ended_ = false;
  Mode mode_ = Mode::Deliver;
  HTTPURLResponse response_;
  foundation::Data held_;
  std::uint64_t heldBytes_ = 0;
  std::unique_ptr<ContentDecoder> decoder_;
  foundation::Data decoded_;
  std::uint64_t deliveredBytes_ = 0;
  std::uint64_t encodedBytes_ = 0;
  int redirects_ = 0;
  std::shared_ptr<HTTPAuthentication> authentication_;
  std::optional<URLCredential> lastCredential_;
  std::map<std::string, int> failureCounts_;
  unsigned long long challengeId_ = 0;
  bool challengePending_ = false;
  bool usedURLCredential_ = false;
  std::string proxyHost_;
  int proxyPort_ = 0;
  std::uint64_t lastWritten_ = 0;
  int uploadEntry_ = 0;  // UploadProgress entry of the body being sent, 0 for none
};

}  // namespace platform::net
