/*
 * Assembles a page in one pass: the text is turned into markup first, then head, paragraph, footer
 * and thumbnails are joined around it. While the text is scanned, a callback writes the anchor for
 * each span and gathers contacts and thumbnails on the side, which is why the body is built before
 * anything that depends on them. The style decides the head, the thumbnail block and whether the
 * page is closed. Input only holds views, but the finished page owns its texts, so the input need
 * not outlive the call.
 */
#include "Classes/store/StatusPageBuilder.h"

#include "Classes/api/StringUtils.h"
#include "Classes/links/LinkAddress.h"
#include "Classes/store/PageEscaping.h"
#include "Classes/store/PageFonts.h"
#include "Classes/store/PhotoHosts.h"
#include "Classes/store/TweetTextScanner.h"

namespace veltrin {
namespace {

using Style = StatusPageBuilder::Style;

// Kept as text because it is pasted into the style rule, where bodyRule adds the "pt".
constexpr std::string_view kFontSize = "17";
constexpr std::string_view kLinkColour = "rgb(111, 128, 168)";

// The views point at string literals, so a Colours value can be returned and copied freely.
struct Colours {
  std::string_view text;
  std::string_view background;
};

// Theme 0 gives light grey text (200) on near black (26), theme 1 black text on near white (245).
// The two background spellings differ only in their spaces.
Colours coloursFor(Style style, int theme) {
  const std::string_view text = theme == 1 ? "rgb(0, 0, 0)" : "rgb(200, 200, 200)";
  if (style == Style::Compact) return {text, theme == 0 ? "rgb(26, 26, 26)" : "rgb(245, 245, 245)"};
  return {text, theme == 0 ? "rgb(26,26,26)" : "rgb(245,245,245)"};
}

// The head of each template up to and including the "<body>"; the footer paragraph follows the text.
std::string head(Style style, bool retweet, const Colours& colours) {
  std::string h;
  h.reserve(600);
  // Writes the body rule up to the text colour and leaves the rest to `afterColour`. Compact,
  // timeline and search pages end that with an open "background-color:" and must append the
  // colour, the padding and the closing brace themselves; the nearby page passes all of it at
  // once, its background being fixed.
  auto bodyRule = [&](std::string_view afterFamily, std::string_view afterColour) {
    h.append(page_fonts::kAddedMarksRule).append("body {font-family: ").append(page_fonts::kFamilies);
    h.append(afterFamily).append(kFontSize);
    h.append("pt; ").append(page_fonts::kWrapLongWords).append("color: ").append(colours.text).append(afterColour);
  };
  if (style == Style::Compact) {
    h.append(retweet ? "<html><meta name='viewport' content='width=device-width;initial-scale=1.0;'><head>\n"
                     : "<html><meta name='viewport' content='width=device-width; initial-scale=1.0; "
                       "maximum-scale=1.0;'><head>\n");
    h.append("<style type=\"text/css\"> \n");
    bodyRule(retweet ? ";font-size: " : "; font-size: ", "; background-color:");
    h.append(colours.background).append("; padding: 6px;}\n");
    h.append(" a:link {color: ").append(kLinkColour).append("; text-decoration: none;}\n");
    h.append(retweet ? "img.special {border: 1px gray solid;}\n"
                       " .divOuter{display:inline;text-align:center;}\n"
                       " .box { display:inline; position:absolute; width:96px;height:96px;}</style> \n"
                     : " img.special {border: 1px gray solid;}\n"
                       " .divOuter{display:inline; text-align:center;}\n"
                       " .box { display:inline; position:absolute; width:96px; height:96px;}</style> \n");
    h.append("</head> \n<body>");
    return h;
  }
  if (style == Style::Nearby) {
    h.append("<html><meta name='viewport' content='width=device-width;initial-scale=1.0;'><head>\n");
    h.append("<style type=\"text/css\"> \n");
    bodyRule(";font-size: ", "; background-color: transparent; padding: 6px;}\n");
  } else {
    h.append("<html><head><meta name=\"viewport\" content=\"width=512; initial-scale=1.0;\"/>\n");
    h.append("<style type=\"text/css\"> \n");
    bodyRule(";font-size: ", "; background-color: ");
    h.append(colours.background).append("; padding: 6px;}\n");
  }
  h.append(" a:link {color: ").append(kLinkColour).append("; text-decoration: none;}\n");
  // Thumbnail boxes are 72px here against 96px on compact pages. Only a timeline page can take the
  // retweet variant, since build clears the flag for search and nearby pages.
  h.append(retweet ? "img.special {border: 1px gray solid;}\n"
                     " .divOuter{display:inline;text-align:center;}\n"
                     " .box { display:inline; position:absolute; width:72px;height:72px;}</style> \n"
                     "</head> \n"
                   : " img.special {border: 1px gray solid;}\n"
                     " .divOuter{display:inline; text-align:center;}\n"
                     " .box { display:inline; position:absolute; width:72px; height:72px;}</style>\n"
                     "</head>\n");
  h.append("<body>");
  return h;
}

// The target sits inside a single-quoted attribute and the shown text between tags, so each needs
// its own escaping. The prefix is written as it stands and must be a constant, not service text.
void appendAnchor(std::string& out, std::string_view hrefPrefix, std::string_view target, std::string_view shown) {
  out.append("<a href = '").append(hrefPrefix).append(PageEscaping::attribute(target)).append("'>");
  out.append(PageEscaping::content(shown)).append("</a>");
}

}  // namespace

StatusPageBuilder::Page StatusPageBuilder::build(Style style, const Input& input) {
  Page page;
  const bool withThumbnails = style == Style::Timeline || style == Style::Compact;
  // A retweet mark on a search or nearby input is ignored, so neither the head nor the footer
  // changes for it.
  const bool retweet = input.isRT && (style == Style::Timeline || style == Style::Compact);

  std::vector<std::string> thumbnails;
  const std::string body = PageEscaping::statusText(input.text, [&](std::string& out, const TweetSpan& span) {
    switch (span.kind) {
      case TweetSpan::Kind::Link: {
        // Written whole: a link without a scheme would otherwise resolve against the page's own folder.
        PageEscaping::appendEntityAnchor(out, PageEscaping::attribute(LinkAddress(span.text).address()), span);
        if (!withThumbnails) break;
        // The size is read before the element is added, so the thumbnails are numbered 0, 1, 2 in
        // text order. Links to other hosts take no number and remain plain anchors.
        if (auto host = PhotoHosts::thumbnailHost(span.text)) {
          thumbnails.push_back(
              PhotoHosts::thumbnailElement(*host, span.text, static_cast<int>(thumbnails.size()), input.theTheme));
        }
        break;
      }
      case TweetSpan::Kind::Name:
        PageEscaping::appendEntityAnchor(out, "profile://" + PageEscaping::attribute(std::string_view(span.text).substr(1)),
                                         span);
        page.contactsInTweet.push_back(span.text);
        break;
      case TweetSpan::Kind::Tag:
        PageEscaping::appendEntityAnchor(out, "hash://" + PageEscaping::attribute(span.text), span);
        break;
    }
  });

  // Search and nearby results have their source decoded first, so that "&lt;a" reaches
  // sourceMarkup as "<a"; the other styles hand it over unchanged.
  const std::string source =
      PageEscaping::sourceMarkup(style == Style::Search || style == Style::Nearby ? unescapeHTML(input.source)
                                                                                  : std::string(input.source));
  std::string& html = page.html;
  html = head(style, retweet, coloursFor(style, input.theTheme));
  html.append(page_fonts::kParagraphOpen).append(body).append(page_fonts::kParagraphClose);
  if (style == Style::Compact && !retweet) html.append("\n\n");
  html.append("<p style=\"font-size:15px; color:#777777;\">");
  // With retweeter "ab", age "5m" and source "web" the footer reads "Retweeted by  @ab, 5m . web";
  // without a retweet it starts at the age.
  if (retweet) {
    html.append("Retweeted by  ");
    appendAnchor(html, "profile://", input.retweetedBy, "@" + std::string(input.retweetedBy));
    html.append(", ");
  }
  html.append(PageEscaping::content(input.age)).append(" . ").append(source).append("</p>");

  // The list can only be filled for timeline and compact pages, so the else branch below means
  // compact. The timeline bar is fixed to the window, 89px from the top in orientation 0 and 265px
  // otherwise, whereas the compact block flows after the footer.
  if (!thumbnails.empty()) {
    if (style == Style::Timeline) {
      html.append(input.orientation == 0 ? "<div style=\" position: fixed; top: 89px; left: 0;right: 0; border: "
                                           "none; z-index: 50;\"><div style=\"width: 250px;float: right; margin: "
                                           "auto;\">"
                                         : "<div style=\" position: fixed; top: 265px; left: 0;right: 0; border: "
                                           "none; z-index: 50;\"><div style=\"width: 250px;float: right; margin: "
                                           "auto;\">");
      for (const std::string& element : thumbnails) html.append(element);
      html.append("</div></div>");
    } else {
      html.append("<div class='divOuter'>");
      for (const std::string& element : thumbnails) html.append(element);
      html.append("</div>");
    }
  }
  // The flag also marks the pages that are complete. A style added to it gets closed here, and
  // whatever a screen appended later would land behind the closing tags.
  if (withThumbnails) html.append("</body></html>");
  return page;
}

}  // namespace veltrin
