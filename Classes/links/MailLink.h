#pragma once
// What of a status's mail link the desktop's mail program is handed: the address and the fields a mail
// program shows the person before sending (to, cc, bcc, subject, body). Any other field (attach, a header
// such as from or in-reply-to) is dropped, however its name is spelt (letter case, percent escapes): some
// mail programs act on such fields without showing them.
#include <string>
#include <string_view>

namespace veltrin {

class MailLink {
 public:
  // `link` is a mailto: address; its fragment goes too, which a mail link has no use for.
  static std::string shownFieldsOnly(std::string_view link);
};

}  // namespace veltrin
