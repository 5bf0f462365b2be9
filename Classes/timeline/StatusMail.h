#pragma once
// The mails of a status and of a photo: subject, the status box and the HTML bodies with the product's
// footer. Service texts are escaped for where they land.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/graphics/Image.h"
#include "platform/graphics/Color.h"
#include "platform/ui/MailComposeViewController.h"

namespace veltrin {

class StatusMail {
 public:
  // "Tweet via Name (@name)", or with no full name "Tweet via name"; each name isolated, the subject one line.
  static std::string subject(const std::optional<std::string>& name, std::string_view screenName);
  // The box of a status: avatar, name (none for the search pane's own mail), a link to the author's page
  // at `authorPage` and the text's mail HTML.
  static std::string box(std::string_view avatarURL, const std::optional<std::string>& name,
                         std::string_view screenName, std::string_view textHTML, std::string_view authorPage);
  static std::string body(std::string_view box, std::string_view productAddress);
  static std::string photoBody(std::string_view productAddress);
  // A composer tinted and filled with a status mail, or a photo mail (the image attached when given).
  static std::shared_ptr<platform::ui::MailComposeViewController> statusComposer(const std::string& subject,
                                                                                 const std::string& body,
                                                                                 const platform::graphics::Color& tint);
  static std::shared_ptr<platform::ui::MailComposeViewController> photoComposer(const platform::graphics::Image* image,
                                                                                std::string_view productAddress,
                                                                                const platform::graphics::Color& tint);
  // The service's web host: the setting, else the API host.
  static std::string webHost();
  // The author's page on the service's web site, over https.
  static std::string authorPage(std::string_view screenName);
};

}  // namespace veltrin
