/*
 * Trades a name and password for a token, then signs the account's requests with it. The exchange
 * runs through fetcher_, whose report lands in setAccessTokenWithData or
 * accessTokenTicketDidFailWithError and goes on to the delegate. Adopting a reply sets the user
 * name, hands the text to the delegate for storage and fills accessToken_. sendRequestWithMethod
 * first asks isAuthorized, which reuses that token or rebuilds it from the delegate's stored text,
 * and then signs the request and passes it to startConnection.
 */
#include "XAuthTwitterEngine.h"

#include "OAMutableURLRequestLoading.h"
#include "OARequestParameter.h"
#include "ServiceHosts.h"
#include "platform/foundation/Text.h"

namespace veltrin {

using platform::foundation::Data;
using platform::foundation::Error;
namespace text = platform::foundation::text;

namespace {

std::string accessTokenPath(const std::string& scheme, const std::string& host) {
  return scheme + "://" + host + "/oauth/access_token";
}

bool usable(const std::optional<OAToken>& token) {
  return token && !token->key().empty() && !token->secret().empty();
}

}  // namespace

std::shared_ptr<XAuthTwitterEngine> XAuthTwitterEngine::XAuthTwitterEngineWithDelegate(
    std::weak_ptr<XAuthTwitterEngineDelegate> delegate) {
  // The constructor is protected, so std::make_shared could not reach it.
  return std::shared_ptr<XAuthTwitterEngine>(new XAuthTwitterEngine(std::move(delegate)));
}

// Bases are initialised before members: the base receives a copy of the pointer before the member
// takes it by move.
XAuthTwitterEngine::XAuthTwitterEngine(std::weak_ptr<XAuthTwitterEngineDelegate> delegate)
    : ZTTwitterEngine(delegate),
      xAuthDelegate_(std::move(delegate)),
      accessTokenURL_(accessTokenPath("http", ServiceHosts::current().web)) {}

XAuthTwitterEngine::~XAuthTwitterEngine() {
  if (fetcher_) fetcher_->cancel();
}

const OAConsumer& XAuthTwitterEngine::consumer() {
  // Key and secret are read at the first call and kept: a later setConsumerKey has no effect on
  // signing until clearAccessToken drops the consumer. The returned reference ends with that reset
  // too.
  if (!consumer_) consumer_.emplace(consumerKey_, consumerSecret_);
  return *consumer_;
}

bool XAuthTwitterEngine::isAuthorized() {
  if (usable(accessToken_)) return true;
  std::string stored;
  if (auto delegate = xAuthDelegate()) {
    stored = delegate->cachedTwitterXAuthAccessTokenStringForUsername(username().value_or(std::string()))
                 .value_or(std::string());
  }
  // Empty text counts as nothing stored, so the empty entry written by clearAccessToken does not
  // sign the account in again.
  if (!stored.empty()) {
    accessToken_ = OAToken::fromHTTPResponseBody(stored);
    // Passing nullopt drops any password the engine held; from here the token stands for the
    // account.
    setUsername(extractUsernameFromHTTPBody(stored), std::nullopt);
    return usable(accessToken_);
  }
  // Leaves a default token in place, not nullopt, so accessToken().has_value() does not tell
  // whether the account is signed in.
  accessToken_ = OAToken();
  return false;
}

void XAuthTwitterEngine::clearAccessToken() {
  if (auto delegate = xAuthDelegate()) delegate->storeCachedTwitterXAuthAccessTokenString("", username().value_or(""));
  accessToken_.reset();
  consumer_.reset();
}

void XAuthTwitterEngine::exchangeAccessTokenForUsername(const std::string& username, const std::string& password) {
  // A newer exchange replaces a pending one.
  cancelAccessTokenExchange();
  auto request = std::make_shared<OAMutableURLRequest>(accessTokenPath("https", ServiceHosts::current().apiSecure),
                                                       consumer());
  request->setHTTPMethod("POST");
  request->setParameters({OARequestParameter("x_auth_mode", "client_auth"),
                          OARequestParameter("x_auth_username", username),
                          OARequestParameter("x_auth_password", password)});
  // Needs an engine already owned by a shared_ptr, which the factory provides; shared_from_this
  // throws otherwise.
  auto self = std::static_pointer_cast<XAuthTwitterEngine>(shared_from_this());
  fetcher_ = OAAsynchronousDataFetcher::asynchronousFetcherWithRequest(
      std::move(request), self, &XAuthTwitterEngine::setAccessTokenWithData,
      &XAuthTwitterEngine::accessTokenTicketDidFailWithError);
  // fetcher_ is set before the start, so a report or a cancel finds the running fetcher there.
  fetcher_->start();
}

void XAuthTwitterEngine::cancelAccessTokenExchange() {
  if (fetcher_) fetcher_->cancel();
  fetcher_.reset();
}

std::string XAuthTwitterEngine::urlEncodeValue(const std::string& value) {
  return text::addPercentEscapes(value, {}, "!*'();:@&=+$,/?%#[]");
}

void XAuthTwitterEngine::accessTokenTicketDidFailWithError(const OAServiceTicket&, const std::optional<Error>& error) {
  // Holds the engine until the method returns, even if the delegate lets go of it during the call.
  auto self = shared_from_this();
  // Cleared before the delegate is told: it may start a new exchange from its callback, and a
  // later reset would throw that one away.
  fetcher_.reset();
  if (auto delegate = xAuthDelegate()) delegate->twitterXAuthConnectionDidFailWithError(error);
}

void XAuthTwitterEngine::setAccessTokenWithData(const OAServiceTicket& ticket, const Data& data) {
  auto self = shared_from_this();
  fetcher_.reset();
  std::string body(data.begin(), data.end());
  // A reply without a screen name is no sign-in the form could finish: it fails like a refusal
  // instead of leaving the form waiting.
  if (ticket.didSucceed() && !body.empty() && text::isValidUtf8(body) &&
      !extractUsernameFromHTTPBody(body).value_or(std::string()).empty()) {
    setAccessTokenFromTokenString(body);
    return;
  }
  if (auto delegate = xAuthDelegate()) delegate->twitterXAuthConnectionDidFailWithErrorString(kLoginFailed);
}

void XAuthTwitterEngine::setAccessTokenFromTokenString(const std::string& tokenString) {
  std::string username = extractUsernameFromHTTPBody(tokenString).value_or(std::string());
  if (!username.empty()) {
    setUsername(username, std::nullopt);
    // The delegate is called before accessToken_ changes, so reading accessToken() inside this
    // call still gives the former token.
    if (auto delegate = xAuthDelegate()) delegate->storeCachedTwitterXAuthAccessTokenString(tokenString, username);
  }
  accessToken_ = OAToken::fromHTTPResponseBody(tokenString);
}

std::optional<std::string> XAuthTwitterEngine::extractUsernameFromHTTPBody(const std::optional<std::string>& body) {
  if (!body) return std::nullopt;
  std::string_view rest = *body;
  while (true) {
    std::size_t ampersand = rest.find('&');
    std::string_view pair = rest.substr(0, ampersand);
    std::size_t equals = pair.find('=');
    // A pair counts only with exactly one "=": "screen_name=a=b" is passed over, while
    // "screen_name=" gives an empty string, not nullopt. In "oauth_token=1&screen_name=bob" the
    // first pair fails the name test, the text up to and including "&" is dropped, and the second
    // gives "bob".
    if (equals != std::string_view::npos && pair.find('=', equals + 1) == std::string_view::npos &&
        pair.substr(0, equals) == "screen_name") {
      return std::string(pair.substr(equals + 1));
    }
    if (ampersand == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(ampersand + 1);
  }
}

std::optional<std::string> XAuthTwitterEngine::sendRequestWithMethod(const std::optional<std::string>& method,
                                                                     const std::string& path,
                                                                     const Parameters& queryParameters,
                                                                     const std::optional<std::string>& body,
                                                                     int requestType, int responseType) {
  std::string fullPath = queryParameters.empty() ? path : queryStringWithBase(path, queryParameters, true);
  std::string url = std::string(usesSecureConnection() ? "https" : "http") + "://" + APIDomain() + "/" + fullPath;
  // The address is checked first, so a malformed one neither asks the delegate for a token nor
  // changes the user name. isAuthorized also fills the accessToken_ used below.
  if (!platform::foundation::URL::parse(url) || !isAuthorized()) return std::nullopt;

  OAMutableURLRequest request(url, consumer(), accessToken_);
  if (method) request.setHTTPMethod(*method);
  request.setHTTPShouldHandleCookies(false);
  request.setValueForHTTPHeaderField(clientName(), "X-Twitter-Client");
  request.setValueForHTTPHeaderField(clientVersion(), "X-Twitter-Client-Version");
  request.setValueForHTTPHeaderField(clientURL(), "X-Twitter-Client-URL");
  if (method == "POST") request.setHTTPBody(bodyWithSource(body));
  // Comes after method and body are set, since an OAuth signature covers the method and the form
  // parameters.
  request.prepare();
  std::optional<platform::net::URLRequest> loadable = URLRequestForLoading(request);
  if (!loadable) return std::nullopt;
  return startConnection(*loadable, requestType, responseType);
}

void XAuthTwitterEngine::connectionDidReceiveAuthenticationChallenge(
    ZTTwitterHTTPURLConnection& connection, const platform::net::URLAuthenticationChallenge& challenge) {
  connection.continueWithoutCredential(challenge);
}

}  // namespace veltrin
