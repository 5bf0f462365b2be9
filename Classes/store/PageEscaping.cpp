/*
 * Turns tweet text, names, links and source credits into HTML for the status pages and mails.
 * statusText() walks the scanner's spans, escapes the text between them and leaves each anchor to
 * a callback; mailStatusText() is that walk with anchors to a web host. Along the way it tracks
 * bidirectional control characters line by line, so that an embedding or isolate opened in a tweet
 * does not reach into what follows. sourceMarkup() takes a source's single anchor apart and writes
 * it again from its name, href and rel.
 */
#include "Classes/store/PageEscaping.h"

#include <algorithm>
#include <cctype>

#include "Classes/api/StringUtils.h"
#include "Classes/links/LinkAddress.h"
#include "Classes/store/PageFonts.h"
#include "Classes/store/TweetTextScanner.h"
#include "platform/foundation/Text.h"
#include "platform/net/AsciiText.h"

namespace veltrin {

std::string PageEscaping::content(std::string_view text) { return escapeHTML(text); }

namespace {

constexpr std::string_view kPopDirectionalFormat = "\u202C";
constexpr std::string_view kPopDirectionalIsolate = "\u2069";
constexpr std::string_view kParagraphSeparator = "\u2029";

// Walks the isolates of `text`: a PDI closes the innermost one open (LRI, RLI, FSI), if any. `strayPDI` is
// told the byte offset of each PDI that closes nothing. Gives how many the text leaves open.
std::size_t scanIsolates(std::string_view text, const std::function<void(std::size_t)>& strayPDI = {}) {
  std::size_t open = 0;
  // The isolate characters U+2066 to U+2069 are the bytes E2 81 A6 to E2 81 A9: the first three
  // open, the last closes.
  for (std::size_t at = text.find("\xE2\x81"); at != std::string_view::npos; at = text.find("\xE2\x81", at + 1)) {
    // The text may end in the middle of a character; its third byte must not be read then.
    if (at + 2 >= text.size()) break;
    const auto last = static_cast<unsigned char>(text[at + 2]);
    if (last >= 0xA6 && last <= 0xA8) ++open;
    if (last != 0xA9) continue;
    if (open > 0) --open;
    else if (strayPDI) strayPDI(at);
  }
  return open;
}

// The marks that close what a line leaves open, innermost first: each embedding or override (PDF), then
// its isolate (PDI), down to the line's own level.
std::string closingMarks(std::string_view line) {
  std::string text(line), marks;
  // One pass for each open isolate and one more for the line's own level. `text` grows with the
  // marks, so each count sees what has been closed already. An embedding holding an isolate that
  // holds another embedding yields PDF, PDI, PDF.
  for (std::size_t isolates = scanIsolates(line);; --isolates) {
    for (std::size_t n = platform::foundation::text::openEmbeddings(text); n > 0; --n) {
      text += kPopDirectionalFormat;
      marks += kPopDirectionalFormat;
    }
    if (isolates == 0) return marks;
    text += kPopDirectionalIsolate;
    marks += kPopDirectionalIsolate;
  }
}

// Marks the page adds to close a run, out of the page's text (see page_fonts::kAddedMarksClass).
void appendAddedMarks(std::string& out, std::string_view marks) {
  if (marks.empty()) return;
  out.append("<span class=\"").append(page_fonts::kAddedMarksClass).append("\" data-marks=\"").append(marks).append("\"></span>");
}

// The text between two entities (or an end): escaped, each line it ends closed. `line` holds what the
// current line has shown outside its entities so far, marks included.
void appendBetweenEntities(std::string& out, std::string& line, std::string_view text) {
  std::size_t from = 0;
  while (true) {
    std::size_t lineEnd = text.find_first_of("\r\n", from);
    // npos is the largest value, so the comparison also holds when either kind of break is absent.
    if (const std::size_t separator = text.find(kParagraphSeparator, from); separator < lineEnd) lineEnd = separator;
    if (lineEnd == std::string_view::npos) {
      out += escapeHTML(text.substr(from));
      // The unfinished line is carried over to the text after the next entity; statusText() closes
      // it at the end.
      line += text.substr(from);
      return;
    }
    out += escapeHTML(text.substr(from, lineEnd - from));
    line += text.substr(from, lineEnd - from);
    appendAddedMarks(out, closingMarks(line));
    line.clear();
    // "\r\n" is one break of two bytes, so it gives a single <br>.
    const std::size_t breakLength = text.compare(lineEnd, kParagraphSeparator.size(), kParagraphSeparator) == 0
                                        ? kParagraphSeparator.size()
                                    : text.compare(lineEnd, 2, "\r\n") == 0 ? 2
                                                                             : 1;
    // A break of its own: the page's blanks run together, and a copy gives it back as a line break.
    out += "<br>";
    from = lineEnd + breakLength;
  }
}

}  // namespace

std::string PageEscaping::statusText(std::string_view text, const AnchorWriter& anchorOf) {
  std::string out, line;
  out.reserve(text.size() * 2 + 64);
  std::size_t written = 0;
  for (const TweetSpan& span : TweetTextScanner::statusSpans(text)) {
    // `written` does not move for a skipped link, so its characters come out as plain text with
    // the next stretch.
    if (span.kind == TweetSpan::Kind::Link && !isLinkable(span.text)) continue;
    appendBetweenEntities(out, line, text.substr(written, span.byteBegin - written));
    std::string marks;
    // Only embeddings are closed before an entity; open isolates wait for the end of the line.
    for (std::size_t n = platform::foundation::text::openEmbeddings(line); n > 0; --n) marks += kPopDirectionalFormat;
    appendAddedMarks(out, marks);
    // Recorded as part of the line, so that the closing at its end does not count these embeddings
    // as open again.
    line += marks;
    anchorOf(out, span);
    written = span.byteEnd;
  }
  appendBetweenEntities(out, line, text.substr(written));
  appendAddedMarks(out, closingMarks(line));
  return out;
}

std::string PageEscaping::mailStatusText(std::string_view text, std::string_view webHost) {
  const std::string site = "http://" + std::string(webHost);
  return statusText(text, [&site](std::string& out, const TweetSpan& span) {
    switch (span.kind) {
      case TweetSpan::Kind::Link:
        // statusText() has already passed over links that are not opened, so this address is one
        // for the browser or for mail.
        appendEntityAnchor(out, attributeURL(LinkAddress(span.text).address()), span);
        break;
      case TweetSpan::Kind::Name:
        appendEntityAnchor(out, attributeURL(site + "/" + span.text.substr(1)), span);
        break;
      case TweetSpan::Kind::Tag:
        appendEntityAnchor(out, attributeURL(site + "/#search?q=" + tagQuery(span.text)), span);
        break;
    }
  });
}

// `href` is written between single quotes as it stands, so callers must pass it through
// attributeURL(), which encodes quotes.
void PageEscaping::appendEntityAnchor(std::string& out, std::string_view href, const TweetSpan& span) {
  // What a tag's text holds before its sign stays in the anchor but outside the dir="auto" span,
  // so it has no say in the direction of the tag.
  const std::size_t isolatedFrom =
      span.kind == TweetSpan::Kind::Tag ? TweetTextScanner::tagSignOffset(span.text) : 0;
  const std::string_view shown = span.text;
  out.append("<a href = '").append(href).append("'>").append(content(shown.substr(0, isolatedFrom)));
  out.append("<span dir=\"auto\">").append(content(shown.substr(isolatedFrom))).append("</span></a>");
}

std::string PageEscaping::isolatedName(std::string_view name) { return "<bdi>" + content(name) + "</bdi>"; }

// A PDI in the name that closes nothing would end the isolate put around it, so it is left out;
// isolates the name leaves open are closed before the outer one. The name a, PDI, b, RLI, c
// becomes FSI, a, b, RLI, c, PDI, PDI.
std::string PageEscaping::isolatedPlainName(std::string_view name) {
  static constexpr std::string_view kFirstStrongIsolate = "\u2068";
  std::string out(kFirstStrongIsolate);
  std::size_t copied = 0;
  std::size_t open = scanIsolates(name, [&](std::size_t stray) {
    out.append(name.substr(copied, stray - copied));
    copied = stray + kPopDirectionalIsolate.size();
  });
  out.append(name.substr(copied));
  for (; open > 0; --open) out.append(kPopDirectionalIsolate);
  out.append(kPopDirectionalIsolate);
  return out;
}

std::string PageEscaping::tagQuery(std::string_view tag) {
  // The earlier of the two signs wins, and npos remains only when both are absent; the whole tag
  // is then encoded.
  std::size_t sign = std::min(tag.find('#'), tag.find("\xEF\xBC\x83"));  // "#" or the full-width sign
  return encodeAsURIComponent(sign == std::string_view::npos ? tag : tag.substr(sign));
}

// Expects unescaped text: an "&amp;" passed in would come out as "&amp;amp;". Both quotes are
// replaced, so the result fits either kind of quoting.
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

// "a b&c'" becomes "a%20b&amp;c%27". A percent sign is kept, so escapes already in the link are
// not encoded twice, and bytes above 0x7F pass unchanged.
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
  return LinkAddress(link).opens() != LinkAddress::Opens::Nothing;
}

}  // namespace veltrin

namespace veltrin {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The attributes of an opening tag's inside ("href=\"…\" rel=nofollow"); false when it does not parse.
bool readAttributes(std::string_view inside, std::string& href, std::string& rel) {
  std::size_t i = 0;
  while (true) {
    while (i < inside.size() && isBlank(inside[i])) ++i;
    if (i == inside.size()) return true;
    std::size_t nameStart = i;
    while (i < inside.size() && !isBlank(inside[i]) && inside[i] != '=') ++i;
    std::string name = platform::net::ascii::lowercase(inside.substr(nameStart, i - nameStart));
    while (i < inside.size() && isBlank(inside[i])) ++i;
    std::string value;
    if (i < inside.size() && inside[i] == '=') {
      ++i;
      while (i < inside.size() && isBlank(inside[i])) ++i;
      if (i < inside.size() && (inside[i] == '"' || inside[i] == '\'')) {
        const char quote = inside[i++];
        std::size_t close = inside.find(quote, i);
        // This also refuses a tag whose quoted value contains ">", because the caller ends the tag
        // at the first one.
        if (close == std::string_view::npos) return false;
        value.assign(inside.substr(i, close - i));
        i = close + 1;
      } else {
        std::size_t valueStart = i;
        while (i < inside.size() && !isBlank(inside[i])) ++i;
        value.assign(inside.substr(valueStart, i - valueStart));
      }
    }
    // Reached with an empty name by an inside such as "=x".
    if (name.empty()) return false;
    // A repeated attribute overwrites the earlier one, so the last href counts. Attributes other
    // than href and rel are read past and dropped.
    if (name == "href") href = unescapeHTML(value);
    if (name == "rel") rel = unescapeHTML(value);
  }
}

}  // namespace

std::string PageEscaping::sourceMarkup(std::string_view source) {
  constexpr std::string_view kClose = "</a>";
  // The length test comes before source[2] is read, and it keeps the subtraction for closeAt from
  // wrapping below zero.
  if (platform::net::ascii::startsWithIgnoringCase(source, "<a") && source.size() > 2 + kClose.size() && isBlank(source[2])) {
    const std::size_t tagEnd = source.find('>');
    const std::size_t closeAt = source.size() - kClose.size();
    if (tagEnd != std::string_view::npos && tagEnd < closeAt && platform::net::ascii::startsWithIgnoringCase(source.substr(closeAt), kClose)) {
      const std::string_view name = source.substr(tagEnd + 1, closeAt - tagEnd - 1);
      std::string href, rel;
      // Markup inside the name, or attributes that do not parse, send the whole source to the last
      // line, where its tags show as text.
      if (name.find('<') == std::string_view::npos && readAttributes(source.substr(2, tagEnd - 2), href, rel)) {
        // Unescaping first keeps an "&amp;" in the name from being escaped a second time.
        const std::string shownName = content(unescapeHTML(name));
        // The empty case needs its own test: without a scheme, LinkAddress does not count it as a
        // link that is not opened.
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
