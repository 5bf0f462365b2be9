#pragma once
// Reads a produced page with libxml2's HTML parser and checks every link and image address.
#include <libxml/HTMLparser.h>

#include <string>
#include <vector>

namespace veltrin::testing {

struct PageAddresses {
  bool parsed = false;
  std::vector<std::string> hrefs;
  std::vector<std::string> sources;
  std::vector<std::string> scripts;  // names of script elements and on* attributes
};

inline void collectAddresses(xmlNodePtr node, PageAddresses& out) {
  for (; node; node = node->next) {
    if (node->type == XML_ELEMENT_NODE) {
      const std::string name = reinterpret_cast<const char*>(node->name);
      if (name == "script") out.scripts.push_back(name);
      for (xmlAttrPtr attribute = node->properties; attribute; attribute = attribute->next) {
        const std::string key = reinterpret_cast<const char*>(attribute->name);
        xmlChar* value = xmlNodeListGetString(node->doc, attribute->children, 1);
        const std::string text = value ? reinterpret_cast<const char*>(value) : "";
        xmlFree(value);
        if (key == "href") out.hrefs.push_back(text);
        if (key == "src") out.sources.push_back(text);
        if (key.rfind("on", 0) == 0) out.scripts.push_back(key);
      }
    }
    collectAddresses(node->children, out);
  }
}

inline PageAddresses addressesOf(const std::string& html) {
  PageAddresses out;
  htmlDocPtr doc = htmlReadMemory(html.data(), static_cast<int>(html.size()), "file:///bundle/", "UTF-8",
                                  HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
  if (!doc) return out;
  out.parsed = true;
  collectAddresses(xmlDocGetRootElement(doc), out);
  xmlFreeDoc(doc);
  return out;
}

// The pages link only the web, the panes' own schemes, and relative bundle files.
inline bool allowedAddress(const std::string& address) {
  for (const char* scheme : {"http://", "https://", "ftp://", "profile://", "hash://", "mapimage://"})
    if (address.rfind(scheme, 0) == 0) return true;
  return address.find(':') == std::string::npos;
}

}  // namespace veltrin::testing
