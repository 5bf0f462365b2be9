#pragma once
// Escaping of service texts for the place they land in a status page.
#include <functional>
#include <string>
#include <string_view>

namespace veltrin {

struct TweetSpan;

class PageEscaping {
 public:
  // Element content: < > & " become entities.
  static std::string content(std::string_view text);
  // A status's text as element content: its links, @names and #tags found in one pass as the rows find them
  // (TweetTextScanner::statusSpans), each written once by `anchorOf`, the rest escaped; a link that may not
  // become an anchor (isLinkable) stays text, and so does what lies inside it. An embedding or override the text leaves
  // open is closed (PDF) before each of them, so it runs neither into one nor past it, and whatever the text
  // leaves open, isolates too, is closed (PDF, PDI) at the end of its line, as the rows end it with their
  // paragraph. The closing marks stand in elements of page_fonts::kAddedMarksClass, out of the page's text,
  // so a copy of the page gives the status's own letters. Each line break (LF, CR LF, CR, PS) is a <br>,
  // so every one starts a new line.
  using AnchorWriter = std::function<void(std::string& out, const TweetSpan& span)>;
  static std::string statusText(std::string_view text, const AnchorWriter& anchorOf);
  // A status's text in a mail's page (statusText): a link to its address as the browser is given it, an @name to its page and a #tag to its search, both on the service's web site
  // at `webHost`.
  static std::string mailStatusText(std::string_view text, std::string_view webHost);
  // The anchor of a status's link, @name or #tag to `href` (escaped for a quoted attribute already). Its
  // shown text, but for a tag's sign, is isolated: whole, in its own direction, and passed over when the
  // paragraph finds its own, as the rows set it.
  static void appendEntityAnchor(std::string& out, std::string_view href, const TweetSpan& span);
  // A name set in a page's running text (a mail's sender), isolated so that a direction it leaves open ends
  // with it.
  static std::string isolatedName(std::string_view name);
  // A name set in plain text (a mail's subject), between FSI and PDI so that neither its direction nor an
  // embedding, override or isolate it leaves open reaches the text after it: isolates it opens are closed
  // before the PDI, and a PDI of its own that closes nothing of it is dropped.
  static std::string isolatedPlainName(std::string_view name);
  // The search query of a tag as it stands in a link's query: the tag from its number sign, every
  // character but the unreserved ones percent-encoded (the sign too, which would end the query).
  static std::string tagQuery(std::string_view tag);
  // A quoted attribute value (single or double quotes): also the apostrophe becomes &#39;.
  static std::string attribute(std::string_view text);
  // A link inside a quoted attribute or a quoted CSS url(): quotes, backslashes, angle brackets, blanks
  // and control characters are percent-escaped (the address stays the same), then & becomes &amp;.
  static std::string attributeURL(std::string_view link);
  // Whether a link found in free text may become an anchor: one that opens in the browser or the mail
  // program (LinkAddress). A page never carries a link of a scheme that opens nothing (a script link
  // would run in the page itself): such a link stays text there.
  static bool isLinkable(std::string_view link);
  // The posting client as the service names it: a plain name, or one anchor around the name. The anchor
  // is rebuilt from its address (when linkable) and its rel value, each escaped; anything else is text.
  static std::string sourceMarkup(std::string_view source);
};

}  // namespace veltrin
