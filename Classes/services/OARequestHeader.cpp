/*
 * Builds the value of an OAuth 1.0 authorization header for a request to the provider address.
 * generateRequestHeaders makes a new timestamp, then a nonce derived from it, then a signature
 * over both, and finally writes out the same stored values. That order matters: a value changed
 * after signing would no longer match the signature. Each call replaces the stored timestamp,
 * nonce and signature, so one object must not serve two calls at once.
 */
#include "OARequestHeader.h"

#include <sys/random.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "Classes/api/OARequestParameter.h"
#include "Classes/api/OAURLEncoding.h"
#include "Classes/api/Sha1.h"
#include "platform/foundation/Clock.h"

namespace veltrin {
namespace {

// 64 bits from the OS random source, so two values made in one second (in one run or in two) differ.
std::uint64_t osRandom() {
  std::uint64_t value = 0;
  auto* bytes = reinterpret_cast<unsigned char*>(&value);
  std::size_t filled = 0;
  while (filled < sizeof value) {
    // getrandom may deliver fewer bytes than asked, so the loop continues from where it stopped
    // and gives up on an error.
    ssize_t n = getrandom(bytes + filled, sizeof value - filled, 0);
    if (n <= 0) break;
    filled += static_cast<std::size_t>(n);
  }
  // If the system source fell short, two random_device draws are mixed over the whole value,
  // including any bytes already filled.
  if (filled < sizeof value) value ^= (static_cast<std::uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}();
  return value;
}

}  // namespace

OARequestHeader::OARequestHeader(std::string provider, std::optional<std::string> method, OAConsumer consumer,
                                 OAToken token, std::string realm)
    : consumer_(std::move(consumer)),
      token_(std::move(token)),
      provider_(std::move(provider)),
      method_(std::move(method)),
      realm_(std::move(realm)) {}

void OARequestHeader::_generateTimestamp() {
  const auto seconds = static_cast<std::int64_t>(std::floor(platform::foundation::Clock::now()));
  timestamp_ = std::to_string(seconds);
}

void OARequestHeader::_generateNonce() {
  // Needs the current timestamp_, so _generateTimestamp must run first.
  const std::string seed = timestamp_ + std::to_string(osRandom());
  Sha1Context context;
  sha1Init(context);
  sha1Update(context, reinterpret_cast<const std::uint8_t*>(seed.data()), static_cast<std::uint32_t>(seed.size()));
  std::uint8_t digest[kSha1DigestLength];
  sha1Final(digest, context);
  char hex[2 * kSha1DigestLength + 1];
  // Each call writes two digits and a terminating zero, which the next call overwrites; the extra
  // byte in hex takes the last zero.
  for (unsigned i = 0; i < kSha1DigestLength; ++i) std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
  nonce_.assign(hex, 2 * kSha1DigestLength);
}

std::string OARequestHeader::_signatureBaseString() const {
  std::vector<std::string> pairs = {
      OARequestParameter("oauth_consumer_key", consumer_.key()).URLEncodedNameValuePair(),
      OARequestParameter("oauth_signature_method", signatureProvider_.name()).URLEncodedNameValuePair(),
      OARequestParameter("oauth_timestamp", timestamp_).URLEncodedNameValuePair(),
      OARequestParameter("oauth_nonce", nonce_).URLEncodedNameValuePair(),
      OARequestParameter("oauth_version", "1.0").URLEncodedNameValuePair(),
      OARequestParameter("oauth_token", token_.key()).URLEncodedNameValuePair(),
  };
  // OAuth signs the parameters in sorted order, so the receiver can rebuild the same text whatever
  // order the header uses. Here that puts oauth_nonce directly after oauth_consumer_key.
  std::sort(pairs.begin(), pairs.end());
  std::string normalized;
  for (const std::string& pair : pairs) {
    if (!normalized.empty()) normalized += '&';
    normalized += pair;
  }
  // An absent method leaves the first part empty, but its separator stays.
  return method_.value_or("") + "&" + encodedURLParameterString(provider_) + "&" + encodedURLString(normalized);
}

std::string OARequestHeader::generateRequestHeaders() {
  _generateTimestamp();
  _generateNonce();
  // The signing key keeps its ampersand even when the token secret is empty.
  signature_ = signatureProvider_.signClearText(_signatureBaseString(), consumer_.secret() + "&" + token_.secret());
  auto item = [](const char* name, const std::string& value) {
    return std::string(name) + "=\"" + encodedURLParameterString(value) + "\"";
  };
  // The realm and the signature appear only in the header; neither is part of the signed text.
  return "OAuth " + item("realm", realm_) + ", " + item("oauth_consumer_key", consumer_.key()) + ", " +
         item("oauth_token", token_.key()) + ", " + item("oauth_signature_method", signatureProvider_.name()) + ", " +
         item("oauth_timestamp", timestamp_) + ", " + item("oauth_nonce", nonce_) + ", oauth_version=\"1.0\", " +
         item("oauth_signature", signature_);
}

}  // namespace veltrin
