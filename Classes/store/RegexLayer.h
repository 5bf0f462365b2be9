#pragma once
// Regular expressions over UTF-8 texts, matched by ICU (pattern syntax, option flags and replacement
// templates are ICU's). Ranges count UTF-16 units; RXWholeRange (a length of NotFound) means the whole
// subject. Compiled patterns and subject copies are cached process-wide; any thread may call.
//
// Reporting: a pattern that does not compile returns nullopt / -1 / false / {NotFound, 0} and stores
// the compile error in `error` when one is given; it never raises. Programming errors (a missing
// pattern or subject, a range past the end, a capture group the pattern does not have) raise
// RegexException with the platform's exception names; ICU failing while matching raises
// "RXICURegexException". A std::string_view whose data() is null is a missing argument.
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Classes/store/RegexException.h"
#include "Classes/store/RegexTypes.h"
#include "platform/foundation/Error.h"

namespace veltrin::rx {

using platform::foundation::Error;

// --- caches ---
void clearStringCache();
// Forgets every cached UTF-16 copy and subject setting of this text.
void flushCachedRegexData(std::string_view subject);

// --- capture counts and validity ---
long captureCountForRegex(std::string_view regex);
long captureCountForRegex(std::string_view regex, RXRegexOptions options, Error* error);
long captureCount(std::string_view regex);
long captureCountWithOptions(std::string_view regex, RXRegexOptions options, Error* error);
bool isRegexValid(std::string_view regex);
bool isRegexValidWithOptions(std::string_view regex, RXRegexOptions options, Error* error);

// --- split: the pieces between matches, each followed by the separator's groups; trailing empty pieces dropped ---
std::optional<std::vector<std::string>> componentsSeparatedByRegex(std::string_view subject, std::string_view regex);
std::optional<std::vector<std::string>> componentsSeparatedByRegex(std::string_view subject, std::string_view regex,
                                                                   Range range);
std::optional<std::vector<std::string>> componentsSeparatedByRegex(std::string_view subject, std::string_view regex,
                                                                   RXRegexOptions options, Range range,
                                                                   Error* error);

// --- the first match ---
bool isMatchedByRegex(std::string_view subject, std::string_view regex);
bool isMatchedByRegex(std::string_view subject, std::string_view regex, Range inRange);
bool isMatchedByRegex(std::string_view subject, std::string_view regex, RXRegexOptions options, Range inRange,
                      Error* error);

Range rangeOfRegex(std::string_view subject, std::string_view regex);
Range rangeOfRegex(std::string_view subject, std::string_view regex, int capture);
Range rangeOfRegex(std::string_view subject, std::string_view regex, Range inRange);
Range rangeOfRegex(std::string_view subject, std::string_view regex, RXRegexOptions options, Range inRange,
                   int capture, Error* error);

// nullopt when there is no match or the group took no part.
std::optional<std::string> stringByMatching(std::string_view subject, std::string_view regex);
std::optional<std::string> stringByMatching(std::string_view subject, std::string_view regex, int capture);
std::optional<std::string> stringByMatching(std::string_view subject, std::string_view regex, Range inRange);
std::optional<std::string> stringByMatching(std::string_view subject, std::string_view regex,
                                            RXRegexOptions options, Range inRange, int capture, Error* error);

// --- replacement with a template: the searched range with every match replaced ---
std::optional<std::string> stringByReplacingOccurrencesOfRegex(std::string_view subject, std::string_view regex,
                                                               std::string_view replacement);
std::optional<std::string> stringByReplacingOccurrencesOfRegex(std::string_view subject, std::string_view regex,
                                                               std::string_view replacement, Range range);
std::optional<std::string> stringByReplacingOccurrencesOfRegex(std::string_view subject, std::string_view regex,
                                                               std::string_view replacement,
                                                               RXRegexOptions options, Range range, Error* error);

// --- every match: its text, or the text of group `capture` ("" for a group that took no part) ---
std::optional<std::vector<std::string>> componentsMatchedByRegex(std::string_view subject, std::string_view regex);
std::optional<std::vector<std::string>> componentsMatchedByRegex(std::string_view subject, std::string_view regex,
                                                                 int capture);
std::optional<std::vector<std::string>> componentsMatchedByRegex(std::string_view subject, std::string_view regex,
                                                                 Range range);
std::optional<std::vector<std::string>> componentsMatchedByRegex(std::string_view subject, std::string_view regex,
                                                                 RXRegexOptions options, Range range, int capture,
                                                                 Error* error);

// --- groups: the match's text, then each group's ---
std::optional<std::vector<std::string>> captureComponentsMatchedByRegex(std::string_view subject,
                                                                        std::string_view regex);
std::optional<std::vector<std::string>> captureComponentsMatchedByRegex(std::string_view subject,
                                                                        std::string_view regex, Range range);
std::optional<std::vector<std::string>> captureComponentsMatchedByRegex(std::string_view subject,
                                                                        std::string_view regex,
                                                                        RXRegexOptions options, Range range,
                                                                        Error* error);
std::optional<std::vector<std::vector<std::string>>> arrayOfCaptureComponentsMatchedByRegex(std::string_view subject,
                                                                                            std::string_view regex);
std::optional<std::vector<std::vector<std::string>>> arrayOfCaptureComponentsMatchedByRegex(std::string_view subject,
                                                                                            std::string_view regex,
                                                                                            Range range);
std::optional<std::vector<std::vector<std::string>>> arrayOfCaptureComponentsMatchedByRegex(
    std::string_view subject, std::string_view regex, RXRegexOptions options, Range range, Error* error);

// --- named groups: each key maps to its group's text; a group that took no part leaves its key out.
// The pair lists end at the first missing key (data() null) and are read up to 62 pairs. ---
std::optional<CaptureDictionary> dictionaryByMatchingRegex(std::string_view subject, std::string_view regex,
                                                           std::initializer_list<RXKeyAndCapture> keysAndCaptures);
std::optional<CaptureDictionary> dictionaryByMatchingRegex(std::string_view subject, std::string_view regex,
                                                           Range range,
                                                           std::initializer_list<RXKeyAndCapture> keysAndCaptures);
std::optional<CaptureDictionary> dictionaryByMatchingRegex(std::string_view subject, std::string_view regex,
                                                           RXRegexOptions options, Range range, Error* error,
                                                           std::initializer_list<RXKeyAndCapture> keysAndCaptures);
std::optional<CaptureDictionary> dictionaryByMatchingRegex(std::string_view subject, std::string_view regex,
                                                           RXRegexOptions options, Range range, Error* error,
                                                           const std::string_view* keys, const int* captures,
                                                           std::size_t count);
std::optional<std::vector<CaptureDictionary>> arrayOfDictionariesByMatchingRegex(
    std::string_view subject, std::string_view regex, std::initializer_list<RXKeyAndCapture> keysAndCaptures);
std::optional<std::vector<CaptureDictionary>> arrayOfDictionariesByMatchingRegex(
    std::string_view subject, std::string_view regex, Range range,
    std::initializer_list<RXKeyAndCapture> keysAndCaptures);
std::optional<std::vector<CaptureDictionary>> arrayOfDictionariesByMatchingRegex(
    std::string_view subject, std::string_view regex, RXRegexOptions options, Range range, Error* error,
    std::initializer_list<RXKeyAndCapture> keysAndCaptures);
std::optional<std::vector<CaptureDictionary>> arrayOfDictionariesByMatchingRegex(
    std::string_view subject, std::string_view regex, RXRegexOptions options, Range range, Error* error,
    const std::string_view* keys, const int* captures, std::size_t count);

// --- blocks: called per match (or per piece) on a private copy of the subject, without the cache
// lock, so a block may use the layer or change the caller's text. True when the enumeration ran to
// the end or the block stopped it. ---
bool enumerateStringsMatchedByRegex(std::string_view subject, std::string_view regex, const RXEnumerationBlock& block);
bool enumerateStringsMatchedByRegex(std::string_view subject, std::string_view regex, RXRegexOptions options,
                                    Range inRange, Error* error, RXRegexEnumerationOptions enumerationOptions,
                                    const RXEnumerationBlock& block);
bool enumerateStringsSeparatedByRegex(std::string_view subject, std::string_view regex,
                                      const RXEnumerationBlock& block);
bool enumerateStringsSeparatedByRegex(std::string_view subject, std::string_view regex, RXRegexOptions options,
                                      Range inRange, Error* error, RXRegexEnumerationOptions enumerationOptions,
                                      const RXEnumerationBlock& block);
std::optional<std::string> stringByReplacingOccurrencesOfRegex(std::string_view subject, std::string_view regex,
                                                               const RXReplacementBlock& block);
std::optional<std::string> stringByReplacingOccurrencesOfRegex(std::string_view subject, std::string_view regex,
                                                               RXRegexOptions options, Range inRange, Error* error,
                                                               RXRegexEnumerationOptions enumerationOptions,
                                                               const RXReplacementBlock& block);

// --- in place: the number of matches replaced, -1 when the pattern did not compile or it failed ---
long replaceOccurrencesOfRegex(std::string& subject, std::string_view regex, std::string_view replacement);
long replaceOccurrencesOfRegex(std::string& subject, std::string_view regex, std::string_view replacement,
                               Range range);
long replaceOccurrencesOfRegex(std::string& subject, std::string_view regex, std::string_view replacement,
                               RXRegexOptions options, Range range, Error* error);
long replaceOccurrencesOfRegex(std::string& subject, std::string_view regex, const RXReplacementBlock& block);
long replaceOccurrencesOfRegex(std::string& subject, std::string_view regex, RXRegexOptions options, Range inRange,
                               Error* error, RXRegexEnumerationOptions enumerationOptions,
                               const RXReplacementBlock& block);

}  // namespace veltrin::rx
