/*
 * Signs requests with HMAC-SHA1 and runs the token exchanges of the web sign-in. An exchange signs
 * its request from the client's fields in one guarded step, waits for the network outside it, and
 * takes the reply into the fields in a second guarded step before the delegate hears the result.
 * The fields are therefore both the input of the next signature and the output of the last reply.
 * The time stamp and nonce are shared too: making the base string writes them and the header reads
 * them back.
 */
#include "OAuth.h"

#include <sys/random.h>

#include <cmath>
#include <cstdint>

#include "Classes/api/OAHMAC_SHA1SignatureProvider.h"
#include "Classes/api/OAURLEncoding.h"
#include "Classes/api/ServiceHosts.h"
#include "Classes/http/HTTPRequest.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"

namespace veltrin {

namespace {

std::string quotedItem(const std::string& name, const std::string& value) { return name + "=\"" + value + "\""; }

// Only the values are encoded; names go out as given, so they must need no encoding.
OAuth::Parameters encodedValues(const OAuth::Parameters& params) {
  OAuth::Parameters encoded;
  for (const auto& [name, value] : params) encoded[name] = URLEncodedString(value);
  return encoded;
}

}  // namespace

OAuth::OAuth(std::string consumerKey, std::string consumerSecret)
    : consumerKey_(std::move(consumerKey)), consumerSecret_(std::move(consumerSecret)) {}

OAuth::~OAuth() = default;

// The callback confirmation is an expected part of a request token reply, so it is dropped without
// a log line.
void OAuth::setValueForUndefinedKey(const std::string& value, const std::string& name) {
  if (name == "oauth_callback_confirmed") return;
  platform::foundation::log("Got unknown key from provider response. Key: \"" + name + "\", value: \"" + value + "\"");
}

std::string OAuth::oAuthHeader(const std::string& method, const std::string& url, const Parameters& params) {
  return oAuthHeader(method, url, params, oauthTokenSecret_);
}

std::string OAuth::oAuthHeader(const std::string& method, const std::string& url, const Parameters& params,
                               const std::string& tokenSecret) {
  Parameters encoded = encodedValues(params);
  // This must come before the header is built: it stores the new time stamp and nonce that the
  // header repeats. In the other order the header would carry the previous pair and the signature
  // would not match it.
  std::string base = oauth_signature_base(method, url, encoded);
  // The ampersand stays even when the token secret is empty, as it is for a request token: the key
  // is then the consumer secret followed by "&".
  std::string key = consumerSecret_ + "&" + tokenSecret;
  std::string signature = OAHMAC_SHA1SignatureProvider().signClearText(base, key);
  return oauth_authorization_header(signature, encoded);
}

// Clears the account's part only; the consumer key and secret, the delegate and the endpoints
// stay. With the authorized flag off, later headers no longer include oauth_token on their own.
void OAuth::forget() {
  tokenAuthorized_ = false;
  oauthToken_.clear();
  oauthTokenSecret_.clear();
  userId_.clear();
  screenName_.clear();
}

// Neither secret appears in this text, but the token does.
std::string OAuth::description() const {
  return "OAuth context object with consumer key \"" + consumerKey_ + "\", token \"" + oauthToken_ +
         "\". Authorized: " + (tokenAuthorized_ ? "YES" : "NO");
}

std::string OAuth::oauth_signature_base(const std::string& method, const std::string& url,
                                        const Parameters& encodedParams) {
  // The time stamp is whole seconds, rounded down: a clock reading of 1000.9 gives "1000".
  timestamp_ = std::to_string(static_cast<std::int64_t>(std::floor(platform::foundation::Clock::now())));
  nonce_ = nonceSource_ ? nonceSource_() : randomNonce();
  // The map sorts by name, which the signature needs: both sides must join the parameters in the
  // same order, so oauth_callback comes before oauth_consumer_key however they were added.
  Parameters all;
  const std::map<std::string, const std::string*> fields{
      {"oauth_timestamp", &timestamp_},     {"oauth_nonce", &nonce_},     {"oauth_signature_method", &signatureMethod_},
      {"oauth_consumer_key", &consumerKey_}, {"oauth_version", &version_}, {"oauth_token", &oauthToken_}};
  for (const std::string& name : oauth_base_components()) all[name] = *fields.at(name);
  // Added after the client's own fields, so a caller's parameter with the same name replaces the
  // value instead of appearing twice in the base string.
  for (const auto& [name, value] : encodedParams) all[name] = value;
  std::string joined;
  for (const auto& [name, value] : all) {
    if (!joined.empty()) joined += "&";
    joined += name + "=" + value;
  }
  // The joined list is encoded as a whole, so parameter values that were already encoded are
  // encoded a second time here: a "%2F" inside one becomes "%252F". The "&" signs between the
  // three parts stay plain.
  return method + "&" + URLEncodedString(url) + "&" + URLEncodedString(joined);
}

std::string OAuth::oauth_authorization_header(const std::string& signature, const Parameters& encodedParams) const {
  const std::map<std::string, const std::string*> fields{
      {"oauth_timestamp", &timestamp_},     {"oauth_nonce", &nonce_},     {"oauth_signature_method", &signatureMethod_},
      {"oauth_consumer_key", &consumerKey_}, {"oauth_version", &version_}, {"oauth_token", &oauthToken_}};
  std::string header = "OAuth realm=\"http://" + endpoints().apiHost + "/\"";
  // The client's own fields are still raw and get encoded here, while the caller's parameters on
  // the next line arrive encoded; encoding those again would send values other than the signed
  // ones.
  for (const std::string& name : oauth_base_components()) header += ", " + quotedItem(name, URLEncodedString(*fields.at(name)));
  for (const auto& [name, value] : encodedParams) header += ", " + quotedItem(name, value);
  header += ", " + quotedItem("oauth_signature", URLEncodedString(signature));
  return header;
}

std::vector<std::string> OAuth::oauth_base_components() const {
  std::vector<std::string> names{"oauth_timestamp", "oauth_nonce", "oauth_signature_method", "oauth_consumer_key",
                                 "oauth_version"};
  // The token joins the standard fields only once it is authorized. The request token step turns
  // the flag off, so no old token is sent there, and the access token step passes oauth_token as a
  // parameter of its own. The flag starts out true, so a client given a stored token signs with it
  // at once.
  if (tokenAuthorized_) names.push_back("oauth_token");
  return names;
}

std::string OAuth::sha1(const std::string& text) { return platform::foundation::Digest::sha1Hex(text); }

std::string OAuth::randomNonce() {
  std::uint8_t bytes[20];
  std::size_t filled = 0;
  // getrandom may return fewer bytes than asked, or -1 when a signal interrupts it. The count
  // grows only by what arrived, so the next round asks for just the rest.
  while (filled < sizeof bytes) {
    ssize_t got = getrandom(bytes + filled, sizeof bytes - filled, 0);
    if (got > 0) filled += static_cast<std::size_t>(got);
  }
  return platform::foundation::Digest::hex(bytes, sizeof bytes);
}

OAuth::Endpoints OAuth::currentEndpoints() {
  ServiceHosts hosts = ServiceHosts::current();
  // Filled by position, so the order must follow the struct: secure API host, secure web host,
  // plain API host.
  return Endpoints{hosts.apiSecure, hosts.webSecure, hosts.api};
}

// Without an override the hosts are asked for again on each call, not kept from construction.
OAuth::Endpoints OAuth::endpoints() const { return endpoints_ ? *endpoints_ : currentEndpoints(); }

// The returned pointer keeps the delegate alive while it is being called; it is null when none is
// set or it has already gone.
std::shared_ptr<OAuthTwitterCallbacks> OAuth::delegate() const {
  std::lock_guard lock(delegateLock_);
  return delegate_.lock();
}

void OAuth::setDelegate(std::weak_ptr<OAuthTwitterCallbacks> delegate) {
  std::lock_guard lock(delegateLock_);
  delegate_ = std::move(delegate);
}

std::shared_ptr<HTTPRequest> OAuth::makeRequest(const std::string& method, const std::string& url,
                                                const std::string& header) const {
  auto request = HTTPRequest::requestWithURL(platform::foundation::URL::parse(url));
  request->setRequestMethod(method);
  request->addRequestHeader("Authorization", header);
  // Without a body the engine sends no length, and a server would wait for the body until the connection closes.
  if (method == "POST") request->addRequestHeader("Content-Length", "0");
  request->setTimeOutSeconds(timeOutSeconds_);
  request->setWholeTimeOutSeconds(wholeTimeOutSeconds_);
  request->setUseCookiePersistence(false);
  return request;
}

OAuth::Reply OAuth::replyOf(const HTTPRequest& request) {
  Reply reply;
  reply.transportFailed = request.error().has_value();
  reply.status = request.responseStatusCode();
  // A missing body becomes an empty one, which parses to no pairs, so the exchanges treat it as
  // unusable.
  reply.body = request.responseString().value_or("");
  return reply;
}

std::vector<std::pair<std::string, std::string>> OAuth::parsePairs(const std::string& body) {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::size_t start = 0;
  // Start may equal the size, which covers an empty body and a trailing "&": the last piece is
  // then empty, has no "=" and is skipped. For "a=b&c=d", of size 7, start goes 0, 4, 8 and the
  // loop ends.
  while (start <= body.size()) {
    std::size_t end = body.find('&', start);
    if (end == std::string::npos) end = body.size();
    std::string pair = body.substr(start, end - start);
    std::size_t equals = pair.find('=');
    if (equals != std::string::npos) {
      std::size_t cut = pair.find('=', equals + 1);
      // For "a=b=c" equals is 1 and cut is 3, so the value has length 3 - 1 - 1 = 1 and is "b".
      // Without a second "=" the length is npos, which takes the rest.
      pairs.emplace_back(pair.substr(0, equals), pair.substr(equals + 1, cut == std::string::npos ? cut : cut - equals - 1));
    }
    start = end + 1;
  }
  return pairs;
}

// Pairs are applied in order, so the last of a repeated name stays. Fields the reply does not name
// keep their value.
void OAuth::apply(const std::vector<std::pair<std::string, std::string>>& pairs) {
  for (const auto& [name, value] : pairs) {
    if (name == "oauth_token") oauthToken_ = value;
    else if (name == "oauth_token_secret") oauthTokenSecret_ = value;
    else if (name == "user_id") userId_ = value;
    else if (name == "screen_name") screenName_ = value;
    else setValueForUndefinedKey(value, name);
  }
}

namespace {

// Returns the last match, the same one apply() would leave in the field, so a check made with this
// function is about the value that gets stored. A missing name and an empty value both come back
// as an empty string.
std::string valueOf(const std::vector<std::pair<std::string, std::string>>& pairs, const std::string& name) {
  std::string found;
  for (const auto& [key, value] : pairs) {
    if (key == name) found = value;
  }
  return found;
}

}  // namespace

void OAuth::synchronousRequestTwitterTokenWithCallbackUrl(const std::optional<std::string>& callbackUrl) {
  // This switch is local and handed to nobody else, so an exchange started this way runs to its
  // end or its time-out.
  OAuthExchange exchange;
  synchronousRequestTwitterTokenWithCallbackUrl(callbackUrl, exchange);
}

void OAuth::synchronousRequestTwitterTokenWithCallbackUrl(const std::optional<std::string>& callbackUrl,
                                                          OAuthExchange& exchange) {
  // Without a callback address "oob" is sent, the protocol's word for out-of-band, where the
  // verifier does not come back through a redirect.
  requestToken("POST", "https://" + endpoints().apiSecureHost + "/oauth/request_token", callbackUrl.value_or("oob"),
               exchange);
}

// Every step that reads or writes the client's fields runs under the exchange's switch: once a cancel has
// returned, an exchange of a closed sheet leaves the client to the next one.
void OAuth::requestToken(const std::string& method, const std::string& url, const std::string& callback,
                         OAuthExchange& exchange) {
  std::shared_ptr<HTTPRequest> request;
  bool started = exchange.unlessCancelled([&] {
    // Cleared before signing, so that the header leaves out the old token and the key uses an
    // empty token secret. If the exchange then fails, the client is left without a token.
    tokenAuthorized_ = false;
    oauthToken_.clear();
    oauthTokenSecret_.clear();
    request = makeRequest(method, url, oAuthHeader(method, url, {{"oauth_callback", callback}}, oauthTokenSecret_));
  });
  // A cancel before the start means no request is sent and the delegate is not called.
  if (!started) return;
  finishExchange(exchange, request, &OAuthTwitterCallbacks::requestTwitterTokenDidSucceed,
                 &OAuthTwitterCallbacks::requestTwitterTokenDidFail, [&](const Reply& reply) {
                   auto pairs = parsePairs(reply.body);
                   bool usable = !reply.transportFailed && reply.status == 200 &&
                                 !valueOf(pairs, "oauth_token").empty() && !valueOf(pairs, "oauth_token_secret").empty();
                   // Applied only after the whole reply has passed the check, so an error page or
                   // a reply without the secret does not leave half a token behind.
                   if (usable) apply(pairs);
                   return usable;
                 });
}

void OAuth::finishExchange(OAuthExchange& exchange, const std::shared_ptr<HTTPRequest>& request, Result succeeded,
                           Result failed, const std::function<bool(const Reply&)>& take) {
  // Blocks until the request ends, and stands outside the guarded steps, which cover only the work
  // on the client's fields.
  exchange.run(request);
  Reply reply = replyOf(*request);
  bool usable = false;
  std::shared_ptr<OAuthTwitterCallbacks> listener;
  bool ended = exchange.unlessCancelled([&] {
    usable = take(reply);
    // Fetched in the guarded step but called after it, so the delegate's handler does not run
    // inside that step. After a cancel the listener stays null and even a good reply is not
    // reported.
    listener = delegate();
  });
  if (ended && listener) ((*listener).*(usable ? succeeded : failed))(*this);
}

void OAuth::synchronousAuthorizeTwitterTokenWithVerifier(const std::string& verifier) {
  OAuthExchange exchange;
  synchronousAuthorizeTwitterTokenWithVerifier(verifier, exchange);
}

void OAuth::synchronousAuthorizeTwitterTokenWithVerifier(const std::string& verifier, OAuthExchange& exchange) {
  authorizeToken(verifier, exchange);
}

void OAuth::authorizeToken(const std::string& verifier, OAuthExchange& exchange) {
  std::shared_ptr<HTTPRequest> request;
  bool started = exchange.unlessCancelled([&] {
    std::string url = "https://" + endpoints().webSecureHost + "/oauth/access_token";
    // The request token goes in as a parameter, because the authorized flag is off after the
    // request token step, and its secret signs the request. Both must still be in the fields from
    // that step.
    request = makeRequest(
        "GET", url, oAuthHeader("GET", url, {{"oauth_token", oauthToken_}, {"oauth_verifier", verifier}}, oauthTokenSecret_));
  });
  if (!started) return;
  finishExchange(exchange, request, &OAuthTwitterCallbacks::authorizeTwitterTokenDidSucceed,
                 &OAuthTwitterCallbacks::authorizeTwitterTokenDidFail, [&](const Reply& reply) {
                   auto pairs = parsePairs(reply.body);
                   // Unlike the request token step, this one also demands a screen name, so
                   // success means the account's name is known. An unusable reply leaves the
                   // request token and its secret in place.
                   bool usable = !reply.transportFailed && reply.status == 200 &&
                                 !valueOf(pairs, "oauth_token").empty() &&
                                 !valueOf(pairs, "oauth_token_secret").empty() && !valueOf(pairs, "screen_name").empty();
                   if (usable) {
                     apply(pairs);
                     // From here on, headers include oauth_token by themselves, now holding the
                     // access token that apply() has just stored.
                     tokenAuthorized_ = true;
                   }
                   return usable;
                 });
}

void OAuth::synchronousRequestTwitterToken() {
  OAuthExchange exchange;
  // Shares the path of the callback variant, so it too clears the stored token first and reports
  // to the delegate; it differs in using GET and the web host.
  requestToken("GET", "https://" + endpoints().webSecureHost + "/oauth/request_token", "oob", exchange);
}

// Runs without a stop switch and reports only through its return value. Of the client's fields it
// changes just the time stamp and nonce, so a refusal does not clear the token.
bool OAuth::synchronousVerifyTwitterCredentials() {
  std::string url = "https://" + endpoints().webSecureHost + "/account/verify_credentials.json";
  auto request = makeRequest("GET", url, oAuthHeader("GET", url, {}));
  request->startSynchronous();
  Reply reply = replyOf(*request);
  return !reply.transportFailed && reply.status == 200;
}

}  // namespace veltrin
