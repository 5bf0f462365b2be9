#pragma once
// A page as a browser would read it (libxml2's HTML parser), with XPath look-ups.
#include <libxml/HTMLparser.h>
#include <libxml/xpath.h>

#include <string>
#include <vector>

namespace veltrin::testing {

struct ParsedPage {
  explicit ParsedPage(const std::string& html)
      : doc(htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, "UTF-8",
                           HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING)) {}
  ~ParsedPage() { xmlFreeDoc(doc); }
  ParsedPage(const ParsedPage&) = delete;
  ParsedPage& operator=(const ParsedPage&) = delete;
  // The text of every node the path selects, in document order.
  std::vector<std::string> all(const char* path) const {
    std::vector<std::string> out;
    xmlXPathContextPtr context = xmlXPathNewContext(doc);
    xmlXPathObjectPtr result = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(path), context);
    if (result && result->nodesetval)
      for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
        xmlChar* text = xmlNodeGetContent(result->nodesetval->nodeTab[i]);
        out.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
        xmlFree(text);
      }
    xmlXPathFreeObject(result);
    xmlXPathFreeContext(context);
    return out;
  }
  xmlDocPtr doc;
};

}  // namespace veltrin::testing
