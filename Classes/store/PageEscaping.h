#pragma once
// Escaping of service texts for the place they land in a status page.
#include <string>
#include <string_view>

namespace veltrin {

class PageEscaping {
 public:
  // Element content: < > & " become entities.
  static std::string content(std::string_view text);
  // Element content of a status's text outside its links, @names and #tags: an embedding or override it
  // leaves open is closed (PDF) at the next entity's edge and at the end of its line, as the rows close it,
  // so it runs neither into the entity nor past it.
  static std::string statusContent(std::string_view text);
  // A quoted attribute value (single or double quotes): also the apostrophe becomes &#39;.
  static std::string attribute(std::string_view text);
  // A link inside a quoted attribute or a quoted CSS url(): quotes, backslashes, angle brackets, blanks
  // and control characters are percent-escaped (the address stays the same), then & becomes &amp;.
  static std::string attributeURL(std::string_view link);
  // Whether a link found in free text may become an anchor: its scheme is http, https or ftp (any
  // letter case), or it has none and so resolves against the page's own address.
  static bool isLinkable(std::string_view link);
  // The posting client as the service names it: a plain name, or one anchor around the name. The anchor
  // is rebuilt from its address (when linkable) and its rel value, each escaped; anything else is text.
  static std::string sourceMarkup(std::string_view source);
};

}  // namespace veltrin
