#pragma once
// Addresses whose host may hold non-ASCII text: the host goes through ToASCII (or ToUnicode) and the
// port, path, query and fragment are escaped again as UTF-8.
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/URL.h"

namespace veltrin {

// The host converted by domainToASCII (toASCII) or domainToUnicode; the host unchanged when that fails.
std::string convertHostString(std::string_view host, bool toASCII);
// The address with its host converted and its tail escaped again. Escapes of reserved characters
// (":/?#[]@!$&'()*+,;=" and "%") stay as written so they keep their meaning; the other escapes are
// decoded as UTF-8 and escaped again, and all stay as written when they do not decode.
std::string rebuildURLString(std::string_view text, bool toASCII);

// nullopt for a missing text or one the URL parser refuses after the rebuild.
std::optional<platform::foundation::URL> URLWithUnicodeString(const std::optional<std::string>& text);
std::optional<platform::foundation::URL> initWithUnicodeString(std::string_view text);
std::string unicodeAbsoluteString(const platform::foundation::URL& url);
std::string unicodeHost(const platform::foundation::URL& url);

}  // namespace veltrin
