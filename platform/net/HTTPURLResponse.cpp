/*
 * Holds the URL, status, version and headers of a reply and derives length, type, charset and file
 * name from them. Header values are parsed anew on each call and nothing is cached. Missing values
 * give -1 or an empty string, while a missing file name gives a fixed word.
 */
#include "HTTPURLResponse.h"

#include <cstdlib>

#include "AsciiText.h"

namespace platform::net {

HTTPURLResponse::HTTPURLResponse(foundation::URL url, int statusCode, std::string httpVersion, HTTPHeaders headers)
    : url_(std::move(url)), statusCode_(statusCode), httpVersion_(std::move(httpVersion)), headers_(std::move(headers)) {}

long long HTTPURLResponse::expectedContentLength() const {
  auto value = headers_.get("Content-Length");
  if (!value || value->empty()) return -1;
  char* end = nullptr;
  long long n = std::strtoll(value->c_str(), &end, 10);
  // Leading digits are enough: "12abc" gives 12, while "abc" and "-5" give -1. A number too large
  // for the type is capped at its maximum by strtoll.
  if (end == value->c_str() || n < 0) return -1;
  return n;
}

std::string HTTPURLResponse::mimeType() const {
  auto value = headers_.get("Content-Type");
  if (!value) return {};
  std::string_view v = *value;
  auto semi = v.find(';');
  // Without a semicolon the position is npos and the whole value is taken. "Text/HTML;
  // charset=UTF-8" gives "text/html".
  return ascii::lowercase(ascii::trim(v.substr(0, semi)));
}

std::string HTTPURLResponse::textEncodingName() const {
  auto value = headers_.get("Content-Type");
  if (!value) return {};
  for (auto param : ascii::split(*value, ';')) {
    if (ascii::startsWithIgnoringCase(param, "charset=")) {
      // Skips the 8 characters of "charset="; the first such parameter wins.
      std::string_view name = ascii::trim(param.substr(8));
      // The size test keeps a lone quote from being treated as a pair. Letter case is left as it
      // is.
      if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
      return std::string(name);
    }
  }
  return {};
}

// Uses only the part of the URL path after the last slash, not the headers: "/a/b.txt" gives
// "b.txt", and "/a/" gives "Unknown".
std::string HTTPURLResponse::suggestedFilename() const {
  std::string path = url_.path();
  auto slash = path.rfind('/');
  std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
  return last.empty() ? std::string("Unknown") : last;
}

std::string HTTPURLResponse::localizedStringForStatusCode(int statusCode) {
  switch (statusCode) {
    case 100: return "continue";
    case 101: return "switching protocols";
    case 200: return "no error";
    case 201: return "created";
    case 202: return "accepted";
    case 203: return "non-authoritative information";
    case 204: return "no content";
    case 205: return "reset content";
    case 206: return "partial content";
    case 300: return "multiple choices";
    case 301: return "moved permanently";
    case 302: return "found";
    case 303: return "see other";
    case 304: return "not modified";
    case 305: return "needs proxy";
    case 307: return "temporarily redirected";
    case 400: return "bad request";
    case 401: return "unauthorized";
    case 402: return "payment required";
    case 403: return "forbidden";
    case 404: return "not found";
    case 405: return "method not allowed";
    case 406: return "unacceptable";
    case 407: return "proxy authentication required";
    case 408: return "request timed out";
    case 409: return "conflict";
    case 410: return "no longer exists";
    case 411: return "length required";
    case 412: return "precondition failed";
    case 413: return "request too large";
    case 414: return "requested URL too long";
    case 415: return "unsupported media type";
    case 416: return "requested range not satisfiable";
    case 417: return "expectation failed";
    case 500: return "internal server error";
    case 501: return "unimplemented";
    case 502: return "bad gateway";
    case 503: return "service unavailable";
    case 504: return "gateway timed out";
    case 505: return "unsupported version";
    default: break;
  }
  // Codes without their own text fall back to their hundred, so 299 gives "success" and 306 gives
  // "redirected". Whatever is left, including codes outside 100 to 599, gets the final text.
  if (statusCode >= 100 && statusCode < 200) return "informational";
  if (statusCode >= 200 && statusCode < 300) return "success";
  if (statusCode >= 300 && statusCode < 400) return "redirected";
  if (statusCode >= 400 && statusCode < 500) return "client error";
  return "server error";
}

}  // namespace platform::net
