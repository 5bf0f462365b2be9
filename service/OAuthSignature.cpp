/*
 * Turns an Authorization header into parameters and a request into the text that gets signed.
 * Parsing decodes the values and the base string encodes them again, so different escapings of the
 * same value sign alike. The base URL is normalised first, then put into the base string, which is
 * signed last with both secrets.
 */
#include "OAuthSignature.h"

#include <algorithm>
#include <cctype>

#include "AsciiCase.h"
#include "Crypto.h"
#include "PercentEncoding.h"

namespace veltrin::service {

std::optional<ParameterList> OAuthSignature::parseHeader(const std::string& header) {
  size_t pos = 0;
  while (pos < header.size() && header[pos] == ' ') ++pos;
  if (header.size() < pos + 5) return std::nullopt;
  if (asciiLowercase(header.substr(pos, 5)) != "oauth") return std::nullopt;
  pos += 5;
  // The scheme must end here: "OAuthX" is refused, while a bare "OAuth" gives an empty list, not a
  // failure.
  if (pos < header.size() && header[pos] != ' ' && header[pos] != '\t') return std::nullopt;

  ParameterList params;
  while (true) {
    while (pos < header.size() && (header[pos] == ' ' || header[pos] == '\t' || header[pos] == ',')) ++pos;
    if (pos >= header.size()) break;
    size_t eq = header.find('=', pos);
    if (eq == std::string::npos) return std::nullopt;
    std::string name = header.substr(pos, eq - pos);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
    // A blank, comma or quote inside the name shows a broken item before it: in foo, b="1" the
    // text up to "=" is "foo, b", which is refused.
    if (name.empty() || name.find_first_of("\" ,") != std::string::npos) return std::nullopt;
    pos = eq + 1;
    if (pos >= header.size() || header[pos] != '"') return std::nullopt;
    size_t close = header.find('"', pos + 1);
    if (close == std::string::npos) return std::nullopt;
    std::string value = header.substr(pos + 1, close - pos - 1);
    // Decoded with "+" left as it is, since a header value is not form data.
    params.emplace_back(PercentEncoding::decode(name, false), PercentEncoding::decode(value, false));
    pos = close + 1;
    while (pos < header.size() && (header[pos] == ' ' || header[pos] == '\t')) ++pos;
    if (pos < header.size() && header[pos] != ',') return std::nullopt;
  }
  return params;
}

std::string OAuthSignature::baseString(const std::string& method, const std::string& baseUrl,
                                       const ParameterList& parameters) {
  std::vector<std::pair<std::string, std::string>> encoded;
  encoded.reserve(parameters.size());
  for (const auto& [name, value] : parameters) {
    encoded.emplace_back(PercentEncoding::encode(name), PercentEncoding::encode(value));
  }
  // Sorting must follow the encoding, because the order can change: "{" sorts after "a", but its
  // encoded form "%7B" sorts before it.
  std::sort(encoded.begin(), encoded.end());
  std::string joined;
  for (const auto& [name, value] : encoded) {
    if (!joined.empty()) joined += '&';
    joined += name + "=" + value;
  }
  // The joined parameters are encoded a second time, so a blank in a value is "%20" in joined and
  // "%2520" in the result.
  return asciiUppercase(method) + "&" + PercentEncoding::encode(baseUrl) + "&" + PercentEncoding::encode(joined);
}

std::string OAuthSignature::baseURL(const std::string& scheme, const std::string& host, const std::string& rawPath) {
  std::string lowerScheme = asciiLowercase(scheme);
  std::string authority = asciiLowercase(host);
  size_t bracket = authority.rfind(']');
  size_t colon = authority.rfind(':');
  // A colon inside brackets belongs to an IPv6 address: "[::1]" has no port, while "[::1]:443"
  // loses its port under https.
  if (colon != std::string::npos && (bracket == std::string::npos || colon > bracket)) {
    std::string port = authority.substr(colon + 1);
    if (port.empty() || (lowerScheme == "http" && port == "80") || (lowerScheme == "https" && port == "443")) {
      authority.erase(colon);
    }
  }
  return lowerScheme + "://" + authority + (rawPath.empty() ? std::string("/") : rawPath);
}

std::string OAuthSignature::sign(const std::string& baseString, const std::string& consumerSecret,
                                 const std::string& tokenSecret) {
  // The "&" stays even when there is no token: the secret "abc" alone gives the key "abc&".
  return Crypto::hmacSha1Base64(PercentEncoding::encode(consumerSecret) + "&" + PercentEncoding::encode(tokenSecret),
                                baseString);
}

}  // namespace veltrin::service
