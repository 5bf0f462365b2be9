#pragma once
// The mailto: address (RFC 6068) that hands a composed mail to the desktop's mail program: recipients in
// the path and in cc/bcc fields, subject and body (plain text) as fields, every part percent-encoded. A recipient that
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
  // The longest address handed over. The desktop starts the mail program with the address as one argument
  // (xdg-open, a handler's "%u"), and Linux refuses to start a program with an argument over 128 KiB, its
  // closing zero byte included (MAX_ARG_STRLEN): a longer address reaches no mail program at all.
  static constexpr std::size_t kMaxLength = 128 * 1024 - 1;
  // The address, or nothing when a recipient is refused. A body that would make it longer than
  // `maxLength` keeps its whole lines that fit and ends with a line "…".
  static std::optional<std::string> build(const Mail& mail, std::size_t maxLength = kMaxLength);
  // Percent-encodes all but the unreserved characters (and "@" in addresses, as RFC 6068 allows).
  static std::string encode(const std::string& text, bool address);
  static bool acceptableRecipient(const std::string& recipient);
};

}  // namespace platform::display
