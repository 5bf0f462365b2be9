/*
 * Keeps an HTTP request's parts together with its OAuth credentials and derives the signature from
 * them. prepare() builds the base string from the method, address, OAuth values and request
 * parameters, signs it with both secrets and stores the result as a header. Nothing is signed
 * again automatically, so changes to the method, address, form body or credentials need another
 * prepare() before sending.
 */
#include "OAMutableURLRequest.h"

#include <algorithm>
#include <cmath>

#include "OAHMAC_SHA1SignatureProvider.h"
#include "OAURLEncoding.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/UUID.h"
#include "platform/net/AsciiText.h"

namespace veltrin {
namespace {

// Shared by parameters() and setParameters(), so pairs are read back from where they were written.
// The comparison is case-sensitive: "get" is treated as a method with a body.
bool carriesQueryParameters(std::string_view method) { return method == "GET" || method == "DELETE"; }

}  // namespace

OAMutableURLRequest::OAMutableURLRequest(std::string url, OAConsumer consumer, std::optional<OAToken> token,
                                         std::optional<std::string> realm,
                                         std::shared_ptr<const OASignatureProviding> signatureProvider)
    : OAMutableURLRequest(std::move(url), std::move(consumer), std::move(token), std::move(realm),
                          std::move(signatureProvider), generateNonce(), generateTimestamp()) {}

OAMutableURLRequest::OAMutableURLRequest(std::string url, OAConsumer consumer, std::optional<OAToken> token,
                                         std::optional<std::string> realm,
                                         std::shared_ptr<const OASignatureProviding> signatureProvider,
                                         std::string nonce, std::string timestamp)
    : url_(std::move(url)),
      consumer_(std::move(consumer)),
      token_(token ? std::move(*token) : OAToken()),
      realm_(realm ? std::move(*realm) : std::string()),
      signatureProvider_(signatureProvider ? std::move(signatureProvider)
                                           : std::make_shared<OAHMAC_SHA1SignatureProvider>()),
      nonce_(std::move(nonce)),
      timestamp_(std::move(timestamp)) {}

std::optional<std::string> OAMutableURLRequest::valueForHTTPHeaderField(std::string_view field) const {
  for (const auto& [name, value] : headers_) {
    if (platform::net::ascii::equalsIgnoringCase(name, field)) return value;
  }
  return std::nullopt;
}

// Replacing in place keeps one entry per name, which lets the getter stop at its first match. The
// stored spelling of the name stays as first written.
void OAMutableURLRequest::setValueForHTTPHeaderField(std::string_view value, std::string_view field) {
  for (auto& [name, existing] : headers_) {
    if (platform::net::ascii::equalsIgnoringCase(name, field)) {
      existing = std::string(value);
      return;
    }
  }
  headers_.emplace_back(std::string(field), std::string(value));
}

std::string OAMutableURLRequest::generateTimestamp() {
  // Drops the fraction, so 12.9 gives "12".
  auto seconds = static_cast<long long>(std::floor(platform::foundation::Clock::now()));
  return std::to_string(seconds);
}

std::string OAMutableURLRequest::generateNonce() { return platform::foundation::UUID::newString(); }

// Duplicate names are kept as separate pairs, since each one has to be signed.
std::optional<std::vector<OARequestParameter>> OAMutableURLRequest::parameters() const {
  // The query is signed whatever the method; a body only when it is a form (a multipart body never is).
  std::vector<std::pair<std::string, std::string>> pairs = formDecodedPairs(queryOfURL(url_));
  if (!carriesQueryParameters(method_) && body_ && bodyIsForm()) {
    auto bodyPairs = formDecodedPairs(*body_);
    pairs.insert(pairs.end(), std::make_move_iterator(bodyPairs.begin()), std::make_move_iterator(bodyPairs.end()));
  }
  if (pairs.empty()) return std::nullopt;
  std::vector<OARequestParameter> result;
  result.reserve(pairs.size());
  for (auto& [name, value] : pairs) result.emplace_back(std::move(name), std::move(value));
  return result;
}

bool OAMutableURLRequest::bodyIsForm() const {
  std::optional<std::string> type = valueForHTTPHeaderField("Content-Type");
  // A body without a Content-Type counts as a form, and its pairs are signed.
  if (!type) return true;
  constexpr std::string_view kForm = "application/x-www-form-urlencoded";
  // Matching only the start accepts a type followed by parameters, such as "; charset=UTF-8".
  return platform::net::ascii::startsWithIgnoringCase(*type, kForm);
}

void OAMutableURLRequest::setParameters(const std::vector<OARequestParameter>& parameters) {
  std::string joined;
  for (const OARequestParameter& parameter : parameters) {
    if (!joined.empty()) joined += '&';
    joined += parameter.URLEncodedNameValuePair();
  }
  // The method in force now decides the destination, so set it before the parameters. Either way
  // the new pairs replace the old query or body rather than adding to it.
  if (carriesQueryParameters(method_)) {
    url_ = URLStringWithoutQuery(url_) + "?" + joined;
  } else {
    // Counts the encoded bytes, and has to run before joined is moved into the body.
    setValueForHTTPHeaderField(std::to_string(joined.size()), "Content-Length");
    setValueForHTTPHeaderField("application/x-www-form-urlencoded", "Content-Type");
    body_ = std::move(joined);
  }
}

// Expects names and values already encoded, because the sort must compare encoded bytes. The pairs
// b=3, a=2, a=1 become "a=1&a=2&b=3".
std::string OAMutableURLRequest::normalizedParameterString(std::vector<std::pair<std::string, std::string>> encodedPairs) {
  std::sort(encodedPairs.begin(), encodedPairs.end());
  std::size_t length = 0;
  // The extra 2 covers '=' and '&', making the reservation one byte larger than needed.
  for (const auto& [name, value] : encodedPairs) length += name.size() + value.size() + 2;
  std::string joined;
  joined.reserve(length);
  for (const auto& [name, value] : encodedPairs) {
    if (!joined.empty()) joined += '&';
    joined += name;
    joined += '=';
    joined += value;
  }
  return joined;
}

// Joins method, address and normalized parameters with '&'. The result depends only on the current
// state and leaves out the realm and any earlier signature, so repeated calls agree while nothing
// changes.
std::string OAMutableURLRequest::signatureBaseString() const {
  std::vector<std::pair<std::string, std::string>> pairs;
  pairs.reserve(16);
  pairs.emplace_back("oauth_consumer_key", URLEncodedString(consumer_.key()));
  pairs.emplace_back("oauth_signature_method", URLEncodedString(signatureProvider_->name()));
  pairs.emplace_back("oauth_timestamp", URLEncodedString(timestamp_));
  pairs.emplace_back("oauth_nonce", URLEncodedString(nonce_));
  pairs.emplace_back("oauth_version", "1.0");
  // An empty token key means no token, and the parameter is left out altogether; prepare() applies
  // the same test to the header, and the two must match.
  if (!token_.key().empty()) pairs.emplace_back("oauth_token", URLEncodedString(token_.key()));
  if (auto requestParameters = parameters()) {
    for (const OARequestParameter& parameter : *requestParameters) {
      pairs.emplace_back(parameter.URLEncodedName(), parameter.URLEncodedValue());
    }
  }
  std::string normalized = normalizedParameterString(std::move(pairs));
  // The parameter string is encoded as a whole, so its separators cannot be mistaken for the outer
  // '&': "a=1&b=2" becomes "a%3D1%26b%3D2". Values in it are thereby encoded twice, a space ending
  // as "%2520".
  return method_ + "&" + URLEncodedString(signatureBaseURL(url_)) + "&" + URLEncodedString(normalized);
}

void OAMutableURLRequest::prepare() {
  // The '&' is present even without a token, so the key then ends in it. Encoding each secret
  // keeps an '&' inside one from looking like the separator.
  std::string key = URLEncodedString(consumer_.secret()) + "&" + URLEncodedString(token_.secret());
  signature_ = signatureProvider_->signClearText(signatureBaseString(), key);

  std::string header = "OAuth realm=\"" + URLEncodedString(realm_) + "\"";
  auto item = [&header](std::string_view name, std::string_view value) {
    header += ", ";
    header += name;
    header += "=\"";
    header += value;
    header += '"';
  };
  item("oauth_consumer_key", URLEncodedString(consumer_.key()));
  if (!token_.key().empty()) item("oauth_token", URLEncodedString(token_.key()));
  item("oauth_signature_method", URLEncodedString(signatureProvider_->name()));
  // Base64 may contain '+', '/' and '=', which need encoding here.
  item("oauth_signature", URLEncodedString(signature_));
  item("oauth_timestamp", timestamp_);
  item("oauth_nonce", nonce_);
  item("oauth_version", "1.0");
  // Replaces the header of an earlier prepare(), so a request signed again carries one signature.
  setValueForHTTPHeaderField(header, "Authorization");
}

}  // namespace veltrin
