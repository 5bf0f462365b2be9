#include "Classes/timeline/StatusPageRenderer.h"

#include <vector>

#include "Classes/api/StringUtils.h"
#include "Classes/links/LinkAddress.h"
#include "Classes/store/PageEscaping.h"
#include "Classes/store/PageFonts.h"
#include "Classes/store/PhotoHosts.h"
#include "Classes/store/RelativeAge.h"
#include "Classes/store/TweetTextScanner.h"
#include "platform/foundation/Text.h"

namespace veltrin {
namespace {

namespace text = platform::foundation::text;
using Pane = StatusPageRenderer::Pane;

constexpr std::string_view kPageLinkColour = "rgb(111, 128, 168)";

// `href` is placed inside single quotes unescaped, so the caller must escape it first; the shown
// text is escaped here.
void appendAnchor(std::string& out, std::string_view href, std::string_view shown) {
  out.append("<a href = '").append(href).append("'>").append(PageEscaping::content(shown)).append("</a>");
}

// Opens the page up to and including the body tag; the caller must close body and html.
std::string head(Pane pane, bool rt, int theme) {
  const std::string_view textColour = theme == 1 ? "rgb(0, 0, 0)" : "rgb(200, 200, 200)";
  const std::string_view background = theme == 0 ? "rgb(26,26,26)" : "rgb(245,245,245)";
  std::string h;
  h.reserve(640);
  if (rt) {
    // Only a retweet page in the search pane with theme 1 gets the brighter link blue; the other
    // pages share kPageLinkColour. The search pane's retweet page also has a transparent body
    // without padding, so what lies behind the web view can show through.
    const std::string_view link = pane == Pane::Search && theme == 1 ? "rgb(0, 134, 227)" : kPageLinkColour;
    h.append("<html><meta name='viewport' content='width=device-width;initial-scale=1.0;'><head>\n");
    h.append("<style type=\"text/css\"> \n").append(page_fonts::kAddedMarksRule);
    h.append("body {font-family: ").append(page_fonts::kFamilies).append(";font-size: 17pt; ").append(page_fonts::kWrapLongWords).append("color: ");
    h.append(textColour);
    if (pane == Pane::Search)
      h.append("; background-color: transparent;}\n");
    else
      h.append("; background-color: ").append(background).append("; padding: 6px;}\n");
    h.append(" a:link {color: ").append(link).append("; text-decoration: none;}\n");
    h.append("img.special {border: 1px gray solid;}\n .divOuter{display:inline;text-align:center;}\n");
    h.append(" .box { display:inline; position:absolute; width:72px;height:72px;}</style> \n</head> \n<body>");
    return h;
  }
  // Without a retweet the panes differ only in the viewport: a fixed width of 512 for search, the
  // device's width for home.
  h.append(pane == Pane::Search
               ? "<html><head><meta name=\"viewport\" content=\"width=512; initial-scale=1.0;\"/>\n"
               : "<html><meta name='viewport' content='width=device-width;initial-scale=1.0;'><head>\n");
  h.append("<style type=\"text/css\"> \n").append(page_fonts::kAddedMarksRule);
  h.append("body {font-family: ").append(page_fonts::kFamilies).append(";font-size: 17pt; ").append(page_fonts::kWrapLongWords).append("color: ");
  h.append(textColour).append("; background-color: ").append(background).append("; padding: 6px;}\n");
  h.append(" a:link {color: ").append(kPageLinkColour).append("; text-decoration: none;}\n");
  h.append(" img.special {border: 1px gray solid;}\n .divOuter{display:inline; text-align:center;}\n");
  h.append(" .box { display:inline; position:absolute; width:72px; height:72px;}</style>\n</head>\n<body>");
  return h;
}

}  // namespace

std::string StatusPageRenderer::parseWebContent(Pane pane, std::string_view subject, std::string_view source,
                                                std::string_view time, bool rt, std::string_view rtBy,
                                                const Look& look) {
  // Filled by the callback while the text is walked, but written out only after the paragraphs, so
  // the elements have to be kept until then.
  std::vector<std::string> thumbnails;
  const std::string body =
      PageEscaping::statusText(subject, [&](std::string& out, const TweetSpan& span) {
        switch (span.kind) {
          case TweetSpan::Kind::Link:
            PageEscaping::appendEntityAnchor(out, PageEscaping::attributeURL(LinkAddress(span.text).address()), span);
            // The link stays in the text even when it also yields a thumbnail. The list's size
            // before the push serves as the element's index, so the first photo gets 0 and the
            // second 1; links to other hosts take no number.
            if (auto host = PhotoHosts::thumbnailHost(span.text))
              thumbnails.push_back(PhotoHosts::thumbnailElement(*host, span.text, static_cast<int>(thumbnails.size()),
                                                                look.theTheme));
            break;
          case TweetSpan::Kind::Name:
            PageEscaping::appendEntityAnchor(
                out, "profile://" + PageEscaping::attributeURL(std::string_view(span.text).substr(1)), span);
            break;
          case TweetSpan::Kind::Tag:
            PageEscaping::appendEntityAnchor(out, "hash://" + PageEscaping::attributeURL(span.text), span);
            break;
        }
      });

  // The search service sends the client's markup escaped once more.
  const std::string client =
      PageEscaping::sourceMarkup(pane == Pane::Search ? unescapeHTML(source) : std::string(source));
  std::string html = head(pane, rt, look.theTheme);
  html.append(page_fonts::kParagraphOpen).append(body).append(page_fonts::kParagraphClose).append("<p style=\"font-size:15px; color:#777777;\">");
  if (rt) {
    // `rtBy` comes without the "@", which is added for the shown text only and kept out of the
    // profile address.
    html.append("Retweeted by  ");
    appendAnchor(html, "profile://" + PageEscaping::attributeURL(rtBy), "@" + std::string(rtBy));
    html.append(", ");
  }
  html.append(PageEscaping::content(getPostedTime(pane, time))).append(" . ").append(client).append("</p>");
  if (!thumbnails.empty()) {
    // The bar is fixed to the window, not to the text. The search pane uses 89px in either
    // orientation; the home pane does so at orientation 0 and moves to 265px otherwise.
    const bool portraitBar = pane == Pane::Search || look.orientation == 0;
    html.append("<div style=\" position: fixed; top: ").append(portraitBar ? "89px" : "265px");
    html.append("; left: 0;right: 0; border: none; z-index: 50;\"><div style=\"width: 250px;float: right; "
                "margin: auto;\">");
    for (const std::string& element : thumbnails) html.append(element);
    html.append("</div></div>");
  }
  html.append("</body></html>");
  return html;
}

std::string StatusPageRenderer::parseWebContentEmail(Pane pane, std::string_view subject, std::string_view time,
                                                     int theTheme, std::string_view webHost) {
  const std::string body = PageEscaping::mailStatusText(subject, webHost);
  // The theme changes only the link colour in a mail; the text is black in both themes.
  const std::string_view link = theTheme == 1 ? "rgb(0, 134, 227)" : "rgb(57, 153, 189)";
  std::string html =
      "<html><meta name='viewport' content='width=device-width; initial-scale=1.0; maximum-scale=1.0;'><head>\n"
      "<style type=\"text/css\"> \n";
  html.append(page_fonts::kAddedMarksRule).append("body {font-family: ").append(page_fonts::kFamilies);
  html.append("; font-size: 19; ").append(page_fonts::kWrapLongWordsInBoxes).append("color: ");
  html.append(pane == Pane::Search ? "rgb(0, 0, 0)" : "#000000");
  html.append(";}\n a:link {color: ").append(link).append("; text-decoration: none; font-weight: bold;}</style> \n");
  html.append("</head> \n<body>").append(page_fonts::kParagraphOpen).append(body).append(page_fonts::kParagraphClose);
  html.append("\n\n<p style=\"color:#777777;\">");
  // A mail carries the creation time itself, less its "+0000", because a relative age would be
  // wrong by the time it is read.
  html.append(PageEscaping::content(text::replaceAll(time, "+0000", ""))).append("</p></body> \n</html>");
  return html;
}

std::string StatusPageRenderer::getPostedTime(Pane pane, std::string_view time) {
  if (pane == Pane::Home) return RelativeAge::wordsForCreatedAt(time);
  // Search times read the same with or without their "+0000".
  std::string plain = text::trimWhitespace(text::replaceAll(time, "+0000", ""));
  if (auto age = RelativeAge::ageOfSearchTime(plain)) return RelativeAge::words(*age);
  return RelativeAge::wordsForSearchTime(plain + " +0000");
}

}  // namespace veltrin
