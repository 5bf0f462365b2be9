#pragma once
// Names, option bits and callback types of the regular-expression layer.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Range.h"

namespace veltrin::rx {

using platform::foundation::Range;

// Flags handed to ICU unchanged when a pattern is compiled.
using RXRegexOptions = std::uint32_t;
inline constexpr RXRegexOptions RXNoOptions = 0;
inline constexpr RXRegexOptions RXCaseless = 2;                // UREGEX_CASE_INSENSITIVE
inline constexpr RXRegexOptions RXComments = 4;                // UREGEX_COMMENTS
inline constexpr RXRegexOptions RXMultiline = 8;               // UREGEX_MULTILINE
inline constexpr RXRegexOptions RXDotAll = 32;                 // UREGEX_DOTALL
inline constexpr RXRegexOptions RXUnicodeWordBoundaries = 256;  // UREGEX_UWORD

using RXRegexEnumerationOptions = std::uint32_t;
inline constexpr RXRegexEnumerationOptions RXRegexEnumerationNoOptions = 0;
// The block receives no strings, only ranges.
inline constexpr RXRegexEnumerationOptions RXEnumerationNoStrings = 0x200;
// Kept for callers that pass it; ownership of a returned replacement needs no help here.
inline constexpr RXRegexEnumerationOptions RXEnumerationReleaseReplacement = 0x400;
// The strings handed to the block view the subject's text without copying; valid during the call only.
inline constexpr RXRegexEnumerationOptions RXEnumerationWindowStrings = 0x800;

// The whole subject: a length of NotFound (the largest size) is resolved to the subject's length.
inline constexpr Range RXWholeRange{0, platform::foundation::NotFound};

// Exception name, error domain and user-info keys.
inline constexpr const char* RXICURegexException = "RXICURegexException";
inline constexpr const char* RXICURegexErrorDomain = "RXICURegexErrorDomain";
inline constexpr const char* RXICURegexRegexErrorKey = "RXICURegexRegex";
inline constexpr const char* RXICURegexRegexOptionsErrorKey = "RXICURegexRegexOptions";
inline constexpr const char* RXICURegexErrorCodeErrorKey = "RXICURegexErrorCode";
inline constexpr const char* RXICURegexErrorNameErrorKey = "RXICURegexErrorName";
inline constexpr const char* RXICURegexSubjectStringErrorKey = "RXICURegexSubjectString";
inline constexpr const char* RXICURegexSubjectRangeErrorKey = "RXICURegexSubjectRange";
inline constexpr const char* RXICURegexReplacementStringErrorKey = "RXICURegexReplacementString";
inline constexpr const char* RXICURegexReplacedStringErrorKey = "RXICURegexReplacedString";
inline constexpr const char* RXICURegexReplacedCountErrorKey = "RXICURegexReplacedCount";
inline constexpr const char* RXICURegexEnumerationOptionsErrorKey = "RXICURegexEnumerationOptions";
inline constexpr const char* RXICURegexLineErrorKey = "RXICURegexLine";
inline constexpr const char* RXICURegexOffsetErrorKey = "RXICURegexOffset";
inline constexpr const char* RXICURegexPreContextErrorKey = "RXICURegexPreContext";
inline constexpr const char* RXICURegexPostContextErrorKey = "RXICURegexPostContext";
inline constexpr const char* RXLocalizedFailureReasonErrorKey = "NSLocalizedFailureReason";

// The platform's standard exception names, used for programming errors.
inline constexpr const char* RXInvalidArgumentException = "NSInvalidArgumentException";
inline constexpr const char* RXRangeException = "NSRangeException";
inline constexpr const char* RXInternalInconsistencyException = "NSInternalInconsistencyException";

// Key to captured text of one match; keys compare by content.
using CaptureDictionary = std::map<std::string, std::string>;

// One key and the capture group it names. A key whose data() is null is a missing key.
struct RXKeyAndCapture {
  std::string_view key;
  int capture = 0;
};

// Block arguments: the number of strings/ranges of this turn, the strings (nullptr with
// RXEnumerationNoStrings), the ranges in UTF-16 units, and a flag the block sets to stop.
// Entries from `captureCount` to the pattern's group count + 1 hold {NotFound, NotFound} and "".
using RXEnumerationBlock =
    std::function<void(long captureCount, const std::string_view* capturedStrings, const Range* capturedRanges,
                       bool& stop)>;
// Returns the text put in place of the match; nullopt removes the match.
using RXReplacementBlock = std::function<std::optional<std::string>(
    long captureCount, const std::string_view* capturedStrings, const Range* capturedRanges, bool& stop)>;

}  // namespace veltrin::rx
