#pragma once
// Exchanges a user name and password for an access token by the service's xAuth exchange: one
// consumer-signed POST over https with x_auth_mode, x_auth_username and x_auth_password, answered with
// the token text, which becomes the account's token text exactly as received. A reply that is refused,
// unreadable or without a screen name is reported as "Login Failed"; a failed connection through the
// error callback. The engine's own requests are signed with the consumer pair and the access token.
#include <memory>
#include <optional>
#include <string>

#include "OAAsynchronousDataFetcher.h"
#include "OAConsumer.h"
#include "OAServiceTicket.h"
#include "OAToken.h"
#include "XAuthTwitterEngineDelegate.h"
#include "ZTTwitterEngine.h"

namespace veltrin {

class XAuthTwitterEngine : public ZTTwitterEngine {
 public:
  static constexpr const char* kLoginFailed = "Login Failed";

  // The delegate is not retained.
  static std::shared_ptr<XAuthTwitterEngine> XAuthTwitterEngineWithDelegate(
      std::weak_ptr<XAuthTwitterEngineDelegate> delegate);
  ~XAuthTwitterEngine() override;

  // --- The consumer and the token
  const std::string& consumerKey() const { return consumerKey_; }
  void setConsumerKey(std::string key) { consumerKey_ = std::move(key); }
  const std::string& consumerSecret() const { return consumerSecret_; }
  void setConsumerSecret(std::string secret) { consumerSecret_ = std::move(secret); }
  const std::string& accessTokenURL() const { return accessTokenURL_; }
  void setAccessTokenURL(std::string url) { accessTokenURL_ = std::move(url); }
  const std::optional<OAToken>& accessToken() const { return accessToken_; }
  void setAccessToken(std::optional<OAToken> token) { accessToken_ = std::move(token); }
  const std::shared_ptr<OAAsynchronousDataFetcher>& fetcher() const { return fetcher_; }
  void setFetcher(std::shared_ptr<OAAsynchronousDataFetcher> fetcher) { fetcher_ = std::move(fetcher); }
  // True once the consumer has been made.
  bool OAuthSetup() const { return consumer_.has_value(); }
  // Made from key and secret on first use.
  const OAConsumer& consumer();

  // True when a usable token (key and secret) is at hand, asking the delegate for a stored one if needed.
  bool isAuthorized();
  // Forgets the token (the delegate is told to store the empty text) and the consumer.
  void clearAccessToken();

  // --- The exchange
  // Starts it; the outcome reaches the delegate.
  void exchangeAccessTokenForUsername(const std::string& username, const std::string& password);
  void cancelAccessTokenExchange();
  // Percent-escaped as UTF-8, with "!*'();:@&=+$,/?%#[]" escaped as well.
  static std::string urlEncodeValue(const std::string& value);
  // Adopts a token text: the token becomes its two values; with a screen name in it, that becomes the
  // user name and the delegate is told to store the text.
  void setAccessTokenFromTokenString(const std::string& tokenString);
  // The value of the text's first screen_name pair, as written (not percent-decoded).
  static std::optional<std::string> extractUsernameFromHTTPBody(const std::optional<std::string>& body);

  // --- The fetcher's reports
  void accessTokenTicketDidFailWithError(const OAServiceTicket& ticket,
                                         const std::optional<platform::foundation::Error>& error);
  void setAccessTokenWithData(const OAServiceTicket& ticket, const platform::foundation::Data& data);

  // --- The signed form of the engine's requests; nullopt without a usable token.
  std::optional<std::string> sendRequestWithMethod(const std::optional<std::string>& method, const std::string& path,
                                                   const Parameters& queryParameters,
                                                   const std::optional<std::string>& body, int requestType,
                                                   int responseType) override;
  // Never answers a challenge with the user name and password.
  void connectionDidReceiveAuthenticationChallenge(ZTTwitterHTTPURLConnection& connection,
                                                   const platform::net::URLAuthenticationChallenge& challenge) override;

 protected:
  explicit XAuthTwitterEngine(std::weak_ptr<XAuthTwitterEngineDelegate> delegate);

 private:
  std::shared_ptr<XAuthTwitterEngineDelegate> xAuthDelegate() const { return xAuthDelegate_.lock(); }

  std::weak_ptr<XAuthTwitterEngineDelegate> xAuthDelegate_;
  std::string consumerSecret_;
  std::string consumerKey_;
  std::string accessTokenURL_;
  std::optional<OAToken> accessToken_;
  std::optional<OAConsumer> consumer_;
  std::shared_ptr<OAAsynchronousDataFetcher> fetcher_;
};

}  // namespace veltrin
