/*
 * Acts on the kind LinkAddress gives a link. Browser links go to the caller's callback; the rest
 * pass through handOver, which tries the desktop or shows a notice. open is for links a person
 * chose, while openOutside first filters what a page asks for.
 */
#include "Classes/links/LinkOpener.h"

#include <memory>
#include <vector>

#include "Classes/links/MailLink.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/WebView.h"

namespace veltrin {

std::string LinkOpener::notOpenedMessage(std::string_view scheme) {
  return "Veltrin does not open \xE2\x80\x9C" + std::string(scheme) + ":\xE2\x80\x9D links.";
}

void LinkOpener::open(std::string_view text, const std::function<void(const std::string& address)>& showBrowser) {
  const LinkAddress link(text);
  if (link.opens() == LinkAddress::Opens::Browser) {
    // With no callback given, a browser link is dropped without a notice.
    if (showBrowser) showBrowser(link.address());
    return;
  }
  handOver(link);
}

void LinkOpener::openOutside(const LinkAddress& link, int navigationType, bool byPerson) {
  // All three conditions must hold before anything leaves the program; otherwise the request ends
  // here in silence.
  if (link.opens() == LinkAddress::Opens::Browser || navigationType != platform::ui::WebView::LinkClicked || !byPerson)
    return;
  handOver(link);
}

void LinkOpener::handOver(const LinkAddress& link) {
  switch (link.opens()) {
    // Browser links are the caller's to show, so one that gets here is left alone.
    case LinkAddress::Opens::Browser:
      return;
    case LinkAddress::Opens::Mail:
      // The desktop's opener takes it as it takes the program's own mail.
      handToDesktop(MailLink::shownFieldsOnly(link.address()), kNoMailProgramMessage);
      return;
    case LinkAddress::Opens::Ftp:
      handToDesktop(link.address(), kNoFtpProgramMessage);
      return;
    case LinkAddress::Opens::Nothing:
      tell(notOpenedMessage(link.scheme()));
      return;
  }
}

void LinkOpener::handToDesktop(const std::string& address, const char* noProgramMessage) {
  auto url = platform::foundation::URL::parse(address);
  // An address that does not parse as a URL gets the same notice as one no program took.
  if (!url || !platform::ui::Application::shared().openURL(*url)) tell(noProgramMessage);
}

void LinkOpener::tell(const std::string& message) {
  // The message is captured by copy because the posted block runs after this call, and the
  // caller's string, have gone.
  platform::foundation::RunLoop::main().post([message] {
    std::make_shared<platform::ui::AlertView>(kNoticeTitle, message, std::weak_ptr<platform::ui::AlertViewDelegate>(),
                                              "OK", std::vector<std::string>{})
        ->show();
  });
}

}  // namespace veltrin
