#pragma once
// Finds the links of an HTML page (anchors with an href, in document order) with libxml2's HTML parser,
// forgiving of broken markup and never touching the network. A web view uses it so that a test or the
// display can follow a link by its address or its text.
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

struct HTMLLink {
  std::string href;  // as written in the page
  std::string text;  // the anchor's text, white space collapsed
};

class HTMLLinkScanner {
 public:
  struct Result {
    std::vector<HTMLLink> links;
    std::string baseHref;  // the page's <base href>, if any
  };
  // Empty for text the parser cannot make a document of.
  static Result scan(std::string_view html);
};

}  // namespace platform::ui
