#pragma once
// The client side of the service's three-legged web sign-in: a request token for a callback address, then
// the verifier the callback brings traded for the account's access token. Both exchanges block the calling
// thread (the sign-in sheet's queue, never the main thread). The token fields are written by that thread and
// read by the main thread only after the result was handed over.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Classes/api/ServiceHosts.h"
#include "OAuthExchange.h"
#include "OAuthTwitterCallbacks.h"

namespace veltrin {

class HTTPRequest;

class OAuth {
 public:
  using Parameters = std::map<std::string, std::string>;
  // Setting key of the https web host the access token comes from; the API's https host when unset.
  static constexpr const char* kWebSecureHostKey = ServiceHosts::kWebSecureHostKey;
  static constexpr double kDefaultTimeOutSeconds = 30;
  // The most an exchange may take in all: a host that trickles its reply a byte at a time, never silent
  // for the time-out above, still ends here. A token reply is a few hundred bytes; this is the time-out
  // every service request of the program gets, twice the silence allowed.
  static constexpr double kDefaultWholeTimeOutSeconds = 60;

  OAuth(std::string consumerKey, std::string consumerSecret);
  ~OAuth();
  OAuth(const OAuth&) = delete;
  OAuth& operator=(const OAuth&) = delete;

  // Reply pairs whose name is no field of the client.
  void setValueForUndefinedKey(const std::string& value, const std::string& name);

  std::string oAuthHeader(const std::string& method, const std::string& url, const Parameters& params);
  std::string oAuthHeader(const std::string& method, const std::string& url, const Parameters& params,
                          const std::string& tokenSecret);
  // The same headers by their documented names.
  std::string oAuthHeaderForMethod(const std::string& method, const std::string& url, const Parameters& params) {
    return oAuthHeader(method, url, params);
  }
  std::string oAuthHeaderForMethod(const std::string& method, const std::string& url, const Parameters& params,
                                   const std::string& tokenSecret) {
    return oAuthHeader(method, url, params, tokenSecret);
  }
  void forget();
  std::string description() const;

  // Out-of-band request token from the web host; nothing in the program starts it.
  void synchronousRequestTwitterToken();
  void synchronousAuthorizeTwitterTokenWithVerifier(const std::string& verifier);
  // Nothing in the program starts it.
  bool synchronousVerifyTwitterCredentials();
  void synchronousRequestTwitterTokenWithCallbackUrl(const std::optional<std::string>& callbackUrl);
  // The two exchanges of the web sign-in under a stop switch of the caller's: once it is cancelled the
  // exchange changes nothing of the client and tells the delegate nothing.
  void synchronousAuthorizeTwitterTokenWithVerifier(const std::string& verifier, OAuthExchange& exchange);
  void synchronousRequestTwitterTokenWithCallbackUrl(const std::optional<std::string>& callbackUrl,
                                                     OAuthExchange& exchange);

  // Makes the time stamp and nonce, then the base string from already encoded parameters.
  std::string oauth_signature_base(const std::string& method, const std::string& url, const Parameters& encodedParams);
  std::string oauth_authorization_header(const std::string& signature, const Parameters& encodedParams) const;
  std::vector<std::string> oauth_base_components() const;
  static std::string sha1(const std::string& text);
  // 40 lower-case hex digits from the OS random source.
  static std::string randomNonce();

  const std::string& oauth_token() const { return oauthToken_; }
  void setOauth_token(std::string value) { oauthToken_ = std::move(value); }
  const std::string& oauth_token_secret() const { return oauthTokenSecret_; }
  void setOauth_token_secret(std::string value) { oauthTokenSecret_ = std::move(value); }
  const std::string& user_id() const { return userId_; }
  void setUser_id(std::string value) { userId_ = std::move(value); }
  const std::string& screen_name() const { return screenName_; }
  void setScreen_name(std::string value) { screenName_ = std::move(value); }
  bool oauth_token_authorized() const { return tokenAuthorized_; }
  void setOauth_token_authorized(bool value) { tokenAuthorized_ = value; }
  // The delegate is read on the exchange's thread while the main thread may set it.
  std::shared_ptr<OAuthTwitterCallbacks> delegate() const;
  void setDelegate(std::weak_ptr<OAuthTwitterCallbacks> delegate);

  const std::string& oauth_consumer_key() const { return consumerKey_; }
  const std::string& oauth_timestamp() const { return timestamp_; }
  const std::string& oauth_nonce() const { return nonce_; }

  // Tests fix the nonce; the time stamp follows the run loop's clock.
  void setNonceSource(std::function<std::string()> source) { nonceSource_ = std::move(source); }
  // Where the exchanges go: https hosts and the realm's plain host, read from the settings by default.
  struct Endpoints {
    std::string apiSecureHost;
    std::string webSecureHost;
    std::string apiHost;
  };
  static Endpoints currentEndpoints();
  // The configured endpoints, or those a test set.
  Endpoints endpoints() const;
  void setEndpoints(std::optional<Endpoints> endpoints) { endpoints_ = std::move(endpoints); }
  void setTimeOutSeconds(double seconds) { timeOutSeconds_ = seconds; }
  void setWholeTimeOutSeconds(double seconds) { wholeTimeOutSeconds_ = seconds; }

 private:
  struct Reply {
    bool transportFailed = false;
    int status = 0;
    std::string body;
  };
  void requestToken(const std::string& method, const std::string& url, const std::string& callback,
                    OAuthExchange& exchange);
  void authorizeToken(const std::string& verifier, OAuthExchange& exchange);
  std::shared_ptr<HTTPRequest> makeRequest(const std::string& method, const std::string& url,
                                           const std::string& header) const;
  static Reply replyOf(const HTTPRequest& request);
  using Result = void (OAuthTwitterCallbacks::*)(OAuth&);
  // Runs the request under the exchange's switch; unless cancelled, `take` reads the reply into the client
  // and says whether it was usable, and the delegate hears `succeeded` or `failed`.
  void finishExchange(OAuthExchange& exchange, const std::shared_ptr<HTTPRequest>& request, Result succeeded,
                      Result failed, const std::function<bool(const Reply&)>& take);
  // Splits "a=b&c=d" into pairs; a pair without "=" is skipped, a value is cut at its own "=".
  static std::vector<std::pair<std::string, std::string>> parsePairs(const std::string& body);
  void apply(const std::vector<std::pair<std::string, std::string>>& pairs);

  std::string consumerKey_;
  std::string consumerSecret_;
  std::string signatureMethod_ = "HMAC-SHA1";
  std::string timestamp_;
  std::string nonce_;
  std::string version_ = "1.0";
  std::string oauthToken_;
  std::string oauthTokenSecret_;
  std::string userId_;
  std::string screenName_;
  bool tokenAuthorized_ = true;
  mutable std::mutex delegateLock_;
  std::weak_ptr<OAuthTwitterCallbacks> delegate_;
  std::function<std::string()> nonceSource_;
  std::optional<Endpoints> endpoints_;
  double timeOutSeconds_ = kDefaultTimeOutSeconds;
  double wholeTimeOutSeconds_ = kDefaultWholeTimeOutSeconds;
};

}  // namespace veltrin
