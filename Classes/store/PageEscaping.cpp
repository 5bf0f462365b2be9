#include "Classes/store/PageEscaping.h"

#include <cctype>

#include "Classes/api/StringUtils.h"
#include "platform/graphics/TextEngine.h"

namespace veltrin {

std::string PageEscaping::content(std::string_view text) { return escapeHTML(text); }

std::string PageEscaping::statusContent(std::string_view text) {
  // The page runs the status's lines into one paragraph; the rows end an embedding with its line.
  std::string escaped;
  std::size_t from = 0;
  while (from <= text.size()) {
    std::size_t lineEnd = text.find_first_of("\r\n", from);
    if (const std::size_t separator = text.find("\u2029", from); separator < lineEnd) lineEnd = separator;
    if (lineEnd == std::string_view::npos) lineEnd = text.size();
    const std::string_view line = text.substr(from, lineEnd - from);
    escaped += escapeHTML(line);
    for (std::size_t n = platform::graphics::TextEngine::openEmbeddings(line); n > 0; --n) escaped += "\u202C";
    if (lineEnd == text.size()) break;
    const std::size_t breakLength = text.compare(lineEnd, 3, "\u2029") == 0 ? 3 : 1;
    escaped += text.substr(lineEnd, breakLength);
    from = lineEnd + breakLength;
  }
  return escaped;
}

std::string PageEscaping::attribute(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size() + 16);
  for (char c : text) {
    switch (c) {
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '&': escaped += "&amp;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&#39;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

std::string PageEscaping::attributeURL(std::string_view link) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  escaped.reserve(link.size() + 16);
  for (char c : link) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7F || c == '\'' || c == '"' || c == '\\' || c == '<' || c == '>') {
      escaped += '%';
      escaped += kHex[byte >> 4];
      escaped += kHex[byte & 0xF];
    } else if (c == '&') {
      escaped += "&amp;";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

bool PageEscaping::isLinkable(std::string_view link) {
  // A scheme is what stands before the first ":" when only scheme characters come before it.
  std::size_t colon = std::string_view::npos;
  for (std::size_t i = 0; i < link.size(); ++i) {
    const auto c = static_cast<unsigned char>(link[i]);
    if (c == ':') {
      colon = i;
      break;
    }
    const bool schemeChar = std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
    if (!schemeChar) return true;  // no scheme: a relative address
  }
  if (colon == std::string_view::npos || colon == 0) return true;
  std::string scheme;
  for (char c : link.substr(0, colon)) scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme == "http" || scheme == "https" || scheme == "ftp";
}

}  // namespace veltrin

namespace veltrin {
namespace {

bool startsWithFolded(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The attributes of an opening tag's inside ("href=\"…\" rel=nofollow"); false when it does not parse.
bool readAttributes(std::string_view inside, std::string& href, std::string& rel) {
  std::size_t i = 0;
  while (true) {
    while (i < inside.size() && isBlank(inside[i])) ++i;
    if (i == inside.size()) return true;
    std::size_t nameStart = i;
    while (i < inside.size() && !isBlank(inside[i]) && inside[i] != '=') ++i;
    std::string name;
    for (char c : inside.substr(nameStart, i - nameStart)) name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    while (i < inside.size() && isBlank(inside[i])) ++i;
    std::string value;
    if (i < inside.size() && inside[i] == '=') {
      ++i;
      while (i < inside.size() && isBlank(inside[i])) ++i;
      if (i < inside.size() && (inside[i] == '"' || inside[i] == '\'')) {
        const char quote = inside[i++];
        std::size_t close = inside.find(quote, i);
        if (close == std::string_view::npos) return false;
        value.assign(inside.substr(i, close - i));
        i = close + 1;
      } else {
        std::size_t valueStart = i;
        while (i < inside.size() && !isBlank(inside[i])) ++i;
        value.assign(inside.substr(valueStart, i - valueStart));
      }
    }
    if (name.empty()) return false;
    if (name == "href") href = unescapeHTML(value);
    if (name == "rel") rel = unescapeHTML(value);
  }
}

}  // namespace

std::string PageEscaping::sourceMarkup(std::string_view source) {
  constexpr std::string_view kClose = "</a>";
  if (startsWithFolded(source, "<a") && source.size() > 2 + kClose.size() && isBlank(source[2])) {
    const std::size_t tagEnd = source.find('>');
    const std::size_t closeAt = source.size() - kClose.size();
    if (tagEnd != std::string_view::npos && tagEnd < closeAt && startsWithFolded(source.substr(closeAt), kClose)) {
      const std::string_view name = source.substr(tagEnd + 1, closeAt - tagEnd - 1);
      std::string href, rel;
      if (name.find('<') == std::string_view::npos && readAttributes(source.substr(2, tagEnd - 2), href, rel)) {
        const std::string shownName = content(unescapeHTML(name));
        if (href.empty() || !isLinkable(href)) return shownName;
        std::string anchor = "<a href=\"" + attribute(href) + "\"";
        if (!rel.empty()) anchor += " rel=\"" + attribute(rel) + "\"";
        return anchor + ">" + shownName + "</a>";
      }
    }
  }
  return content(unescapeHTML(source));
}

}  // namespace veltrin
