/*
 * Builds the HTML for direct messages by joining strings: a full page for one message, a framed
 * block that wraps such a page with the sender's picture and name, and the mail bodies that carry
 * the blocks. Service text goes through PageEscaping on its way in, with the call chosen by where
 * it lands: address, name, plain content or linked status text.
 */
#include "Classes/detail/MessagePage.h"

#include "Classes/api/ProductWebAddress.h"
#include "Classes/api/ServiceHosts.h"
#include "Classes/api/StringUtils.h"
#include "Classes/store/PageEscaping.h"
#include "Classes/store/PageFonts.h"

namespace veltrin {

namespace {

std::string webHost() { return ServiceHosts::current().web; }

// The search resumes after the inserted text, so a replacement that contains `what` cannot loop;
// `what` must not be empty.
std::string replaceAll(std::string text, const std::string& what, const std::string& with) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

}  // namespace

std::string MessagePage::userPage(const std::string& screenName) { return ServiceHosts::current().userPage(screenName); }

std::string MessagePage::page(const std::string& text, const std::string& createdAt, bool lightTheme) {
  std::string linkColour = lightTheme ? "rgb(0, 134, 227)" : "rgb(57, 153, 189)";
  // Drops the zero offset: "10:15:00 +0000 2011" becomes "10:15:00  2011", and HTML shows the two
  // spaces left as one.
  std::string time = replaceAll(createdAt, "+0000", "");
  std::string html = "<html><head><meta name = \"viewport\" content = \"width=device-width; initial-scale=1.0; "
                     "maximum-scale=1.0;\"/><style type=\"text/css\">";
  html.append(page_fonts::kAddedMarksRule).append("body {font-family: ").append(page_fonts::kFamilies);
  html.append("; font-size: 17; ").append(page_fonts::kWrapLongWordsInBoxes).append("color: #000000;} a:link {color: ");
  html.append(linkColour).append("; text-decoration: none; font-weight: bold;}</style></head><body>");
  html.append(page_fonts::kParagraphOpen).append(PageEscaping::mailStatusText(text, webHost())).append(page_fonts::kParagraphClose);
  html.append("\n\n<p style=\"color:#777777;\">").append(PageEscaping::content(time)).append("</p></body></html>");
  return html;
}

std::string MessagePage::mailBlock(const platform::foundation::Value& message, bool lightTheme) {
  const auto& sender = message["sender"];
  std::string screenName = sender["screen_name"].stringValue();
  if (screenName.empty()) screenName = message["sender_screen_name"].stringValue();
  // page() wants decoded text and escapes it again; left encoded, "&amp;" would be escaped twice
  // and show as "&amp;" instead of "&".
  std::string text = unescapeHTML(message["text"].stringValue());
  return "<div><div style=\"margin:5px;padding:5px;border:1px solid #caf2fd;background:#e6f8fd;"
         "-webkit-border-radius:5px;\"><table border=\"0\"><tr><td valign=\"top\"><img src=\"" +
         PageEscaping::attributeURL(sender["profile_image_url"].stringValue()) +
         "\" style=\"float:left;width:48px;height:48px;margin:8px;margin-bottom:3px;\"/></td><td><b>" +
         PageEscaping::isolatedName(sender["name"].stringValue()) + "</b> (<a href=\"" +
         PageEscaping::attributeURL(userPage(screenName)) + "\">@" + PageEscaping::content(screenName) +
         "</a>)<br/>" + page(text, message["created_at"].stringValue(), lightTheme) + "</td></tr></table></div></div>";
}

// The blocks go in as they are, so they must already be finished markup such as mailBlock returns.
std::string MessagePage::mailDocument(const std::string& blocks) {
  return "<html><body bgcolor=\"#FFFFFF\">" + blocks + "<br/>Sent via " + productLink() + "</body></html>";
}

std::string MessagePage::photoMailDocument() {
  return "<html><body><br/><p>Sent via " + productLink() + "</p></body></html>";
}

std::string MessagePage::productLink() {
  return "<a href=\"" + PageEscaping::attributeURL(ProductWebAddress::current()) + "\">Veltrin</a>";
}

}  // namespace veltrin
