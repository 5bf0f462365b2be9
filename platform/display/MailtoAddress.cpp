/*
 * Builds a mailto: address from a mail, percent-encoding each value so that only the separators
 * added here have a meaning in it. Recipients are checked before they are encoded, and one refused
 * recipient gives up the whole address. The body comes last because it alone is shortened to what
 * maxLength leaves; the other fields are written in full even if they exceed it.
 */
#include "platform/display/MailtoAddress.h"

#include <cctype>
#include <vector>

namespace platform::display {

// Works byte by byte, so a UTF-8 character becomes several triplets: "…" turns into %E2%80%A6. The
// bytes must be unsigned, as std::isalnum does not accept negative values and the shift has to
// give an index from 0 to 15.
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

namespace {

// The body's lines, encoded and joined with CR LF as the RFC asks of bodies, within `room`: the whole lines
// that fit and a line "…" when some do not; empty when not even that fits.
std::string fittedBody(const std::string& body, std::size_t room) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (true) {
    const std::size_t end = body.find('\n', from);
    std::string line = body.substr(from, end == std::string::npos ? std::string::npos : end - from);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(MailtoAddress::encode(line, false));
    if (end == std::string::npos) break;
    from = end + 1;
  }
  static const std::string kBreak = "%0D%0A";
  std::string whole;
  for (std::size_t i = 0; i < lines.size(); ++i) whole += (i == 0 ? "" : kBreak) + lines[i];
  if (whole.size() <= room) return whole;
  const std::string cut = MailtoAddress::encode("\u2026", false);
  std::string kept;
  for (const std::string& line : lines) {
    const std::string longer = kept + (kept.empty() ? "" : kBreak) + line;
    // Room for a break (6) and the encoded "…" (9) is held back for each line. With three lines of
    // 10 and a room of 30, the first needs 25 and stays, the second would need 41 and ends the
    // loop. Dropping whole lines never splits a triplet.
    if (longer.size() + kBreak.size() + cut.size() > room) break;
    kept = longer;
  }
  kept += (kept.empty() ? "" : kBreak) + cut;
  return kept.size() <= room ? kept : std::string();
}

}  // namespace

std::optional<std::string> MailtoAddress::build(const Mail& mail, std::size_t maxLength) {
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
  for (std::size_t i = 0; i < fields.size(); ++i) address += (i == 0 ? "?" : "&") + fields[i].first + "=" + fields[i].second;
  if (!mail.body.empty()) {
    const std::string field = fields.empty() ? "?body=" : "&body=";
    const std::size_t used = address.size() + field.size();
    // The comparison comes first because the sizes are unsigned and the subtraction would wrap.
    // When nothing fits, the body field is left out altogether.
    std::string body = used < maxLength ? fittedBody(mail.body, maxLength - used) : std::string();
    if (!body.empty()) address += field + body;
  }
  return address;
}

}  // namespace platform::display
