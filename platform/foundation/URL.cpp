/*
 * Splits a URL into parts kept as offsets into one stored string, and resolves relative references
 * by the RFC 3986 rules. Parsing validates the characters first, then walks left to right through
 * scheme, authority, path, query and fragment, and gives nullopt on the first violation. Each part
 * records whether it was present, so an empty query differs from a missing one. Resolution
 * assembles a new string and parses it again. Accessors return the text as written, with escapes
 * left undecoded.
 */
#include "platform/foundation/URL.h"

#include <arpa/inet.h>

#include <cctype>

namespace platform::foundation {
namespace {

// The cast matters: a negative char passed to isxdigit() is undefined behavior.
bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// Characters that may stand in a URL as written: RFC 3986 unreserved, reserved and "%".
bool isUrlCharacter(char c) {
  if (isAsciiLetter(c) || isAsciiDigit(c)) return true;
  switch (c) {
    case '-': case '.': case '_': case '~':
    case ':': case '/': case '?': case '#': case '[': case ']': case '@':
    case '!': case '$': case '&': case '\'': case '(': case ')': case '*': case '+': case ',': case ';': case '=':
    case '%':
      return true;
    default:
      return false;
  }
}

// Spaces and non-ASCII bytes are rejected, not escaped, so callers must pass text that is already
// encoded.
bool validEscapesAndCharacters(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (!isUrlCharacter(c)) return false;
    if (c == '%') {
      // Both hex digits must exist: in "a%4" the "%" is at 1, and 1 + 2 reaches the size 3, so it
      // fails.
      if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) return false;
      i += 2;
    }
  }
  return true;
}

bool validIpLiteral(std::string_view literal) {
  if (literal.empty()) return false;
  if (literal[0] == 'v' || literal[0] == 'V') return literal.find('.') != std::string_view::npos;  // IPvFuture
  // For "fe80::1%25eth0" only "fe80::1" is checked as an address; the zone identifier is accepted
  // as it is.
  std::string address(literal.substr(0, literal.find("%25")));  // an escaped zone identifier may follow
  in6_addr parsed{};
  return inet_pton(AF_INET6, address.c_str(), &parsed) == 1;
}

// Moves whole segments from `in` to `out` and takes the last one back on "..". For "/a/b/../c",
// `out` grows to "/a/b", the "/../" rule cuts it to "/a" and leaves "/c", and the result is
// "/a/c".
std::string removeDotSegments(std::string_view input) {
  // The rules only ever drop a prefix of what is left (a rule that leaves "/" keeps the slash already
  // there), so a view walks the input once: erasing from the front of a copy made a long path cost
  // the square of its length.
  static constexpr std::string_view kSlash = "/";
  std::string_view in = input;
  std::string out;
  while (!in.empty()) {
    if (in.starts_with("../")) {
      in.remove_prefix(3);
    } else if (in.starts_with("./")) {
      in.remove_prefix(2);
    } else if (in.starts_with("/./")) {
      in.remove_prefix(2);
    } else if (in == "/.") {
      in = kSlash;
    } else if (in.starts_with("/../") || in == "/..") {
      in = in.size() == 3 ? kSlash : in.substr(3);
      // Removes the last segment together with its slash. With nothing left to remove, the ".."
      // just vanishes, so "/../a" becomes "/a".
      std::size_t slash = out.rfind('/');
      out.erase(slash == std::string::npos ? 0 : slash);
    } else if (in == "." || in == "..") {
      in = {};
    } else {
      // A segment carries its leading slash, so the search for the next slash starts behind it.
      std::size_t next = in.find('/', in[0] == '/' ? 1 : 0);
      if (next == std::string_view::npos) next = in.size();
      out.append(in.substr(0, next));
      in.remove_prefix(next);
    }
  }
  return out;
}

}  // namespace

// An empty text is a valid reference (to the base itself) but not a URL, so only this entry point
// refuses it.
std::optional<URL> URL::parse(std::string_view text) {
  if (text.empty()) return std::nullopt;
  return parseReference(text);
}

std::optional<URL> URL::parseReference(std::string_view text) {
  if (!validEscapesAndCharacters(text)) return std::nullopt;
  URL url;
  url.text_ = std::string(text);
  const std::string& t = url.text_;
  std::size_t pos = 0;

  // scheme ":" — only when the text starts with letters, digits, "+", "-" or "." up to a ":".
  if (!t.empty() && isAsciiLetter(t[0])) {
    std::size_t i = 1;
    while (i < t.size() && (isAsciiLetter(t[i]) || isAsciiDigit(t[i]) || t[i] == '+' || t[i] == '-' || t[i] == '.'))
      ++i;
    // Without a ":" right after the run of scheme characters there is no scheme: "a/b:c" is parsed
    // as a path.
    if (i < t.size() && t[i] == ':') {
      url.scheme_ = Part{0, i, true};
      pos = i + 1;
    }
  }

  if (t.compare(pos, 2, "//") == 0) {
    std::size_t start = pos + 2;
    std::size_t end = t.find_first_of("/?#", start);
    if (end == std::string::npos) end = t.size();
    url.authority_ = Part{start, end - start, true};
    std::size_t hostStart = start;
    // The last "@" ends the user information and the first ":" splits it, so "u:p@q@h" gives user
    // "u", password "p@q" and host "h". The check for `end > start` covers an empty authority,
    // where `end - 1` lies before its start.
    std::size_t at = t.rfind('@', end - 1);
    if (at != std::string::npos && at >= start && end > start) {
      std::size_t colon = t.find(':', start);
      if (colon != std::string::npos && colon < at) {
        url.user_ = Part{start, colon - start, true};
        url.password_ = Part{colon + 1, at - colon - 1, true};
      } else {
        url.user_ = Part{start, at - start, true};
      }
      // Brackets may only enclose a host, so none may stand before the "@".
      if (t.find_first_of("[]", start) < at) return std::nullopt;
      hostStart = at + 1;
    }
    std::size_t hostEnd;
    std::size_t portColon = std::string::npos;
    if (hostStart < end && t[hostStart] == '[') {
      std::size_t close = t.find(']', hostStart);
      if (close == std::string::npos || close >= end) return std::nullopt;
      if (!validIpLiteral(std::string_view(t).substr(hostStart + 1, close - hostStart - 1))) return std::nullopt;
      // The host is stored without its brackets: "[::1]:8080" gives "::1". After the "]" only a
      // port may follow.
      url.host_ = Part{hostStart + 1, close - hostStart - 1, true};
      hostEnd = close + 1;
      if (hostEnd < end) {
        if (t[hostEnd] != ':') return std::nullopt;
        portColon = hostEnd;
      }
    } else {
      portColon = t.find(':', hostStart);
      // Covers both a missing colon (npos) and one beyond the authority, for example in the path.
      if (portColon >= end) portColon = std::string::npos;
      hostEnd = portColon == std::string::npos ? end : portColon;
      url.host_ = Part{hostStart, hostEnd - hostStart, true};
      if (t.find_first_of("[]", hostStart) < end) return std::nullopt;
    }
    if (portColon != std::string::npos) {
      std::size_t portStart = portColon + 1;
      url.port_ = Part{portStart, end - portStart, true};
      long value = 0;
      // Testing the limit after every digit keeps `value` small, so a long run of digits cannot
      // overflow it.
      for (std::size_t i = portStart; i < end; ++i) {
        if (!isAsciiDigit(t[i])) return std::nullopt;
        value = value * 10 + (t[i] - '0');
        if (value > 65535) return std::nullopt;
      }
      // "h:" has a port part without digits; it is stored as -1, which effectivePort() treats as
      // no port given.
      url.portNumber_ = end > portStart ? static_cast<int>(value) : -1;
    }
    pos = end;
  }

  std::size_t pathEnd = t.find_first_of("?#", pos);
  if (pathEnd == std::string::npos) pathEnd = t.size();
  // The path is always marked present, even with length 0.
  url.path_ = Part{pos, pathEnd - pos, true};
  pos = pathEnd;
  if (pos < t.size() && t[pos] == '?') {
    // Only "#" ends the query; further "?" characters belong to it.
    std::size_t queryEnd = t.find('#', pos + 1);
    if (queryEnd == std::string::npos) queryEnd = t.size();
    url.query_ = Part{pos + 1, queryEnd - pos - 1, true};
    pos = queryEnd;
  }
  if (pos < t.size() && t[pos] == '#') {
    url.fragment_ = Part{pos + 1, t.size() - pos - 1, true};
    if (t.find('#', pos + 1) != std::string::npos) return std::nullopt;
  }
  // Brackets belong to IP literals only.
  std::size_t afterAuthority = url.authority_.present ? url.authority_.start + url.authority_.length : 0;
  if (t.find_first_of("[]", afterAuthority) != std::string::npos) return std::nullopt;
  return url;
}

std::optional<URL> URL::resolve(std::string_view relative, const URL& base) {
  std::optional<URL> ref = parseReference(relative);
  if (!ref) return std::nullopt;
  const URL& r = *ref;
  std::string scheme, authority, path, query, fragment;
  bool hasScheme, hasAuthority, hasQuery;
  if (r.scheme_.present) {
    hasScheme = true;
    scheme = r.part(r.scheme_);
    hasAuthority = r.authority_.present;
    authority = r.part(r.authority_);
    path = removeDotSegments(r.path());
    hasQuery = r.query_.present;
    query = r.query();
  } else {
    if (r.authority_.present) {
      hasAuthority = true;
      authority = r.part(r.authority_);
      path = removeDotSegments(r.path());
      hasQuery = r.query_.present;
      query = r.query();
    } else {
      // "" and "#x" keep the base's path and query. A bare "?" counts as a present, empty query
      // and replaces the base's.
      if (r.path().empty()) {
        path = base.path();
        hasQuery = r.query_.present || base.query_.present;
        query = r.query_.present ? r.query() : base.query();
      } else {
        if (r.path()[0] == '/') {
          path = removeDotSegments(r.path());
        } else {
          std::string merged;
          if (base.authority_.present && base.path().empty()) {
            merged = "/" + r.path();
          } else {
            std::string basePath = base.path();
            std::size_t slash = basePath.rfind('/');
            merged = (slash == std::string::npos ? std::string() : basePath.substr(0, slash + 1)) + r.path();
          }
          path = removeDotSegments(merged);
        }
        hasQuery = r.query_.present;
        query = r.query();
      }
      hasAuthority = base.authority_.present;
      authority = base.part(base.authority_);
    }
    hasScheme = base.scheme_.present;
    scheme = base.part(base.scheme_);
  }
  std::string text;
  if (hasScheme) text += scheme + ":";
  if (hasAuthority) text += "//" + authority;
  // A path that would read as an authority gets an empty segment marker.
  if (!hasAuthority && path.rfind("//", 0) == 0) text += "/.";
  text += path;
  if (hasQuery) text += "?" + query;
  // The base's fragment is never inherited.
  if (r.fragment_.present) text += "#" + r.fragment();
  // Parsing again computes the offsets for the new string and applies every check to the combined
  // result.
  return parseReference(text);
}

std::string URL::scheme() const { return part(scheme_); }
std::string URL::host() const { return part(host_); }
int URL::port() const { return portNumber_; }

// An explicit port wins; otherwise the scheme decides, compared without case, so "HTTP" gives 80.
// Other schemes give -1.
int URL::effectivePort() const {
  if (portNumber_ >= 0) return portNumber_;
  std::string s = scheme();
  for (char& c : s) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;  // ASCII in every locale
  if (s == "http") return 80;
  if (s == "https") return 443;
  return -1;
}

std::string URL::path() const { return part(path_); }
std::string URL::query() const { return part(query_); }
bool URL::hasQuery() const { return query_.present; }
std::string URL::fragment() const { return part(fragment_); }
std::string URL::user() const { return part(user_); }
std::string URL::password() const { return part(password_); }

std::string URL::requestTarget() const {
  std::string target = path();
  if (target.empty()) target = "/";
  if (query_.present) target += "?" + query();
  return target;
}

}  // namespace platform::foundation
