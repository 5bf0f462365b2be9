/*
 * Decides whether a request was signed by a known consumer, and with which token. Cheap checks of
 * the header come first, then the token is looked up in the store, the signature is computed again
 * from the request and compared, and the nonce is recorded last. The first failed check ends the
 * work with a refusal; a passed one returns the token and the decoded parameters for the handlers
 * to use.
 */
#include "OAuthVerifier.h"

#include <algorithm>
#include <cctype>

#include "AsciiCase.h"
#include "Crypto.h"
#include "PercentEncoding.h"
#include "Store.h"
#include "TimeFormat.h"
#include "Utf8.h"

namespace veltrin::service {
namespace {

OAuthCheck refuse(std::string error, int status = 401) {
  OAuthCheck check;
  check.status = status;
  check.error = std::move(error);
  return check;
}

// Compares just the start, so a content type followed by "; charset=utf-8" counts as a form too.
bool isFormBody(const std::string& contentType) {
  return asciiLowercase(contentType).rfind("application/x-www-form-urlencoded", 0) == 0;
}

// The limit of 12 digits keeps std::stoll within range, which would otherwise throw on a longer
// number.
bool allDigits(const std::string& text) {
  return !text.empty() && text.size() <= 12 &&
         std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

}  // namespace

// An empty clock falls back to the service's time; passing one lets the caller set the time that
// the window and the nonces are judged by.
OAuthVerifier::OAuthVerifier(Store& store, std::map<std::string, std::string> consumers,
                             std::function<int64_t()> clock)
    : store_(store),
      consumers_(std::move(consumers)),
      clock_(clock ? std::move(clock) : std::function<int64_t()>(&TimeFormat::now)),
      nonces_(kWindowSeconds) {}

OAuthCheck OAuthVerifier::verify(const SignedRequest& request, bool requireToken, const std::string& tokenKind) {
  if (request.authorization.empty()) return refuse("Could not authenticate you.");
  auto header = OAuthSignature::parseHeader(request.authorization);
  if (!header) return refuse("Invalid OAuth Authorization header.");

  std::map<std::string, std::string> oauth;
  ParameterList signedParams;
  for (const auto& [name, value] : *header) {
    if (name == "realm") continue;
    if (name.rfind("oauth_", 0) != 0) continue;  // not ours to sign
    // Each oauth_ name may appear once, so the value checked below is the same one that was
    // signed.
    if (!oauth.emplace(name, value).second) return refuse("Duplicated OAuth parameter " + name + ".");
    if (name != "oauth_signature") signedParams.emplace_back(name, value);
  }
  for (const char* required : {"oauth_consumer_key", "oauth_signature", "oauth_signature_method", "oauth_timestamp",
                               "oauth_nonce"}) {
    if (!oauth.count(required)) return refuse(std::string("Missing OAuth parameter ") + required + ".");
  }
  if (oauth["oauth_signature_method"] != "HMAC-SHA1") return refuse("Unsupported signature method.");
  if (oauth.count("oauth_version") && oauth["oauth_version"] != "1.0") return refuse("Unsupported OAuth version.");

  auto consumer = consumers_.find(oauth["oauth_consumer_key"]);
  if (consumer == consumers_.end()) return refuse("Invalid consumer key.");

  const std::string& timestampText = oauth["oauth_timestamp"];
  if (!allDigits(timestampText)) return refuse("Invalid timestamp.");
  int64_t timestamp = std::stoll(timestampText);
  int64_t now = clock_();
  // Both ends are inclusive: at time 10000, stamps from 9400 to 10600 pass.
  if (timestamp < now - kWindowSeconds || timestamp > now + kWindowSeconds) {
    return refuse("Timestamp out of bounds.");
  }
  if (oauth["oauth_nonce"].empty() || oauth["oauth_nonce"].size() > 256) return refuse("Invalid nonce.");

  std::optional<TokenRecord> token;
  std::string tokenKey = oauth.count("oauth_token") ? oauth["oauth_token"] : std::string();
  // An empty oauth_token counts as no token, yet it stays among the signed parameters as it was
  // sent.
  if (!tokenKey.empty()) {
    token = store_.tokenByKey(tokenKey);
    // A token is good only with the consumer it was issued to. Unknown, foreign and wrong-kind
    // tokens get the same message.
    if (!token || token->consumerKey != consumer->first) return refuse("Invalid / expired Token");
    // An empty tokenKind accepts either kind.
    if (!tokenKind.empty() && token->kind != tokenKind) return refuse("Invalid / expired Token");
  } else if (requireToken) {
    return refuse("Could not authenticate you.");
  }

  // RFC 5849 only: the query and a form body, decoded as forms are ("+" is a space), every pair split at
  // its first "=", bytes that are not UTF-8 read as U+FFFD. Any other base string is refused, so nothing
  // can be added to a signed request.
  ParameterList query = PercentEncoding::parseForm(request.rawQuery, true);
  ParameterList body;
  // A body of another type is left out of the signature and of the returned parameters.
  if (isFormBody(request.contentType)) body = PercentEncoding::parseForm(request.body, true);
  ParameterList signedRequestParameters = signedParams;
  for (const ParameterList* part : {&query, &body}) {
    for (const auto& [name, value] : *part) {
      signedRequestParameters.emplace_back(Utf8::replacingInvalid(name), Utf8::replacingInvalid(value));
    }
  }
  std::string base = OAuthSignature::baseString(
      request.method, OAuthSignature::baseURL(request.scheme, request.host, request.rawPath), signedRequestParameters);
  // Without a token the secret is empty, as in the request token step.
  const std::string tokenSecret = token ? token->secret : std::string();
  if (!Crypto::constantTimeEquals(OAuthSignature::sign(base, consumer->second, tokenSecret), oauth["oauth_signature"])) {
    return refuse("Incorrect signature");
  }

  // Recorded only after the signature has matched, so a wrongly signed request does not use up a
  // nonce that the real consumer may still send.
  if (!nonces_.remember(consumer->first, tokenKey, oauth["oauth_nonce"], timestamp, now)) {
    return refuse("Nonce has already been used.");
  }

  OAuthCheck check;
  check.ok = true;
  check.status = 200;
  check.consumerKey = consumer->first;
  check.token = token;
  check.oauthParameters = std::move(oauth);
  // The query is moved out here, after its last use in the base string. Query pairs come before
  // body pairs, and repeated names are all kept.
  check.requestParameters = std::move(query);
  check.requestParameters.insert(check.requestParameters.end(), body.begin(), body.end());
  return check;
}

}  // namespace veltrin::service
