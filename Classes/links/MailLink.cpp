/*
 * Rebuilds a mailto link field by field, copying only the fields whose decoded name is on a short
 * list. The text before the question mark passes unchanged.
 */
#include "Classes/links/MailLink.h"

#include "platform/foundation/Text.h"
#include "platform/net/AsciiText.h"

namespace veltrin {
namespace {

bool isShownField(std::string_view field) {
  const std::size_t equals = field.find('=');
  // The name is decoded before it is compared, so "%61ttach" is seen as "attach" and dropped. A
  // field without "=" is all name.
  const auto name = platform::foundation::text::replacePercentEscapes(field.substr(0, equals));
  // A name whose escapes cannot be decoded is dropped.
  if (!name) return false;
  const std::string lower = platform::net::ascii::lowercase(*name);
  return lower == "to" || lower == "cc" || lower == "bcc" || lower == "subject" || lower == "body";
}

}  // namespace

std::string MailLink::shownFieldsOnly(std::string_view link) {
  // The fragment is cut first, so a question mark inside it cannot start the fields.
  link = link.substr(0, link.find('#'));
  const std::size_t question = link.find('?');
  std::string out(link.substr(0, question));
  if (question == std::string_view::npos) return out;
  // The first field kept gets the question mark, wherever it stood:
  // "mailto:a?attach=f&cc=b&body=x" becomes "mailto:a?cc=b&body=x".
  char separator = '?';
  std::string_view fields = link.substr(question + 1);
  for (bool more = true; more;) {
    const std::size_t ampersand = fields.find('&');
    more = ampersand != std::string_view::npos;
    const std::string_view field = fields.substr(0, ampersand);
    if (isShownField(field)) {
      out += separator;
      // Copied as written, with its escapes, so a decoded "&" cannot split a value into new
      // fields.
      out += field;
      separator = '&';
    }
    if (more) fields.remove_prefix(ampersand + 1);
  }
  return out;
}

}  // namespace veltrin
