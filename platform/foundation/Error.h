#pragma once
// An error value as the platform reports them: a domain, a code, a description and user info.
#include <string>

#include "platform/foundation/Value.h"

namespace platform::foundation {

struct Error {
  std::string domain;
  long long code = 0;
  Dictionary userInfo;  // "NSLocalizedDescription" holds the description

  Error() = default;
  Error(std::string domain, long long code, std::string description, Dictionary userInfo = {});

  // The localized description: userInfo's description, else "The operation couldn't be completed. (<domain> error <code>.)".
  std::string localizedDescription() const;
  bool operator==(const Error&) const = default;
};

inline constexpr const char* kLocalizedDescriptionKey = "NSLocalizedDescription";
inline constexpr const char* kUnderlyingErrorKey = "NSUnderlyingError";

}  // namespace platform::foundation
