/*
 * Sorts a link into one for the browser, one for the desktop's mail program or one that is not
 * opened, and acts on that choice. The constructor reads the scheme with schemeOf() and settles
 * address_ and opens_ once; handOver() and refused() only read them. A false answer from either
 * means that nothing was opened or shown, so the link is still the caller's to deal with.
 */
#include "Classes/store/LinkAddress.h"

#include <memory>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/net/AsciiText.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"

namespace veltrin {
namespace {

bool isAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// "host.name:8080", then the end or a path, query or fragment: a host with its port, not a scheme.
bool isHostAndPort(std::string_view beforeColon, std::string_view afterColon) {
  // The dot tells "example.com:80" from a scheme with digits after it, such as "tel:12345".
  if (beforeColon.find('.') == std::string_view::npos) return false;
  std::size_t digits = 0;
  while (digits < afterColon.size() && isAsciiDigit(afterColon[digits])) ++digits;
  // A port is at most 65535, so a longer run of digits is not taken for one.
  if (digits == 0 || digits > 5) return false;
  return digits == afterColon.size() || afterColon.find_first_of("/?#", digits) == digits;
}

// Told on the run loop's next turn, once the tap that asked for the link has been handled.
void showNotice(const std::string& message) {
  platform::foundation::RunLoop::main().post([message] {
    std::make_shared<platform::ui::AlertView>(LinkAddress::kNotOpenedTitle, message,
                                              std::weak_ptr<platform::ui::AlertViewDelegate>(), "OK",
                                              std::vector<std::string>{})
        ->show();
  });
}

}  // namespace

std::string LinkAddress::schemeOf(std::string_view link) {
  for (std::size_t i = 0; i < link.size(); ++i) {
    const char c = link[i];
    if (c == ':') {
      if (i == 0 || isHostAndPort(link.substr(0, i), link.substr(i + 1))) return {};
      return platform::net::ascii::lowercase(link.substr(0, i));
    }
    const bool schemeChar = isAsciiAlpha(c) || (i > 0 && (isAsciiDigit(c) || c == '+' || c == '-' || c == '.'));
    if (!schemeChar) return {};
  }
  return {};
}

LinkAddress::LinkAddress(std::string_view link) : address_(link), scheme_(schemeOf(link)) {
  if (scheme_.empty()) {
    if (!link.empty()) address_ = "http://" + address_;
  } else if (scheme_ == "mailto") {
    opens_ = Opens::Mail;
  } else if (scheme_ != "http" && scheme_ != "https" && scheme_ != "ftp") {
    opens_ = Opens::Nothing;
  }
}

std::string LinkAddress::notOpenedMessage(std::string_view scheme) {
  return "Veltrin does not open \xE2\x80\x9C" + std::string(scheme) + ":\xE2\x80\x9D links.";
}

bool LinkAddress::handOver() const {
  switch (opens_) {
    case Opens::Browser:
      return false;
    case Opens::Mail: {
      // The desktop's opener takes it as it takes the program's own mail.
      auto url = platform::foundation::URL::parse(address_);
      // The answer is true even when no program took the address: the notice has told the user,
      // and false would leave the link to the caller.
      if (!url || !platform::ui::Application::shared().openURL(*url)) showNotice(kNoMailProgramMessage);
      return true;
    }
    case Opens::Nothing:
      return refused();
  }
  return true;
}

bool LinkAddress::refused() const {
  if (opens_ != Opens::Nothing) return false;
  showNotice(notOpenedMessage(scheme_));
  return true;
}

}  // namespace veltrin
