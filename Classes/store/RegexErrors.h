#pragma once
// Building the layer's error values and exceptions: the class-and-method prefix of reasons, the
// deferred raising that lets an operation release the cache lock first, and the user info of errors.
#include <optional>
#include <string>
#include <string_view>

#include <unicode/utypes.h>

#include "Classes/store/RegexTypes.h"
#include "platform/foundation/Error.h"

struct UParseError;

namespace veltrin::rx {

// Who was called: the public operation whose name prefixes every reason it raises.
struct RegexCaller {
  bool classMethod = false;  // '+' for class operations, '-' for operations on a string
  const char* className = "RegexLayer";
  const char* selector = nullptr;
};

// An exception an operation keeps while it holds the lock; raised after the lock is released.
struct RecordedException {
  bool assertion = false;  // an internal inconsistency, raised the way a failed assertion is
  std::string name;
  std::string message;  // the bare reason, or the assertion's description
  platform::foundation::Dictionary userInfo;
  std::string function;  // assertion records only
  std::string file;
  long line = 0;
};
using Recorded = std::optional<RecordedException>;

// Which optional members an error's user info carries.
enum RegexErrorFlags : unsigned {
  RXErrorFlagSubjectRange = 1,
  RXErrorFlagReplacedCount = 2,
  RXErrorFlagEnumerationOptions = 4,
};

struct RegexErrorDetails {
  unsigned flags = 0;
  std::optional<std::string_view> pattern;
  RXRegexOptions options = 0;
  const UParseError* parseError = nullptr;
  UErrorCode status = U_ZERO_ERROR;
  std::optional<std::string_view> subject;
  Range range;
  std::optional<std::string_view> replacement;
  std::optional<std::string_view> replaced;
  long replacedCount = 0;
  RXRegexEnumerationOptions enumerationOptions = 0;
};

class RegexErrors {
 public:
  static std::string methodPrefixedReason(const RegexCaller& caller, std::string_view message);

  static RecordedException exception(const char* name, std::string message);
  static RecordedException assertionRecord(const char* function, const char* file, long line,
                                           std::string description);
  // "ICU regular expression error #%d, %s." named RXICURegexException.
  static RecordedException icuException(std::string_view pattern, RXRegexOptions options, UErrorCode status);

  [[noreturn]] static void raise(const RegexCaller& caller, const char* name, std::string_view message);
  // Does nothing when nothing was recorded.
  static void raiseDeferred(const RegexCaller& caller, const Recorded& recorded);

  // Domain RXICURegexErrorDomain, code the ICU status.
  static platform::foundation::Error buildError(const RegexErrorDetails& details,
                                                std::optional<std::string_view> description);
  static platform::foundation::Dictionary buildUserInfo(const RegexErrorDetails& details);

  // An error place "holds an error" when its domain is set.
  static bool holdsError(const platform::foundation::Error* place) { return place && !place->domain.empty(); }
  static void clear(platform::foundation::Error* place) {
    if (holdsError(place)) *place = platform::foundation::Error();
  }
};

}  // namespace veltrin::rx
