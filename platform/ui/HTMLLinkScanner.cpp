#include "platform/ui/HTMLLinkScanner.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <mutex>

namespace platform::ui {

namespace {

std::string attribute(xmlNode* node, const char* name) {
  xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
  if (!value) return {};
  std::string text(reinterpret_cast<const char*>(value));
  xmlFree(value);
  return text;
}

std::string collapsedText(xmlNode* node) {
  xmlChar* content = xmlNodeGetContent(node);
  if (!content) return {};
  std::string raw(reinterpret_cast<const char*>(content));
  xmlFree(content);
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

bool isElement(xmlNode* node, const char* name) {
  return node->type == XML_ELEMENT_NODE && node->name &&
         xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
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
  std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> doc(
      htmlReadMemory(html.data(), int(html.size()), nullptr, "UTF-8",
                     HTML_PARSE_NONET | HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING),
      xmlFreeDoc);
  if (!doc) return result;
  walk(xmlDocGetRootElement(doc.get()), result);
  return result;
}

}  // namespace platform::ui
