#pragma once
// Handing each match, or each piece between matches, to a caller's block; with a replacement block,
// building a new text from what it returns.
#include <optional>
#include <string>
#include <string_view>

#include "Classes/store/RXFindAll.h"
#include "Classes/store/RegexErrors.h"

namespace veltrin::rx {

enum RXBlockEnumerationOp { RXBlockOpEnumerate = 1, RXBlockOpReplace = 2 };

struct RXEnumerationRequest {
  RegexCaller caller;
  int op = RXOpCaptures;  // RXOpCaptures for matches, RXOpSplit for pieces
  std::string_view regex;
  RXRegexOptions options = 0;
  std::string_view subject;
  Range range = RXWholeRange;
  RXBlockEnumerationOp blockOp = RXBlockOpEnumerate;
  RXRegexEnumerationOptions enumerationOptions = 0;
  platform::foundation::Error* error = nullptr;
  const RXEnumerationBlock* enumerationBlock = nullptr;
  const RXReplacementBlock* replacementBlock = nullptr;
};

struct RXEnumerationResult {
  long matches = -1;  // blocks called, or -1 when the enumeration did not finish
  bool finished = false;
  std::optional<std::string> replaced;  // RXBlockOpReplace only
  Range range;                          // the searched range, resolved
};

class RegexEnumerator {
 public:
  static RXEnumerationResult perform(const RXEnumerationRequest& request);
};

}  // namespace veltrin::rx
