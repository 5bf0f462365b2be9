/*
 * Parses the HTML into a libxml2 tree and walks it once, sending words, breaks and direction marks
 * to a TextWriter that builds the plain text. The walk keeps its own stack, on which an element is
 * met twice: on entering, to start its line and open its isolate, and on leaving, to close the
 * isolate, add a link's address and end the line. The writer decides which blanks and line ends
 * really appear, so the walk may ask for them freely. The finished text is checked for valid UTF-8
 * last.
 */
#include "platform/display/MailBodyText.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/foundation/Text.h"

namespace platform::display {

namespace {

// The Unicode isolate controls. The first three each open an isolate and the last closes whichever
// was opened latest, so the walk has to write one closing mark for each opening one.
constexpr std::string_view kFirstStrongIsolate = "\u2068", kLeftToRightIsolate = "\u2066",
                           kRightToLeftIsolate = "\u2067", kPopDirectionalIsolate = "\u2069";

bool named(xmlNode* node, const char* name) {
  return node->type == XML_ELEMENT_NODE && node->name &&
         xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

bool namedAny(xmlNode* node, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (named(node, name)) return true;
  return false;
}

// A missing attribute and an empty one both come back as an empty string. xmlGetProp hands over a
// copy that the caller must free.
std::string attribute(xmlNode* node, const char* name) {
  xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
  if (!value) return {};
  std::string text = reinterpret_cast<const char*>(value);
  xmlFree(value);
  return text;
}

// The isolate an element opens for its direction, if any.
std::string_view isolateOf(xmlNode* node) {
  if (named(node, "bdi")) return kFirstStrongIsolate;
  std::string dir = attribute(node, "dir");
  for (char& c : dir)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  if (dir == "auto") return kFirstStrongIsolate;
  if (dir == "ltr") return kLeftToRightIsolate;
  if (dir == "rtl") return kRightToLeftIsolate;
  return {};
}

// Whether a link's words show its address: the address itself, or without its scheme.
bool showsAddress(std::string words, const std::string& href) {
  for (std::string_view mark : {kFirstStrongIsolate, kLeftToRightIsolate, kRightToLeftIsolate, kPopDirectionalIsolate})
    words = foundation::text::replaceAll(words, std::string(mark), "");
  if (words == href) return true;
  for (const char* scheme : {"http://", "https://", "mailto:"})
    if (href.rfind(scheme, 0) == 0 && href.substr(std::char_traits<char>::length(scheme)) == words) return true;
  return false;
}

// Collects the text with runs of blanks collapsed. A blank is only noted in space_ and written
// once something follows it on the same line, so "a", two blanks, a newline and "b" become "a b",
// and blanks before a line end vanish. Comparing single bytes suits UTF-8, whose multibyte
// characters contain no ASCII bytes.
class TextWriter {
 public:
  void text(std::string_view words) {
    for (char c : words) {
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
        space_ = true;
        continue;
      }
      if (space_ && !atLineStart()) out_ += ' ';
      space_ = false;
      out_ += c;
    }
  }
  // Marks that take no room: they neither start nor end a run of blanks.
  void mark(std::string_view marks) {
    if (space_ && !atLineStart()) out_ += ' ';
    space_ = false;
    out_.append(marks);
  }
  void space() { space_ = true; }
  void lineBreak() {
    space_ = false;
    // Two newlines at the end already make a blank line, so further breaks add nothing: three in a
    // row after "a" still give one blank line. At the very start a break is dropped.
    if (!out_.empty() && !out_.ends_with("\n\n")) out_ += '\n';
  }
  // Ends the line unless it is empty; with `blank`, leaves a blank line after it too.
  void endLine(bool blank) {
    space_ = false;
    if (out_.empty()) return;
    if (!out_.ends_with("\n")) out_ += '\n';
    if (blank && !out_.ends_with("\n\n")) out_ += '\n';
  }
  std::size_t size() const { return out_.size(); }
  std::string since(std::size_t from) const { return out_.substr(from); }
  std::string finish() {
    while (!out_.empty() && out_.back() == '\n') out_.pop_back();
    return out_;
  }

 private:
  bool atLineStart() const { return out_.empty() || out_.back() == '\n'; }
  std::string out_;
  bool space_ = false;
};

// Depth first, iterative: hostile markup nests deeply.
void write(xmlNode* root, TextWriter& out) {
  // One visit to a node. `leaving` marks the second visit, after the children; `textFrom` has a
  // meaning only then, as the output size at which the element's content began.
  struct Step {
    xmlNode* node;
    bool leaving;
    std::size_t textFrom;
  };
  std::vector<Step> pending;
  for (xmlNode* n = root; n; n = n->next) pending.push_back({n, false, 0});
  std::reverse(pending.begin(), pending.end());
  while (!pending.empty()) {
    Step step = pending.back();
    pending.pop_back();
    xmlNode* node = step.node;
    if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
      if (node->content) out.text(reinterpret_cast<const char*>(node->content));
      continue;
    }
    if (node->type != XML_ELEMENT_NODE) continue;
    const bool paragraph = namedAny(node, {"p", "h1", "h2", "h3", "h4", "h5", "h6", "blockquote", "pre"});
    const bool block = paragraph || namedAny(node, {"div", "tr", "table", "tbody", "thead", "tfoot", "ul", "ol", "li",
                                                    "dl", "dt", "dd", "body", "center", "hr"});
    const std::string_view isolate = isolateOf(node);
    if (step.leaving) {
      // Closed before the address is added, so the address stands outside the link's own
      // direction.
      if (!isolate.empty()) out.mark(kPopDirectionalIsolate);
      if (named(node, "a")) {
        const std::string href = attribute(node, "href");
        if (!href.empty() && !showsAddress(out.since(step.textFrom), href)) out.text(" <" + href + ">");
      }
      if (block) out.endLine(paragraph);
      continue;
    }
    // Skipping here, before a leaving step or children are pushed, drops the element with
    // everything inside it.
    if (namedAny(node, {"head", "style", "script", "title", "template", "img", "meta", "link", "object", "iframe"})) continue;
    if (named(node, "br")) {
      out.lineBreak();
      continue;
    }
    if (block) out.endLine(paragraph);
    // Only a request for a blank: it separates a cell from the one before, and is dropped for the
    // first cell, which stands at a line start.
    if (namedAny(node, {"td", "th"})) out.space();
    if (!isolate.empty()) out.mark(isolate);
    // Pushed beneath the children, so it is popped once all of them are done. They go on in
    // reverse, which brings the first child to the top.
    pending.push_back({node, true, out.size()});
    std::vector<Step> children;
    for (xmlNode* child = node->children; child; child = child->next) children.push_back({child, false, 0});
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
}

}  // namespace

std::string MailBodyText::fromHTML(std::string_view html) {
  static std::once_flag init;
  std::call_once(init, [] { xmlInitParser(); });
  // The parser takes its length as an int, so longer input is refused instead of being cut by the
  // conversion. The caller gets the same empty string for this, for a failed parse and for a body
  // without words.
  if (html.empty() || html.size() > std::size_t(INT_MAX)) return {};
  const int options =
      HTML_PARSE_NONET | HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | XML_PARSE_HUGE;
  std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> doc(htmlReadMemory(html.data(), int(html.size()), nullptr, "UTF-8", options),
                                                 xmlFreeDoc);
  if (!doc) return {};
  TextWriter out;
  write(xmlDocGetRootElement(doc.get()), out);
  std::string text = out.finish();
  // The parser lets some bytes through as they are; what a mail program is handed is always UTF-8.
  if (!foundation::text::isValidUtf8(text)) text = foundation::text::fromUtf16(foundation::text::toUtf16(text));
  return text;
}

}  // namespace platform::display
