#pragma once
// What the regular-expression layer raises for a programming error of its caller (a missing or
// out-of-range argument) or for ICU failing while it matches. Data errors are reported as Error values.
#include <exception>
#include <string>

#include "platform/foundation/Value.h"

namespace veltrin::rx {

class RegexException : public std::exception {
 public:
  RegexException(std::string name, std::string reason, platform::foundation::Dictionary userInfo = {});

  // "NSInvalidArgumentException", "NSRangeException", "NSInternalInconsistencyException" or
  // "RXICURegexException".
  const std::string& name() const { return name_; }
  // "*** -[RegexLayer method:]: message" for the layer's own checks.
  const std::string& reason() const { return reason_; }
  const platform::foundation::Dictionary& userInfo() const { return userInfo_; }
  const char* what() const noexcept override { return reason_.c_str(); }

 private:
  std::string name_;
  std::string reason_;
  platform::foundation::Dictionary userInfo_;
};

}  // namespace veltrin::rx
