#include "platform/ui/HTMLLinkScanner.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <mutex>

#include "platform/foundation/Text.h"

namespace platform::ui {

namespace {

// The parser lets some bytes of a page that is not UTF-8 through as they are (after "&", in text);
// they become U+FFFD so what leaves here is always UTF-8.
std::string wellFormed(std::string_view text) {
  if (foundation::text::isValidUtf8(text)) return std::string(text);
  return foundation::text::fromUtf16(foundation::text::toUtf16(text));
}

std::string attribute(xmlNode* node, const char* name) {
  xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
  if (!value) return {};
  std::string text = wellFormed(reinterpret_cast<const char*>(value));
  xmlFree(value);
  return text;
}

bool isElement(xmlNode* node, const char* name) {
  return node->type == XML_ELEMENT_NODE && node->name &&
         xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

// The anchor's text without that of links nested in it: the parser nests an unclosed anchor in the
// one before, and taking every nested text again for each of them made a page of many unclosed
// anchors cost time and memory by the square of its length. Iterative: hostile pages nest deeply.
std::string collapsedText(xmlNode* anchor) {
  std::string raw;
  xmlNode* node = anchor->children;
  while (node) {
    if ((node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) && node->content)
      raw += reinterpret_cast<const char*>(node->content);
    if (node->type == XML_ELEMENT_NODE && node->children && !isElement(node, "a")) {
      node = node->children;
      continue;
    }
    while (node != anchor && !node->next) node = node->parent;
    node = node == anchor ? nullptr : node->next;
  }
  raw = wellFormed(raw);
  std::string text;
  bool space = false;
  for (char c : raw) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
      space = !text.empty();
    } else {
      if (space) text += ' ';
      space = false;
      text += c;
    }
  }
  return text;
}

// Iterative walk: hostile pages may nest very deeply.
void walk(xmlNode* root, HTMLLinkScanner::Result& result) {
  // Depth first, in document order.
  std::vector<xmlNode*> pending;
  for (xmlNode* n = root; n; n = n->next) pending.push_back(n);
  std::reverse(pending.begin(), pending.end());
  while (!pending.empty()) {
    xmlNode* node = pending.back();
    pending.pop_back();
    if (isElement(node, "a")) {
      if (xmlHasProp(node, reinterpret_cast<const xmlChar*>("href")))
        result.links.push_back({attribute(node, "href"), collapsedText(node)});
    } else if (isElement(node, "base") && result.baseHref.empty()) {
      result.baseHref = attribute(node, "href");
    }
    std::vector<xmlNode*> children;
    for (xmlNode* child = node->children; child; child = child->next) children.push_back(child);
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
}

}  // namespace

HTMLLinkScanner::Result HTMLLinkScanner::scan(std::string_view html) {
  static std::once_flag init;
  std::call_once(init, [] { xmlInitParser(); });
  Result result;
  if (html.empty() || html.size() > std::size_t(INT_MAX)) return result;
  // Without XML_PARSE_HUGE the parser gives up at 256 levels of nesting and drops every later link
  // (unclosed <font> or <div> tags get there); the walks here do not recurse, so depth costs nothing.
  const int options =
      HTML_PARSE_NONET | HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | XML_PARSE_HUGE;
  std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> doc(
      htmlReadMemory(html.data(), int(html.size()), nullptr, "UTF-8", options),
      xmlFreeDoc);
  if (!doc) return result;
  walk(xmlDocGetRootElement(doc.get()), result);
  return result;
}

}  // namespace platform::ui
