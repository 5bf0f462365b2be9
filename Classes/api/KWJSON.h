#pragma once
// The JSON reader and writer. A read turns UTF-8 text into a Value tree (objects as dictionaries,
// arrays, strings, numbers as Decimal keeping their exact text, booleans, null); a write does the
// reverse. Errors are Error values of kErrorDomain with the codes and messages callers rely on; an error
// that wraps another keeps it under kUnderlyingErrorKey (see underlyingError()).
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace veltrin {

class KWJSON {
 public:
  static constexpr const char* kErrorDomain = "hd.veltrin.JSONErrorDomain";
  // The deepest nesting ever read, whatever maxDepth says: deeper trees would exhaust the stack of
  // whoever copies or destroys them. Exceeding it fails with code 7 "Nested too deep".
  static constexpr unsigned kDepthCeiling = 2048;
  static constexpr unsigned kDefaultMaxDepth = 512;

  KWJSON() = default;

  // Writer only: several indented lines.
  bool humanReadable() const { return humanReadable_; }
  void setHumanReadable(bool humanReadable) { humanReadable_ = humanReadable; }
  // Reader only: deepest nesting of arrays and objects allowed; 0 means only the ceiling applies.
  unsigned maxDepth() const { return maxDepth_; }
  void setMaxDepth(unsigned maxDepth) { maxDepth_ = maxDepth; }

  // Any JSON value. The text ends at its first zero byte.
  std::optional<platform::foundation::Value> fragmentWithString(std::string_view text,
                                                                platform::foundation::Error* error = nullptr);
  // A dictionary or an array only.
  std::optional<platform::foundation::Value> objectWithString(std::string_view text,
                                                              platform::foundation::Error* error = nullptr);
  std::optional<std::string> stringWithFragment(const platform::foundation::Value& value,
                                                platform::foundation::Error* error = nullptr);
  std::optional<std::string> stringWithObject(const platform::foundation::Value& value,
                                              platform::foundation::Error* error = nullptr);

  // The error an error of this domain wraps, if any.
  static std::optional<platform::foundation::Error> underlyingError(const platform::foundation::Error& error);

 private:
  bool appendValue(const platform::foundation::Value& value, std::string& out, platform::foundation::Error* error);
  void appendIndent(std::string& out) const;

  bool humanReadable_ = false;
  unsigned maxDepth_ = kDefaultMaxDepth;
  unsigned depth_ = 0;
};

}  // namespace veltrin
