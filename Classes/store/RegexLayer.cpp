/*
 * Offers the regular-expression operations on UTF-8 strings: testing, finding, splitting,
 * replacing, reading groups and walking matches with a block. Most functions pack their arguments,
 * with the selector name used in error reasons, into an OpRequest; performRegexOp runs it and
 * fills an OpResult, from which small helpers take the part they need. The block forms go through
 * RegexEnumerator, and the capture counts go straight to the shared RegexCache. performRegexOp
 * uses the compiled pattern and the scratch ranges under the cache lock, so it builds its results
 * before the lock ends and raises recorded exceptions afterwards.
 */
#include "Classes/store/RegexLayer.h"

#include <climits>
#include <cstdio>

#include "Classes/store/RXFindAll.h"
#include "Classes/store/RegexCache.h"
#include "Classes/store/RegexEnumerator.h"
#include "Classes/store/RegexErrors.h"
#include "Classes/store/RegexFinder.h"
#include "Classes/store/RegexReplacer.h"
#include "Classes/store/RegexText.h"

namespace veltrin::rx {

using platform::foundation::NotFound;

namespace {

// Sizes the two stack arrays of the pair-list form of dictionaries() and is also the point where
// that form stops reading pairs.
constexpr std::size_t kMaxKeyPairs = 62;

// The pointer to the selector is kept, not its text, so it has to stay valid until the operation
// ends; the calls here pass string literals.
RegexCaller method(const char* selector) { return RegexCaller{false, "RegexLayer", selector}; }
RegexCaller classMethod(const char* selector) { return RegexCaller{true, "RegexLayer", selector}; }

// The input of one operation, held as views and pointers into the caller's arguments, so it must
// not outlive them. request() fills the common part; the replacement and the key fields are added
// by the helpers of the operations that need them.
struct OpRequest {
  RegexCaller caller;
  int op = 0;
  std::string_view regex;
  RXRegexOptions options = 0;
  int capture = 0;
  std::string_view subject;
  Range range = RXWholeRange;
  std::optional<std::string_view> replacement;
  Error* error = nullptr;
  bool keysGiven = false;
  std::size_t keyCount = 0;
  // Runs parallel to `captures`: keys[k] names the group captures[k], for k below keyCount.
  const std::string_view* keys = nullptr;
  const int* captures = nullptr;
};

// The output of one operation. Which container is filled depends on the operation code, and the
// others keep their defaults.
struct OpResult {
  // True once the operation ran, even without a match. The helpers use it to return an empty
  // container for "no match" and nothing for a failure. RXOpRange leaves it false; its callers
  // look at `range` instead.
  bool present = false;
  std::vector<std::string> strings;
  std::vector<std::vector<std::string>> nested;
  std::vector<CaptureDictionary> dictionaries;
  std::optional<std::string> text;
  Range range;
  // Stays -1 when no replacement is attempted, for instance because the lookup gave no entry,
  // which keeps that case apart from zero replacements.
  long count = -1;
};

// The format must take exactly two unsigned longs. snprintf cuts the text at 127 characters rather
// than writing past the buffer.
std::string formatText(const char* format, unsigned long a, unsigned long b) {
  char text[128];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

// Checks the keys of a dictionary operation; the first bad one is recorded.
void checkKeys(const OpRequest& q, int captureCount, Recorded& recorded) {
  // Captures have to be checked before the dictionaries are built, because buildDictionaries uses
  // them as indexes without a check. With two groups a match fills three slots, so a capture of 3
  // would read the next match's first range or run past the list.
  for (std::size_t k = 0; k < q.keyCount; ++k) {
    if (q.keys[k].data() == nullptr) {
      recorded = RegexErrors::exception(RXInvalidArgumentException,
                                        formatText("The capture key (key %lu of %lu) is NULL.", k + 1, q.keyCount));
      return;
    }
    // Zero stands for the whole match, so with two groups 0, 1 and 2 pass. A 3 for the first of
    // two keys, named "id", gives "The capture argument 3 (capture 1 of 2) for key 'id' is not
    // valid."
    if (q.captures[k] < 0 || q.captures[k] > captureCount) {
      char text[96];
      std::snprintf(text, sizeof text, "The capture argument %d (capture %lu of %lu) for key '", q.captures[k],
                    static_cast<unsigned long>(k + 1), static_cast<unsigned long>(q.keyCount));
      // The key is joined on as a string and not printed into the buffer, since it can be of any
      // length and a string_view need not end in a null character.
      recorded = RegexErrors::exception(RXInvalidArgumentException,
                                        std::string(text) + std::string(q.keys[k]) + "' is not valid.");
      return;
    }
  }
}

// Every non-block operation: check the arguments, find the compiled pattern with its text set to the
// searched range, match, build the result, release the lock, then raise what went wrong. With
// `receiver` (the in-place replacement) the receiver's range is replaced after the lock is released.
OpResult performRegexOp(const OpRequest& q, std::string* receiver = nullptr) {
  // Comes before the argument checks, so that an exception raised by them does not leave an error
  // from an earlier call in the caller's place.
  RegexErrors::clear(q.error);
  const int code = q.op & RXOpMask;
  const bool dictionaryOp = code == RXOpDictionary || code == RXOpDictionaries;
  // A null data pointer means a missing argument; an empty string that has a pointer passes. These
  // checks can raise at once because the lock is not taken yet, and the first one that fails
  // decides the reason.
  if (q.regex.data() == nullptr) {
    RegexErrors::raise(q.caller, RXInvalidArgumentException, "The regular expression argument is NULL.");
  }
  // A missing subject is raised under a different exception name from the other missing arguments,
  // which matters to handlers that look at name().
  if (q.subject.data() == nullptr) {
    RegexErrors::raise(q.caller, RXInternalInconsistencyException, "The match string argument is NULL.");
  }
  if (code == RXOpReplace && (!q.replacement || q.replacement->data() == nullptr)) {
    RegexErrors::raise(q.caller, RXInvalidArgumentException, "The replacement string argument is NULL.");
  }
  // The arrays are required even when the count is zero. The pair-list form passes its own local
  // arrays, so an empty list gets through and each match then yields an empty dictionary.
  if (dictionaryOp && q.keys == nullptr) {
    RegexErrors::raise(q.caller, RXInvalidArgumentException, "The keys argument is NULL.");
  }
  if (dictionaryOp && q.captures == nullptr) {
    RegexErrors::raise(q.caller, RXInvalidArgumentException, "The captures argument is NULL.");
  }

  // These live outside the locked block because the code after it still needs them: the recorded
  // exception and status to raise, the range and result to finish an in-place replacement.
  OpResult result;
  Recorded recorded;
  UErrorCode status = U_ZERO_ERROR;
  Range range = q.range;
  std::size_t length = 0;
  RegexCache& cache = RegexCache::shared();
  {
    // The lock covers lookup, matching and building the result. The entry's ICU text and last
    // match are state shared through the cache, and another operation on the same entry in between
    // would change what the groups refer to.
    RegexCache::Lock lock(cache);
    RXCachedRegex* entry =
        cache.lookupSetToString(q.regex, q.options, q.subject, length, range, q.error, recorded, status);
    // With no entry, the length and the open-ended range are worked out here. The range check
    // below then still applies, and the error details carry a resolved range instead of NotFound.
    if (!entry) {
      length = RegexText::utf16Length(q.subject);
      if (range.length == NotFound) range.length = length;
    }
    if (!recorded) {
      // The location is compared first, because the unsigned subtraction would wrap for a location
      // past the end. In a length of 10, {8, 3} fails as 10 - 8 is less than 3, while {10, 0}
      // passes: an empty range at the very end is allowed.
      if (range.location > length || length - range.location < range.length) {
        recorded = RegexErrors::exception(RXRangeException, "Range or index out of bounds.");
      } else if (length >= static_cast<std::size_t>(INT_MAX)) {
        // ICU positions are int32_t and findNextMatch casts to that type, so a subject this long
        // cannot be addressed.
        recorded = RegexErrors::exception(RXRangeException, "String length exceeds INT_MAX.");
      } else if ((code == RXOpRange || code == RXOpMatches) && entry &&
                 (q.capture < 0 || q.capture > entry->captureCount)) {
        // These are the two operations that use q.capture. With two groups 0 to 2 are valid, 0
        // being the whole match; the upper bound is known only once the pattern has an entry.
        recorded = RegexErrors::exception(RXInvalidArgumentException, "The capture argument is not valid.");
      }
    }
    // Waits for the lookup because it needs the group count. It is skipped when something is
    // already recorded, since checkKeys would overwrite the earlier reason.
    if (dictionaryOp && entry && !recorded) checkKeys(q, entry->captureCount, recorded);

    // A negative status is an ICU warning and does not stop the matching; a positive one is an
    // error and goes straight to the raising step.
    if (entry && status <= U_ZERO_ERROR && !recorded) {
      switch (code) {
        case RXOpSplit:
        case RXOpMatches:
        case RXOpCaptureArrays:
        case RXOpCaptures:
        case RXOpDictionary:
        case RXOpDictionaries: {
          // This buffer belongs to the cache, and findRanges clears it at the start of a run. The
          // strings therefore have to be built from it before the lock is released.
          std::vector<Range>& ranges = cache.scratchRanges();
          // findRanges compares the limit with the number of ranges collected, so 1 means the
          // first match together with all of its groups.
          const long limit = (code == RXOpCaptures || code == RXOpDictionary) ? 1 : INT_MAX;
          RXFindAll findAll{ranges, range, range, limit, q.capture, 0};
          if (RegexFinder::findRanges(*entry, q.op, findAll, recorded, status)) {
            // Set before the ranges are looked at, because a run that matches nothing is still a
            // success. When findRanges fails, the flag stays false and the caller gets no
            // container.
            result.present = true;
            if (ranges.empty()) {
              // no match: an empty array or dictionary
            } else if (dictionaryOp) {
              result.dictionaries = RegexFinder::buildDictionaries(*entry, ranges, q.keyCount, q.keys, q.captures);
            } else if (q.op & RXOpNested) {
              // RXOpNested is a flag beside the operation code, so it is tested on q.op; the
              // masked `code` no longer has it.
              result.nested = RegexFinder::buildNestedStringArray(*entry, ranges);
            } else {
              result.strings = RegexFinder::buildStringArray(*entry, ranges);
            }
          }
          break;
        }
        case RXOpReplace:
          // The receiver of an in-place replacement is not touched here. The text is only computed
          // under the lock, and a missing text leaves `present` false.
          result.text = RegexReplacer::replaceMatches(cache, *entry, q.subject, length, *q.replacement, result.count,
                                                      (q.op & RXOpInPlace) != 0, recorded, status);
          result.present = result.text.has_value();
          break;
        case RXOpRange: {
          // findNextMatch takes its range by reference, but with `update` false it leaves this
          // copy as it is. The step opens a new question, so asking twice for a pattern that
          // matches emptily gives the same answer twice.
          Range search = range;
          if (!RegexFinder::findNextMatch(*entry, search, false, false, status) || U_FAILURE(status)) {
            result.range = Range{};
          } else if (q.capture == 0) {
            result.range = entry->lastMatchRange;
          } else {
            // The groups come from ICU's current match, which is still the one just found because
            // the lock is held. A group that took no part gives a not-found range even though the
            // pattern matched.
            result.range = RegexFinder::captureRange(*entry, q.capture, status);
          }
          break;
        }
        default:
          recorded = RegexErrors::assertionRecord(
              "id rkl_performRegexOp(id, SEL, RXRegexOp, NSString *, RXRegexOptions, NSInteger, id, NSRange *, "
              "NSString *, NSError **, void *, NSUInteger, id *, const int *)",
              __FILE__, __LINE__, "Unknown regexOp code.");
      }
    }
  }
  // A recorded reason takes precedence over an ICU failure. By this point the block above has
  // ended and the lock is free, so an exception does not leave through code that holds it.
  if (status > U_ZERO_ERROR && !recorded) recorded = RegexErrors::icuException(q.regex, q.options, status);
  RegexErrors::raiseDeferred(q.caller, recorded);

  // Positive statuses have been raised by now, so a status other than zero is a warning here.
  // RXOpRange is left out because it does not set `present`, and its missing flag says nothing
  // about failure.
  if (status < U_ZERO_ERROR && !result.present && code != RXOpRange && q.error) {
    RegexErrorDetails details;
    details.flags = RXErrorFlagSubjectRange;
    if (code == RXOpReplace && (q.op & RXOpInPlace)) {
      details.flags |= RXErrorFlagReplacedCount;
      details.replacedCount = result.count;
    }
    details.pattern = q.regex;
    details.options = q.options;
    details.status = status;
    details.subject = q.subject;
    details.range = range;
    details.replacement = q.replacement;
    *q.error = RegexErrors::buildError(details, "The ICU library returned an unexpected error.");
  }
  // Requires at least one replacement and a status of exactly zero, so a mere warning also leaves
  // the receiver unchanged. This has to be the last step: q.subject is a view of the same string,
  // and replacing its text can invalidate that view.
  if (receiver && result.count >= 1 && status == U_ZERO_ERROR && result.text) {
    // The range counts UTF-16 units while the receiver is UTF-8, so both ends are converted. If
    // the first letter takes two bytes and the other letters one, the range {1, 1} becomes bytes 2
    // to 3. The second conversion starts at `start`, so it counts only the range's own length.
    const std::size_t start = RegexText::utf8Offset(*receiver, range.location);
    const std::size_t end = start + RegexText::utf8Offset(std::string_view(*receiver).substr(start), range.length);
    receiver->replace(start, end - start, *result.text);
  }
  return result;
}

// Fills what the operations have in common. The selector prefixes the reasons of exceptions, so it
// must be that of the public function called. Operations that ignore `capture` pass 0, and a null
// `error` means that the caller does not want error details.
OpRequest request(const char* selector, int op, std::string_view subject, std::string_view regex,
                  RXRegexOptions options, Range range, int capture, Error* error) {
  OpRequest q;
  q.caller = method(selector);
  q.op = op;
  q.subject = subject;
  q.regex = regex;
  q.options = options;
  q.range = range;
  q.capture = capture;
  q.error = error;
  return q;
}

// Nothing is returned when the operation failed, an empty list when it ran without a match. The
// explicit move is needed because a member of a local object is otherwise copied on return.
std::optional<std::vector<std::string>> strings(const OpRequest& q) {
  OpResult result = performRegexOp(q);
  if (!result.present) return std::nullopt;
  return std::move(result.strings);
}

// Fits only requests that carry RXOpNested. Without that flag performRegexOp fills `strings`, and
// this would return an empty list in spite of matches.
std::optional<std::vector<std::vector<std::string>>> nested(const OpRequest& q) {
  OpResult result = performRegexOp(q);
  if (!result.present) return std::nullopt;
  return std::move(result.nested);
}

// The range keeps its not-found default when the operation gets no entry, so a failure and a
// subject without a match look alike in the result.
Range firstRange(const OpRequest& q) { return performRegexOp(q).range; }

// The text of a UTF-16 range of `subject`.
std::string textOfRange(std::string_view subject, Range range) {
  // Works on the caller's UTF-8 text and not on the entry's UTF-16 text, because the lock has been
  // released by the time the range comes back.
  const std::size_t start = RegexText::utf8Offset(subject, range.location);
  const std::size_t end = start + RegexText::utf8Offset(subject.substr(start), range.length);
  return std::string(subject.substr(start, end - start));
}

// Takes the request by value, so the key fields are added to a private copy. The two arrays are
// not copied; they must hold `count` elements each until the operation returns.
std::optional<std::vector<CaptureDictionary>> dictionaries(OpRequest q, const std::string_view* keys,
                                                           const int* captures, std::size_t count) {
  q.keys = keys;
  q.captures = captures;
  q.keyCount = count;
  OpResult result = performRegexOp(q);
  if (!result.present) return std::nullopt;
  return std::move(result.dictionaries);
}

// The pair list: pairs up to the first missing key, at most 62.
std::optional<std::vector<CaptureDictionary>> dictionaries(const OpRequest& q,
                                                           std::initializer_list<RXKeyAndCapture> pairs) {
  // Local arrays are enough, because the operation has finished with them before this function
  // returns.
  std::string_view keys[kMaxKeyPairs];
  int captures[kMaxKeyPairs];
  std::size_t count = 0;
  for (const RXKeyAndCapture& pair : pairs) {
    // A null key ends the list quietly here, while in the array form it is an error that checkKeys
    // records. The count is tested before the write, so with 62 pairs stored the next one is
    // dropped instead of landing behind the arrays.
    if (pair.key.data() == nullptr || count == kMaxKeyPairs) break;
    keys[count] = pair.key;
    captures[count] = pair.capture;
    ++count;
  }
  return dictionaries(q, keys, captures, count);
}

// Keeps a failure, which gives nothing, apart from "no match", which gives an empty dictionary. A
// match in which none of the named groups took part also gives an empty dictionary, so callers
// cannot tell those two apart.
std::optional<CaptureDictionary> firstDictionary(std::optional<std::vector<CaptureDictionary>> all) {
  if (!all) return std::nullopt;
  if (all->empty()) return CaptureDictionary();
  return std::move(all->front());
}

// Common path of the two block forms. `blockOp` says which one it is, and the matching block
// pointer is set while the other is null. The blocks are passed by address, so they must stay
// alive for the whole walk; the public functions hold them by reference during the call.
RXEnumerationResult enumerate(const char* selector, int op, RXBlockEnumerationOp blockOp, std::string_view subject,
                              std::string_view regex, RXRegexOptions options, Range range, Error* error,
                              RXRegexEnumerationOptions enumerationOptions, const RXEnumerationBlock* block,
                              const RXReplacementBlock* replacementBlock) {
  RXEnumerationRequest q;
  q.caller = method(selector);
  q.op = op;
  q.regex = regex;
  q.options = options;
  q.subject = subject;
  q.range = range;
  q.blockOp = blockOp;
  q.enumerationOptions = enumerationOptions;
  q.error = error;
  q.enumerationBlock = block;
  q.replacementBlock = replacementBlock;
  return RegexEnumerator::perform(q);
}

// The block forms: each match (or piece between matches) goes to the block; true when the walk ran to its end.
bool enumerateEach(const char* selector, int op, std::string_view subject, std::string_view regex,
                   RXRegexOptions options, Range range, Error* error, RXRegexEnumerationOptions enumerationOptions,
                   const RXEnumerationBlock& block) {
  return enumerate(selector, op, RXBlockOpEnumerate, subject, regex, options, range, error, enumerationOptions, &block,
                   nullptr)
      .finished;
}

// Each match replaced by what the block returns; the new text, or nothing when the walk failed.
std::optional<std::string> replaceEach(const char* selector, std::string_view subject, std::string_view regex,
                                       RXRegexOptions options, Range range, Error* error,
                                       RXRegexEnumerationOptions enumerationOptions, const RXReplacementBlock& block) {
  // Each step works on a single match with its groups, hence RXOpCaptures, while RXBlockOpReplace
  // asks for the blocks' texts to be collected. Nothing is written to the subject here.
  return enumerate(selector, RXOpCaptures, RXBlockOpReplace, subject, regex, options, range, error, enumerationOptions,
                   nullptr, &block)
      .replaced;
}

}  // namespace

// --- caches ---

void clearStringCache() { RegexCache::shared().clear(); }

void flushCachedRegexData(std::string_view subject) { RegexCache::shared().flushSubject(subject); }

// --- capture counts ---

long captureCountForRegex(std::string_view regex) {
  // Uses the class-method caller, so reasons begin with '+'; captureCount() below asks the cache
  // the same question but reports as an instance method. The null error means that a bad pattern
  // shows only in the returned number.
  return RegexCache::shared().captureCount(classMethod("captureCountForRegex:"), regex, 0, nullptr);
}
long captureCountForRegex(std::string_view regex, RXRegexOptions options, Error* error) {
  return RegexCache::shared().captureCount(classMethod("captureCountForRegex:options:error:"), regex, options, error);
}
long captureCount(std::string_view regex) {
  return RegexCache::shared().captureCount(method("captureCount"), regex, 0, nullptr);
}
long captureCountWithOptions(std::string_view regex, RXRegexOptions options, Error* error) {
  return RegexCache::shared().captureCount(method("captureCountWithOptions:error:"), regex, options, error);
}
bool isRegexValid(std::string_view regex) {
  // The count is compared with zero inclusively: a pattern without groups has the count 0 and is
  // valid, and only a negative count marks one that is not.
  return RegexCache::shared().captureCount(method("isRegexValid"), regex, 0, nullptr) >= 0;
}
bool isRegexValidWithOptions(std::string_view regex, RXRegexOptions options, Error* error) {
  return RegexCache::shared().captureCount(method("isRegexValidWithOptions:error:"), regex, options, error) >= 0;
}

// --- split ---

std::optional<std::vector<std::string>> componentsSeparatedByRegex(std::string_view subject, std::string_view regex) {
  // Texts of groups are put in after the piece they follow: "a-b" split at "(-)" gives "a", "-"
  // and "b". A subject without a match comes back as one piece, and an empty subject gives an
  // empty list.
  return strings(request("componentsSeparatedByRegex:", RXOpSplit, subject, regex, 0, RXWholeRange, 0, nullptr));
}
// Only the text inside `range` is split, and the text around it is not returned. Splitting "a,b,c"
// at commas within {2, 3} gives "b" and "c".
std::optional<std::vector<std::string>> componentsSeparatedByRegex(std::string_view subject, std::string_view regex,
                                                                   Range range) {
  return strings(request("componentsSeparatedByRegex:range:", RXOpSplit, subject, regex, 0, range, 0, nullptr));
}
std::optional<std::vector<std::string>> componentsSeparatedByRegex(std::string_view subject, std::string_view regex,
                                                                   RXRegexOptions options, Range range,
                                                                   Error* error) {
  return strings(request("componentsSeparatedByRegex:options:range:error:", RXOpSplit, subject, regex, options, range,
                         0, error));
}

// --- the first match ---

bool isMatchedByRegex(std::string_view subject, std::string_view regex) {
  // False can mean no match as well as a pattern that could not be used. The overload with an
  // error place gives callers a way to look further.
  return firstRange(request("isMatchedByRegex:", RXOpRange, subject, regex, 0, RXWholeRange, 0, nullptr)).found();
}
bool isMatchedByRegex(std::string_view subject, std::string_view regex, Range inRange) {
  return firstRange(request("isMatchedByRegex:inRange:", RXOpRange, subject, regex, 0, inRange, 0, nullptr)).found();
}
bool isMatchedByRegex(std::string_view subject, std::string_view regex, RXRegexOptions options, Range inRange,
                      Error* error) {
  return firstRange(request("isMatchedByRegex:options:inRange:error:", RXOpRange, subject, regex, options, inRange, 0,
                            error))
      .found();
}

// The result counts UTF-16 units, not bytes, so it cannot index the UTF-8 subject directly. After
// one two-byte letter, a match on the next character is at location 1 although it begins at byte
// 2.
Range rangeOfRegex(std::string_view subject, std::string_view regex) {
  return firstRange(request("rangeOfRegex:", RXOpRange, subject, regex, 0, RXWholeRange, 0, nullptr));
}
// An optional group can be absent from a successful match. The result is then not found, the same
// as when the pattern does not match at all.
Range rangeOfRegex(std::string_view subject, std::string_view regex, int capture) {
  return firstRange(request("rangeOfRegex:capture:", RXOpRange, subject, regex, 0, RXWholeRange, capture, nullptr));
}
// `inRange` limits the search, but the location returned still counts from the start of the
// subject, so it can be passed on without adding the start of `inRange`.
Range rangeOfRegex(std::string_view subject, std::string_view regex, Range inRange) {
  return firstRange(request("rangeOfRegex:inRange:", RXOpRange, subject, regex, 0, inRange, 0, nullptr));
}
Range rangeOfRegex(std::string_view subject, std::string_view regex, RXRegexOptions options, Range inRange,
                   int capture, Error* error) {
  return firstRange(request("rangeOfRegex:options:inRange:capture:error:", RXOpRange, subject, regex, options, inRange,
                            capture, error));
}

namespace {
// Nothing comes back when there is no match, when the group took no part, or when the operation
// failed. An empty match has a location and so gives an empty string, which is why the location is
// tested and not the length.
std::optional<std::string> matchedText(const OpRequest& q) {
  Range found = firstRange(q);
  if (found.location == NotFound) return std::nullopt;
  return textOfRange(q.subject, found);
}
}  // namespace

std::optional<std::string> stringByMatching(std::string_view subject, std::string_view regex) {
  return matchedText(request("stringByMatching:", RXOpRange, subject, regex, 0, RXWholeRange, 0, nullptr));
}
std::optional<std::string> stringByMatching(std::string_view subject, std::string_view regex, int capture) {
  return matchedText(request("stringByMatching:capture:", RXOpRange, subject, regex, 0, RXWholeRange, capture, nullptr));
}
std::optional<std::string> stringByMatching(std::string_view subject, std::string_view regex, Range inRange) {
  return matchedText(request("stringByMatching:inRange:", RXOpRange, subject, regex, 0, inRange, 0, nullptr));
}
std::optional<std::string> stringByMatching(std::string_view subject, std::string_view regex,
                                            RXRegexOptions options, Range inRange, int capture, Error* error) {
  return matchedText(request("stringByMatching:options:inRange:capture:error:", RXOpRange, subject, regex, options,
                             inRange, capture, error));
}

// --- replacement with a template ---

namespace {
// The template has to be added before the call, because performRegexOp refuses RXOpReplace without
// one. A view with a null pointer is refused as well, so wrapping it in the optional does not hide
// a missing argument.
std::optional<std::string> replaced(OpRequest q, std::string_view replacement) {
  q.replacement = replacement;
  return performRegexOp(q).text;
}
// `subject` is the same string that q.subject views. It is passed separately because the view
// cannot be written through, and it must not change before performRegexOp has finished matching.
long replacedInPlace(OpRequest q, std::string& subject, std::string_view replacement) {
  q.replacement = replacement;
  return performRegexOp(q, &subject).count;
}
}  // namespace

std::optional<std::string> stringByReplacingOccurrencesOfRegex(std::string_view subject, std::string_view regex,
                                                               std::string_view replacement) {
  return replaced(request("stringByReplacingOccurrencesOfRegex:withString:", RXOpReplace, subject, regex, 0,
                          RXWholeRange, 0, nullptr),
                  replacement);
}
std::optional<std::string> stringByReplacingOccurrencesOfRegex(std::string_view subject, std::string_view regex,
                                                               std::string_view replacement, Range range) {
  return replaced(request("stringByReplacingOccurrencesOfRegex:withString:range:", RXOpReplace, subject, regex, 0,
                          range, 0, nullptr),
                  replacement);
}
std::optional<std::string> stringByReplacingOccurrencesOfRegex(std::string_view subject, std::string_view regex,
                                                               std::string_view replacement,
                                                               RXRegexOptions options, Range range, Error* error) {
  return replaced(request("stringByReplacingOccurrencesOfRegex:withString:options:range:error:", RXOpReplace, subject,
                          regex, options, range, 0, error),
                  replacement);
}

long replaceOccurrencesOfRegex(std::string& subject, std::string_view regex, std::string_view replacement) {
  // RXOpInPlace is a flag on top of RXOpReplace: the masked code still selects the replacement
  // case, and the flag adds the count to the error details. The returned number is that of the
  // replacements, or -1 when none was attempted.
  return replacedInPlace(request("replaceOccurrencesOfRegex:withString:", RXOpReplace | RXOpInPlace, subject, regex, 0,
                                 RXWholeRange, 0, nullptr),
                         subject, replacement);
}
long replaceOccurrencesOfRegex(std::string& subject, std::string_view regex, std::string_view replacement,
                               Range range) {
  return replacedInPlace(request("replaceOccurrencesOfRegex:withString:range:", RXOpReplace | RXOpInPlace, subject,
                                 regex, 0, range, 0, nullptr),
                         subject, replacement);
}
long replaceOccurrencesOfRegex(std::string& subject, std::string_view regex, std::string_view replacement,
                               RXRegexOptions options, Range range, Error* error) {
  return replacedInPlace(request("replaceOccurrencesOfRegex:withString:options:range:error:",
                                 RXOpReplace | RXOpInPlace, subject, regex, options, range, 0, error),
                         subject, replacement);
}

// --- every match ---

std::optional<std::vector<std::string>> componentsMatchedByRegex(std::string_view subject, std::string_view regex) {
  // Gives one string per match, however many groups the pattern has: "a1b22" with "[0-9]+" gives
  // "1" and "22".
  return strings(request("componentsMatchedByRegex:", RXOpMatches, subject, regex, 0, RXWholeRange, 0, nullptr));
}
// Gives the text of one group per match. A group that took no part yields an empty string and is
// not skipped, so the nth string still belongs to the nth match.
std::optional<std::vector<std::string>> componentsMatchedByRegex(std::string_view subject, std::string_view regex,
                                                                 int capture) {
  return strings(
      request("componentsMatchedByRegex:capture:", RXOpMatches, subject, regex, 0, RXWholeRange, capture, nullptr));
}
std::optional<std::vector<std::string>> componentsMatchedByRegex(std::string_view subject, std::string_view regex,
                                                                 Range range) {
  return strings(request("componentsMatchedByRegex:range:", RXOpMatches, subject, regex, 0, range, 0, nullptr));
}
std::optional<std::vector<std::string>> componentsMatchedByRegex(std::string_view subject, std::string_view regex,
                                                                 RXRegexOptions options, Range range, int capture,
                                                                 Error* error) {
  return strings(request("componentsMatchedByRegex:options:range:capture:error:", RXOpMatches, subject, regex, options,
                         range, capture, error));
}

// --- groups ---

std::optional<std::vector<std::string>> captureComponentsMatchedByRegex(std::string_view subject,
                                                                        std::string_view regex) {
  // Covers the first match only, with the whole match at index 0 and group n at index n. "k=v"
  // with "(k)=(v)" gives "k=v", "k" and "v". Absent groups are empty strings, so the indexes do
  // not shift, and no match gives an empty list.
  return strings(
      request("captureComponentsMatchedByRegex:", RXOpCaptures, subject, regex, 0, RXWholeRange, 0, nullptr));
}
std::optional<std::vector<std::string>> captureComponentsMatchedByRegex(std::string_view subject,
                                                                        std::string_view regex, Range range) {
  return strings(
      request("captureComponentsMatchedByRegex:range:", RXOpCaptures, subject, regex, 0, range, 0, nullptr));
}
std::optional<std::vector<std::string>> captureComponentsMatchedByRegex(std::string_view subject,
                                                                        std::string_view regex,
                                                                        RXRegexOptions options, Range range,
                                                                        Error* error) {
  return strings(request("captureComponentsMatchedByRegex:options:range:error:", RXOpCaptures, subject, regex, options,
                         range, 0, error));
}

// The outer list has one entry per match, and each inner list is laid out as in
// captureComponentsMatchedByRegex. RXOpNested must go with the code, since nested() returns the
// member that only this flag fills.
std::optional<std::vector<std::vector<std::string>>> arrayOfCaptureComponentsMatchedByRegex(std::string_view subject,
                                                                                            std::string_view regex) {
  return nested(request("arrayOfCaptureComponentsMatchedByRegex:", RXOpCaptureArrays | RXOpNested, subject, regex, 0,
                        RXWholeRange, 0, nullptr));
}
std::optional<std::vector<std::vector<std::string>>> arrayOfCaptureComponentsMatchedByRegex(std::string_view subject,
                                                                                            std::string_view regex,
                                                                                            Range range) {
  return nested(request("arrayOfCaptureComponentsMatchedByRegex:range:", RXOpCaptureArrays | RXOpNested, subject,
                        regex, 0, range, 0, nullptr));
}
std::optional<std::vector<std::vector<std::string>>> arrayOfCaptureComponentsMatchedByRegex(
    std::string_view subject, std::string_view regex, RXRegexOptions options, Range range, Error* error) {
  return nested(request("arrayOfCaptureComponentsMatchedByRegex:options:range:error:", RXOpCaptureArrays | RXOpNested,
                        subject, regex, options, range, 0, error));
}

// --- named groups ---

std::optional<CaptureDictionary> dictionaryByMatchingRegex(std::string_view subject, std::string_view regex,
                                                           std::initializer_list<RXKeyAndCapture> keysAndCaptures) {
  // For "a=1" with "(a)=(1)" and the pairs {"k", 1} and {"v", 2}, the result maps "k" to "a" and
  // "v" to "1". A key whose group took no part is missing from the dictionary, while a group that
  // matched emptily is there with an empty string.
  return firstDictionary(dictionaries(request("dictionaryByMatchingRegex:withKeysAndCaptures:", RXOpDictionary,
                                              subject, regex, 0, RXWholeRange, 0, nullptr),
                                      keysAndCaptures));
}
std::optional<CaptureDictionary> dictionaryByMatchingRegex(std::string_view subject, std::string_view regex,
                                                           Range range,
                                                           std::initializer_list<RXKeyAndCapture> keysAndCaptures) {
  return firstDictionary(dictionaries(request("dictionaryByMatchingRegex:range:withKeysAndCaptures:", RXOpDictionary,
                                              subject, regex, 0, range, 0, nullptr),
                                      keysAndCaptures));
}
std::optional<CaptureDictionary> dictionaryByMatchingRegex(std::string_view subject, std::string_view regex,
                                                           RXRegexOptions options, Range range, Error* error,
                                                           std::initializer_list<RXKeyAndCapture> keysAndCaptures) {
  return firstDictionary(dictionaries(request("dictionaryByMatchingRegex:options:range:error:withKeysAndCaptures:",
                                              RXOpDictionary, subject, regex, options, range, 0, error),
                                      keysAndCaptures));
}
// The array form has no limit of 62 keys, and a null key raises instead of ending the list. Both
// arrays are read up to `count`, so neither may be shorter.
std::optional<CaptureDictionary> dictionaryByMatchingRegex(std::string_view subject, std::string_view regex,
                                                           RXRegexOptions options, Range range, Error* error,
                                                           const std::string_view* keys, const int* captures,
                                                           std::size_t count) {
  return firstDictionary(dictionaries(request("dictionaryByMatchingRegex:options:range:error:withKeys:forCaptures:count:",
                                              RXOpDictionary, subject, regex, options, range, 0, error),
                                      keys, captures, count));
}

// One dictionary per match, in the order of the matches. A match in which none of the named groups
// took part still adds an empty dictionary, so positions in the list correspond to matches.
std::optional<std::vector<CaptureDictionary>> arrayOfDictionariesByMatchingRegex(
    std::string_view subject, std::string_view regex, std::initializer_list<RXKeyAndCapture> keysAndCaptures) {
  return dictionaries(request("arrayOfDictionariesByMatchingRegex:withKeysAndCaptures:", RXOpDictionaries, subject,
                              regex, 0, RXWholeRange, 0, nullptr),
                      keysAndCaptures);
}
std::optional<std::vector<CaptureDictionary>> arrayOfDictionariesByMatchingRegex(
    std::string_view subject, std::string_view regex, Range range,
    std::initializer_list<RXKeyAndCapture> keysAndCaptures) {
  return dictionaries(request("arrayOfDictionariesByMatchingRegex:range:withKeysAndCaptures:", RXOpDictionaries,
                              subject, regex, 0, range, 0, nullptr),
                      keysAndCaptures);
}
std::optional<std::vector<CaptureDictionary>> arrayOfDictionariesByMatchingRegex(
    std::string_view subject, std::string_view regex, RXRegexOptions options, Range range, Error* error,
    std::initializer_list<RXKeyAndCapture> keysAndCaptures) {
  return dictionaries(request("arrayOfDictionariesByMatchingRegex:options:range:error:withKeysAndCaptures:",
                              RXOpDictionaries, subject, regex, options, range, 0, error),
                      keysAndCaptures);
}
// `keys` and `captures` are read in place during the call. Each capture is checked against the
// pattern's group count before matching starts, so one bad entry raises even if the subject has no
// match.
std::optional<std::vector<CaptureDictionary>> arrayOfDictionariesByMatchingRegex(
    std::string_view subject, std::string_view regex, RXRegexOptions options, Range range, Error* error,
    const std::string_view* keys, const int* captures, std::size_t count) {
  return dictionaries(request("arrayOfDictionariesByMatchingRegex:options:range:error:withKeys:forCaptures:count:",
                              RXOpDictionaries, subject, regex, options, range, 0, error),
                      keys, captures, count);
}

// --- blocks ---

bool enumerateStringsMatchedByRegex(std::string_view subject, std::string_view regex, const RXEnumerationBlock& block) {
  // The short form passes no options and no error place, so a walk that does not finish is visible
  // only as false.
  return enumerateEach("enumerateStringsMatchedByRegex:usingBlock:", RXOpCaptures, subject, regex, 0, RXWholeRange,
                       nullptr, 0, block);
}
bool enumerateStringsMatchedByRegex(std::string_view subject, std::string_view regex, RXRegexOptions options,
                                    Range inRange, Error* error, RXRegexEnumerationOptions enumerationOptions,
                                    const RXEnumerationBlock& block) {
  return enumerateEach("enumerateStringsMatchedByRegex:options:inRange:error:enumerationOptions:usingBlock:",
                       RXOpCaptures, subject, regex, options, inRange, error, enumerationOptions, block);
}
bool enumerateStringsSeparatedByRegex(std::string_view subject, std::string_view regex,
                                      const RXEnumerationBlock& block) {
  // RXOpSplit in place of RXOpCaptures is what makes the walk deliver the pieces between the
  // matches.
  return enumerateEach("enumerateStringsSeparatedByRegex:usingBlock:", RXOpSplit, subject, regex, 0, RXWholeRange,
                       nullptr, 0, block);
}
bool enumerateStringsSeparatedByRegex(std::string_view subject, std::string_view regex, RXRegexOptions options,
                                      Range inRange, Error* error, RXRegexEnumerationOptions enumerationOptions,
                                      const RXEnumerationBlock& block) {
  return enumerateEach("enumerateStringsSeparatedByRegex:options:inRange:error:enumerationOptions:usingBlock:",
                       RXOpSplit, subject, regex, options, inRange, error, enumerationOptions, block);
}
// Chosen when the third argument is a block instead of a template. It runs through
// RegexEnumerator, and the subject is only read; the new text is a separate string.
std::optional<std::string> stringByReplacingOccurrencesOfRegex(std::string_view subject, std::string_view regex,
                                                               const RXReplacementBlock& block) {
  return replaceEach("stringByReplacingOccurrencesOfRegex:usingBlock:", subject, regex, 0, RXWholeRange, nullptr, 0,
                     block);
}
std::optional<std::string> stringByReplacingOccurrencesOfRegex(std::string_view subject, std::string_view regex,
                                                               RXRegexOptions options, Range inRange, Error* error,
                                                               RXRegexEnumerationOptions enumerationOptions,
                                                               const RXReplacementBlock& block) {
  return replaceEach("stringByReplacingOccurrencesOfRegex:options:inRange:error:enumerationOptions:usingBlock:",
                     subject, regex, options, inRange, error, enumerationOptions, block);
}

namespace {
// Puts the replaced text in place of the searched range, which was resolved before the blocks ran.
// A block that shortened the receiver past that range is a programming error.
long replaceWithBlockResult(const char* selector, std::string& subject, const RXEnumerationResult& result,
                            Range range) {
  // An unfinished walk, no match or a missing text leaves the subject unchanged, and the count is
  // passed on as the enumerator reported it.
  if (!result.finished || result.matches <= 0 || !result.replaced) return result.matches;
  // The length is measured again because a block may have changed the receiver during the walk.
  // The location is tested before the subtraction so that the unsigned difference cannot wrap. If
  // the range was {4, 6} and 8 units remain, 8 - 4 is less than 6 and the call raises without
  // writing.
  const std::size_t length = RegexText::utf16Length(subject);
  if (range.location > length || length - range.location < range.length) {
    RegexErrors::raise(method(selector), RXRangeException, "Range or index out of bounds.");
  }
  // Converts the UTF-16 range to byte offsets in the text as it is now, since bytes are what
  // std::string::replace expects.
  const std::size_t start = RegexText::utf8Offset(subject, range.location);
  const std::size_t end = start + RegexText::utf8Offset(std::string_view(subject).substr(start), range.length);
  subject.replace(start, end - start, *result.replaced);
  return result.matches;
}
}  // namespace

long replaceOccurrencesOfRegex(std::string& subject, std::string_view regex, const RXReplacementBlock& block) {
  // Kept in a variable because it is used twice: for the walk and for a range error raised after
  // it, so both name the same operation.
  const char* selector = "replaceOccurrencesOfRegex:usingBlock:";
  RXEnumerationResult result = enumerate(selector, RXOpCaptures, RXBlockOpReplace, subject, regex, 0, RXWholeRange,
                                         nullptr, 0, nullptr, &block);
  // The range is measured after the walk has returned, so it spans the receiver's current text
  // from start to end.
  return replaceWithBlockResult(selector, subject, result, Range{0, RegexText::utf16Length(subject)});
}
long replaceOccurrencesOfRegex(std::string& subject, std::string_view regex, RXRegexOptions options, Range inRange,
                               Error* error, RXRegexEnumerationOptions enumerationOptions,
                               const RXReplacementBlock& block) {
  const char* selector = "replaceOccurrencesOfRegex:options:inRange:error:enumerationOptions:usingBlock:";
  RXEnumerationResult result = enumerate(selector, RXOpCaptures, RXBlockOpReplace, subject, regex, options, inRange,
                                         error, enumerationOptions, nullptr, &block);
  // Uses the range from the enumeration result and not `inRange`, which may still be the
  // open-ended whole range and would fail the bounds check.
  return replaceWithBlockResult(selector, subject, result, result.range);
}

}  // namespace veltrin::rx
