/*
 * Turns a 401 or 407 reply into an object that writes the matching credentials header for later
 * requests. createFromResponse() parses the challenge fields and lets adopt() copy the first
 * usable challenge into the members. authorizationValue() computes a value from those members and
 * the caller's credentials, and for Digest it also advances the nonce count. noteResponse() then
 * judges the reply: it either adopts a renewed nonce or marks the object invalid, after which
 * authorizationValue() gives no more values.
 */
#include "HTTPAuthentication.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdio>

#include "AsciiText.h"
#include "HTTPMessage.h"

namespace platform::net {

namespace {

// Every name other than SHA-256 ends up as MD5, so unsupported algorithms have to be refused
// earlier, as adopt() does.
std::string digestHex(const std::string& algorithm, const std::string& text) {
  const EVP_MD* md = ascii::equalsIgnoringCase(algorithm, "SHA-256") ? EVP_sha256() : EVP_md5();
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), out, &length, md, nullptr);
  return ascii::hex(out, length);
}

// Quotes and backslashes get a backslash in front, so a"b is written as "a\"b" and cannot end the
// quoted string early.
std::string quoted(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Bytes above 126 fail one of the two range tests whether char is signed or not. Leaving out '='
// makes a token stop at the end of a parameter name.
bool isTokenChar(char c) {
  return c > 32 && c < 127 && c != ',' && c != '=' && c != '"' && c != ';';
}

}  // namespace

// The first of several equal names wins. A missing parameter and an empty one both give an empty
// string, so callers cannot tell them apart.
std::string HTTPAuthentication::Challenge::param(std::string_view name) const {
  for (const auto& [k, v] : params) {
    if (ascii::equalsIgnoringCase(k, name)) return v;
  }
  return {};
}

// One pass without backtracking: a token followed by '=' is a parameter of the latest challenge,
// and another token opens a new challenge. Thus Digest realm="a", nonce="b", Basic realm="c" gives
// Digest with two parameters and Basic with one, although the same comma separates parameters and
// challenges.
std::vector<HTTPAuthentication::Challenge> HTTPAuthentication::parseChallenges(std::string_view s) {
  std::vector<Challenge> challenges;
  std::size_t i = 0;
  auto skipSpace = [&] {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  };
  auto readToken = [&] {
    std::size_t start = i;
    while (i < s.size() && isTokenChar(s[i])) ++i;
    return std::string(s.substr(start, i - start));
  };
  while (i < s.size()) {
    skipSpace();
    if (i < s.size() && s[i] == ',') {
      ++i;
      continue;
    }
    std::string token = readToken();
    // No token can start at this character, so it is stepped over; without the increment the loop
    // would stay here forever.
    if (token.empty()) {
      ++i;
      continue;
    }
    skipSpace();
    // The test for an earlier challenge also protects the back() call below, which needs a
    // non-empty list.
    bool isParam = i < s.size() && s[i] == '=' && !challenges.empty();
    // "token68" values (Basic abc==) would look like a parameter only with a following '='.
    if (isParam && i + 1 < s.size() && s[i + 1] == '=') isParam = false;
    if (!isParam) {
      challenges.push_back(Challenge{token, {}});
      continue;
    }
    ++i;  // '='
    skipSpace();
    std::string value;
    if (i < s.size() && s[i] == '"') {
      ++i;
      // A backslash is dropped and the character after it is taken as it stands, even a quote. If
      // the closing quote is missing, the value runs to the end of the input.
      while (i < s.size() && s[i] != '"') {
        if (s[i] == '\\' && i + 1 < s.size()) ++i;
        value += s[i++];
      }
      if (i < s.size()) ++i;
    } else {
      std::size_t start = i;
      while (i < s.size() && s[i] != ',' && s[i] != ' ' && s[i] != '\t') ++i;
      value = std::string(s.substr(start, i - start));
    }
    challenges.back().params.emplace_back(token, value);
  }
  return challenges;
}

foundation::Error HTTPAuthentication::makeError(long long code) {
  const char* text = code == kErrorBadUserName   ? "The server refused the user name."
                     : code == kErrorBadPassword ? "The server refused the password."
                                                 : "The authentication scheme is not supported.";
  return foundation::Error(kErrorDomain, code, text);
}

// The Digest checks come before the first assignment, so a refused challenge leaves the members as
// they were. That matters because noteResponse() calls this on an object already in use.
bool HTTPAuthentication::adopt(const Challenge& c) {
  if (ascii::equalsIgnoringCase(c.scheme, kSchemeBasic)) {
    scheme_ = kSchemeBasic;
    realm_ = c.param("realm");
    return true;
  }
  if (!ascii::equalsIgnoringCase(c.scheme, kSchemeDigest)) return false;
  std::string algorithm = c.param("algorithm");
  if (algorithm.empty()) algorithm = "MD5";
  std::string base = algorithm;
  bool session = false;
  // SHA-256-sess is checked as SHA-256 with the session flag set. algorithm_ keeps the full name,
  // since it is sent back in the header.
  if (ascii::endsWithIgnoringCase(base, "-sess")) {
    session = true;
    base = base.substr(0, base.size() - 5);
  }
  if (!ascii::equalsIgnoringCase(base, "MD5") && !ascii::equalsIgnoringCase(base, "SHA-256")) return false;
  std::string qop = c.param("qop");
  bool qopAuth = false;
  if (!qop.empty()) {
    for (auto option : ascii::split(qop, ',')) {
      if (ascii::equalsIgnoringCase(option, "auth")) qopAuth = true;
    }
    if (!qopAuth) return false;  // only auth-int offered
  }
  std::string nonce = c.param("nonce");
  if (nonce.empty()) return false;
  scheme_ = kSchemeDigest;
  realm_ = c.param("realm");
  nonce_ = nonce;
  opaque_ = c.param("opaque");
  algorithm_ = algorithm;
  sessionAlgorithm_ = session;
  qopAuth_ = qopAuth;
  // The count belongs to one nonce: after a new nonce the first value sent is 00000001 again.
  nonceCount_ = 0;
  domains_.clear();
  // Named: the views split() returns point into it.
  std::string domainList = c.param("domain");
  for (auto d : ascii::split(domainList, ' ')) {
    if (!d.empty()) domains_.emplace_back(d);
  }
  return true;
}

std::shared_ptr<HTTPAuthentication> HTTPAuthentication::createFromResponse(const HTTPMessage& response,
                                                                           foundation::Error* error) {
  int status = response.responseStatusCode();
  if (response.isRequest() || (status != 401 && status != 407)) {
    if (error) *error = makeError(kErrorTypeUnsupported);
    return nullptr;
  }
  bool proxy = status == 407;
  // The challenges of all fields go into one list, so a Digest in a later field still beats a
  // Basic in an earlier one.
  auto values = response.allHeaderFields().getAll(proxy ? "Proxy-Authenticate" : "WWW-Authenticate");
  std::vector<Challenge> challenges;
  for (const auto& v : values) {
    auto parsed = parseChallenges(v);
    challenges.insert(challenges.end(), parsed.begin(), parsed.end());
  }
  std::shared_ptr<HTTPAuthentication> auth(new HTTPAuthentication());
  auth->forProxy_ = proxy;
  // A Digest challenge that adopt() refuses, for example for its algorithm, does not end the
  // search: further Digest ones are tried, then Basic.
  for (const char* preferred : {kSchemeDigest, kSchemeBasic}) {
    for (const auto& c : challenges) {
      if (ascii::equalsIgnoringCase(c.scheme, preferred) && auth->adopt(c)) return auth;
    }
  }
  if (error) *error = makeError(kErrorTypeUnsupported);
  return nullptr;
}

bool HTTPAuthentication::isValid(foundation::Error* error) const {
  if (!valid_ && error) *error = makeError(invalidCode_);
  return valid_;
}

// Not a pure getter: each Digest call uses up a nonce count and draws a new cnonce, so a value is
// meant for a single request.
std::optional<std::string> HTTPAuthentication::authorizationValue(const std::string& method,
                                                                  const foundation::URL& url, const std::string& user,
                                                                  const std::string& password,
                                                                  foundation::Error* error) {
  if (!valid_) {
    if (error) *error = makeError(invalidCode_);
    return std::nullopt;
  }
  if (scheme_ == kSchemeBasic) return "Basic " + ascii::base64(user + ":" + password);
  std::string uri = method == "CONNECT" ? url.host() + ":" + std::to_string(url.effectivePort()) : url.requestTarget();
  // The prefix test also covers the -sess form, whose extra step is applied to ha1 below.
  std::string hashName = ascii::startsWithIgnoringCase(algorithm_, "SHA-256") ? "SHA-256" : "MD5";
  unsigned char random[8];
  RAND_bytes(random, sizeof random);
  std::string cnonce = ascii::hex(random, sizeof random);
  // Eight hex digits and the terminating null.
  char nc[9];
  std::snprintf(nc, sizeof nc, "%08x", ++nonceCount_);
  std::string ha1 = digestHex(hashName, user + ":" + realm_ + ":" + password);
  if (sessionAlgorithm_) ha1 = digestHex(hashName, ha1 + ":" + nonce_ + ":" + cnonce);
  std::string ha2 = digestHex(hashName, method + ":" + uri);
  // With qop the count and the cnonce are part of the hash, so the header must carry the same two
  // strings; without qop neither is sent.
  std::string response = qopAuth_ ? digestHex(hashName, ha1 + ":" + nonce_ + ":" + nc + ":" + cnonce + ":auth:" + ha2)
                                  : digestHex(hashName, ha1 + ":" + nonce_ + ":" + ha2);
  std::string value = "Digest username=" + quoted(user) + ", realm=" + quoted(realm_) + ", nonce=" + quoted(nonce_) +
                      ", uri=" + quoted(uri) + ", algorithm=" + algorithm_ + ", response=" + quoted(response);
  if (qopAuth_) value += std::string(", qop=auth, nc=") + nc + ", cnonce=" + quoted(cnonce);
  if (!opaque_.empty()) value += ", opaque=" + quoted(opaque_);
  return value;
}

void HTTPAuthentication::noteResponse(const HTTPMessage& response, const std::string& user) {
  int challengeStatus = forProxy_ ? 407 : 401;
  if (!valid_ || response.responseStatusCode() != challengeStatus) return;
  if (scheme_ == kSchemeDigest) {
    auto values = response.allHeaderFields().getAll(forProxy_ ? "Proxy-Authenticate" : "WWW-Authenticate");
    for (const auto& v : values) {
      for (const auto& c : parseChallenges(v)) {
        // The realm must be unchanged, because the credentials were given for that realm. The
        // object then stays valid and the request can be answered again.
        if (ascii::equalsIgnoringCase(c.scheme, kSchemeDigest) && ascii::equalsIgnoringCase(c.param("stale"), "true") &&
            c.param("realm") == realm_) {
          adopt(c);  // a fresh nonce for the same credentials
          return;
        }
      }
    }
  }
  valid_ = false;
  // The status does not tell which part was wrong, so the password is blamed unless the user name
  // was empty.
  invalidCode_ = user.empty() ? kErrorBadUserName : kErrorBadPassword;
}

}  // namespace platform::net
