#pragma once
// Opens a link where its address says (LinkAddress): a browser link in the browser the caller shows, a mail
// link on the desktop's mail program (as the program's own mail is) with only the fields it shows
// (MailLink), an ftp link on the desktop's program for ftp, and a link of any other scheme nowhere, the
// person told so in an alert (on the run loop's next turn, once the tap that asked has been handled), as
// when no program on the desktop takes a mail or ftp link.
#include <functional>
#include <string>
#include <string_view>

#include "Classes/links/LinkAddress.h"

namespace veltrin {

class LinkOpener {
 public:
  static constexpr const char* kNoticeTitle = "Notice";
  static constexpr const char* kNoMailProgramMessage = "No mail program took the link.";
  static constexpr const char* kNoFtpProgramMessage = "No ftp program took the link.";
  // The alert's words for a link of a scheme that opens nothing.
  static std::string notOpenedMessage(std::string_view scheme);

  // A person opens `link` (a row's, a profile's web address, a URL handed to the program): a browser link
  // goes to `showBrowser` with the address the browser is given; any other is handed over or told.
  static void open(std::string_view link, const std::function<void(const std::string& address)>& showBrowser);

  // A page asks to leave for `link`, one that does not open in the browser, `navigationType` (a WebView
  // navigation type) saying how and `byPerson` whether a person's gesture started it (as the web view's
  // delegate is asked). Only a person's own click on a link is answered: mail or ftp handed over, any other
  // told. A page's own request (a script, even one that clicks a link, a form, a redirect) opens nothing and
  // is refused without a word.
  static void openOutside(const LinkAddress& link, int navigationType, bool byPerson);

  // Hands a link that does not open in the browser to the desktop (mail and ftp), telling the person when no
  // program there takes it, or tells why it opens nowhere; one a person has already agreed to leave for.
  static void handOver(const LinkAddress& link);

 private:
  static void handToDesktop(const std::string& address, const char* noProgramMessage);
  static void tell(const std::string& message);
};

}  // namespace veltrin
