/*
 * Builds the Authorization header of a request signed with HMAC-SHA1. The request's parameters and
 * the oauth items are encoded, sorted and joined into one base string, which is signed with the
 * two secrets. Only the oauth items and the signature go into the header, so the caller sends the
 * request's own parameters itself. Nonce and timestamp are passed in, so equal input gives an
 * equal header.
 */
#pragma once
// A small OAuth 1.0a signer of the tests' own, written apart from the service's code, so that the
// service's checks are measured against an independent reading of RFC 5849.
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace veltrin::service::testing {

struct TestSigner {
  std::string consumerKey, consumerSecret, token, tokenSecret;

  static std::string encode(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
      if (isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
        out += static_cast<char>(c);
      } else {
        // Room for the percent sign, two uppercase hex digits and the closing null: a space
        // becomes %20.
        char b[4];
        std::snprintf(b, sizeof b, "%%%02X", c);
        out += b;
      }
    }
    return out;
  }

  static std::string hmacBase64(const std::string& key, const std::string& text) {
    unsigned char md[20];
    unsigned int len = 0;
    HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(text.data()),
         text.size(), md, &len);
    // A 20-byte digest encodes to 28 characters plus a null.
    unsigned char out[64];
    int n = EVP_EncodeBlock(out, md, static_cast<int>(len));
    return std::string(reinterpret_cast<char*>(out), static_cast<size_t>(n));
  }

  // params: the request's own parameters, not encoded; extra: further oauth_* items (oauth_callback...).
  std::string header(const std::string& method, const std::string& url, std::vector<std::pair<std::string, std::string>> params,
                     const std::string& nonce, long long timestamp,
                     const std::vector<std::pair<std::string, std::string>>& extra = {}) const {
    std::vector<std::pair<std::string, std::string>> oauth = {
        {"oauth_consumer_key", consumerKey}, {"oauth_nonce", nonce}, {"oauth_signature_method", "HMAC-SHA1"},
        {"oauth_timestamp", std::to_string(timestamp)}, {"oauth_version", "1.0"}};
    if (!token.empty()) oauth.emplace_back("oauth_token", token);
    oauth.insert(oauth.end(), extra.begin(), extra.end());
    params.insert(params.end(), oauth.begin(), oauth.end());
    std::vector<std::pair<std::string, std::string>> enc;
    // Encoding comes before sorting, since the order is that of the encoded names, then values.
    for (auto& [k, v] : params) enc.emplace_back(encode(k), encode(v));
    std::sort(enc.begin(), enc.end());
    std::string joined;
    for (auto& [k, v] : enc) joined += (joined.empty() ? "" : "&") + k + "=" + v;
    // Values are encoded a second time here: "a b" is a%20b in the joined text and a%2520b in the
    // base. The method goes in as given.
    std::string base = method + "&" + encode(url) + "&" + encode(joined);
    // The "&" stays even when there is no token secret yet.
    std::string signature = hmacBase64(encode(consumerSecret) + "&" + encode(tokenSecret), base);
    std::string h = "OAuth realm=\"\"";
    for (auto& [k, v] : oauth) h += ", " + k + "=\"" + encode(v) + "\"";
    // Base64 may hold "+", "/" and "=", which need escaping here.
    h += ", oauth_signature=\"" + encode(signature) + "\"";
    return h;
  }
};

}  // namespace veltrin::service::testing
