#pragma once
// The mailto: address (RFC 6068) that hands a composed mail to the desktop's mail program: recipients in
// the path and in cc/bcc fields, subject and body as fields, every part percent-encoded. A recipient that
// holds a carriage return, a line feed or a "?" could smuggle header fields in, so it is refused.
#include <optional>
#include <string>
#include <vector>

namespace platform::display {

class MailtoAddress {
 public:
  struct Mail {
    std::vector<std::string> to, cc, bcc;
    std::string subject;
    std::string body;
  };
  // The address, or nothing when a recipient is refused.
  static std::optional<std::string> build(const Mail& mail);
  // Percent-encodes all but the unreserved characters (and "@" in addresses, as RFC 6068 allows).
  static std::string encode(const std::string& text, bool address);
  static bool acceptableRecipient(const std::string& recipient);
};

}  // namespace platform::display
