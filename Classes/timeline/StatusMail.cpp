/*
 * Builds mails in two stages: strings first, then a composer filled with them. For a status, the
 * box goes into the body, which adds the footer, and the subject and body go into the status
 * composer. The photo composer reuses that composer with its own fixed subject and body, then adds
 * the picture. The composers are returned without a delegate or being presented, which is left to
 * the caller.
 */
#include "Classes/timeline/StatusMail.h"

#include "Classes/api/ServiceHosts.h"
#include "Classes/store/PageEscaping.h"
#include "platform/ui/NavigationBar.h"

namespace veltrin {

std::string StatusMail::subject(const std::optional<std::string>& name, std::string_view screenName) {
  using platform::ui::MailComposeViewController;
  const std::string shownName = PageEscaping::isolatedPlainName(screenName);
  if (!name) return MailComposeViewController::subjectLine("Tweet via " + shownName);
  return MailComposeViewController::subjectLine("Tweet via " + PageEscaping::isolatedPlainName(*name) + " (@" + shownName + ")");
}

// The avatar and page addresses and the names are escaped here, but `textHTML` goes in as it
// stands, so the caller must pass finished HTML and not plain text. Name Ann with screen name ann
// reads "Ann (@ann)"; with no name only "(@ann)" remains.
std::string StatusMail::box(std::string_view avatarURL, const std::optional<std::string>& name,
                            std::string_view screenName, std::string_view textHTML, std::string_view authorPage) {
  std::string out =
      "<div><div style= \"margin:5px;padding:5px;border:1px solid #caf2fd;background:#e6f8fd;-webkit-border-radius:"
      "5px;\"><table border= \"0\"><tbody><tr><td valign= \"top\"><img src= \"";
  out.append(PageEscaping::attributeURL(avatarURL));
  out.append("\" style=\"float:left;width:48px;height:48px;margin:8px;margin-bottom:3px;\"></td><td><b>");
  if (name) out.append(PageEscaping::isolatedName(*name)).append(" ");
  out.append("(<a href= \"");
  out.append(PageEscaping::attributeURL(authorPage));
  out.append("\">@").append(PageEscaping::content(screenName)).append("</a>)</b><br>");
  out.append(textHTML).append("</td></tr></tbody></table></div>");
  return out;
}

// Takes the box as finished HTML and escapes only the footer's address; escaping the box again
// would show its tags as text.
std::string StatusMail::body(std::string_view box, std::string_view productAddress) {
  std::string out = "<html><body bgcolor=\"#FFFFFF\">";
  out.append(box).append("<br />Sent via <a href=\"").append(PageEscaping::attributeURL(productAddress));
  out.append("\">Veltrin</a></body></html>");
  return out;
}

std::string StatusMail::photoBody(std::string_view productAddress) {
  return "<html><body><br/><p>Sent via <a href=\"" + PageEscaping::attributeURL(productAddress) +
         "\">Veltrin</a></p></body></html>";
}

std::shared_ptr<platform::ui::MailComposeViewController> StatusMail::statusComposer(
    const std::string& subjectText, const std::string& bodyText, const platform::graphics::Color& tint) {
  auto composer = std::make_shared<platform::ui::MailComposeViewController>();
  composer->navigationBar()->setTintColor(tint);
  composer->setSubject(subjectText);
  composer->setMessageBody(bodyText, true);
  return composer;
}

std::shared_ptr<platform::ui::MailComposeViewController> StatusMail::photoComposer(
    const platform::graphics::Image* image, std::string_view productAddress, const platform::graphics::Color& tint) {
  auto composer = statusComposer("Photo via Veltrin", photoBody(productAddress), tint);
  // A missing or null image, or one whose JPEG encoding comes back empty, still gives a usable
  // mail, just without an attachment.
  if (image && !image->isNull()) {
    platform::foundation::Data jpeg = image->encodeJPEG(0.9);
    if (!jpeg.empty()) composer->addAttachmentData(std::move(jpeg), "image/jpeg", "TwitterPhoto.jpeg");
  }
  return composer;
}

std::string StatusMail::webHost() { return ServiceHosts::current().web; }

std::string StatusMail::authorPage(std::string_view screenName) { return ServiceHosts::current().userPage(screenName); }

}  // namespace veltrin
