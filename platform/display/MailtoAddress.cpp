#include "platform/display/MailtoAddress.h"

#include <cctype>

namespace platform::display {

std::string MailtoAddress::encode(const std::string& text, bool address) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    bool keep = std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || (address && c == '@');
    if (keep) {
      out += char(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

bool MailtoAddress::acceptableRecipient(const std::string& recipient) {
  if (recipient.empty()) return false;
  for (char c : recipient)
    if (c == '\r' || c == '\n' || c == '?' || c == '\0') return false;
  return true;
}

std::optional<std::string> MailtoAddress::build(const Mail& mail) {
  auto join = [](const std::vector<std::string>& recipients, std::string& out) {
    for (std::size_t i = 0; i < recipients.size(); ++i) {
      if (!acceptableRecipient(recipients[i])) return false;
      if (i > 0) out += ',';
      out += encode(recipients[i], true);
    }
    return true;
  };
  std::string address = "mailto:";
  if (!join(mail.to, address)) return std::nullopt;
  std::vector<std::pair<std::string, std::string>> fields;
  for (auto [name, list] : {std::pair{"cc", &mail.cc}, std::pair{"bcc", &mail.bcc}}) {
    if (list->empty()) continue;
    std::string value;
    if (!join(*list, value)) return std::nullopt;
    fields.emplace_back(name, value);
  }
  if (!mail.subject.empty()) fields.emplace_back("subject", encode(mail.subject, false));
  if (!mail.body.empty()) {
    // Line breaks travel as CRLF, as the RFC asks of bodies.
    std::string body;
    for (std::size_t i = 0; i < mail.body.size(); ++i) {
      if (mail.body[i] == '\n' && (i == 0 || mail.body[i - 1] != '\r')) body += '\r';
      body += mail.body[i];
    }
    fields.emplace_back("body", encode(body, false));
  }
  for (std::size_t i = 0; i < fields.size(); ++i) address += (i == 0 ? "?" : "&") + fields[i].first + "=" + fields[i].second;
  return address;
}

}  // namespace platform::display
