/*
 * Walks a subject one match at a time, hands the ranges and strings of each to a caller's block,
 * and in replace mode joins the block's answers with the text between matches. perform checks its
 * arguments, has a helper created for the regex and subject, then loops over RegexFinder with a
 * limit of one match, moving the search range on after each block. Failures found here are
 * recorded, and thrown only after the error object is filled and the helper released.
 */
#include "Classes/store/RegexEnumerator.h"

#include <climits>
#include <memory>
#include <vector>

#include "Classes/store/RXBlockEnumerationHelper.h"
#include "Classes/store/RegexFinder.h"
#include "Classes/store/RegexText.h"

namespace veltrin::rx {

using platform::foundation::NotFound;

namespace {

const char* const kEnumerationFunction =
    "id rkl_performEnumerationUsingBlock(id, SEL, RXRegexOp, NSString *, RXRegexOptions, id, NSRange, "
    "RXBlockEnumerationOp, RXRegexEnumerationOptions, NSInteger *, NSUInteger *, NSError **, void (^)(NSInteger, "
    "NSString *const *, const NSRange *, volatile BOOL *const), NSString *(^)(NSInteger, NSString *const *, const "
    "NSRange *, volatile BOOL *const))";

bool validOptions(RXRegexEnumerationOptions options, RXBlockEnumerationOp blockOp) {
  const RXRegexEnumerationOptions known =
      RXEnumerationNoStrings | RXEnumerationReleaseReplacement | RXEnumerationWindowStrings;
  if (options & ~known) return false;
  if ((options & RXEnumerationNoStrings) && (options & RXEnumerationWindowStrings)) return false;
  if ((options & RXEnumerationReleaseReplacement) && blockOp != RXBlockOpReplace) return false;
  return true;
}

void appendUnits(std::u16string& output, const RXSubjectBuffer& buffer, std::size_t from, std::size_t to) {
  // The guard also covers a start beyond the end, where the unsigned difference would wrap and
  // copy everything up to the end of the subject.
  if (to > from) output.append(buffer.uniChar, from, to - from);
}

}  // namespace

RXEnumerationResult RegexEnumerator::perform(const RXEnumerationRequest& q) {
  RXEnumerationResult result;
  long matches = 0;
  bool finished = false;
  RegexErrors::clear(q.error);
  Recorded recorded;
  Range range = q.range;
  UErrorCode status = U_ZERO_ERROR;

  if (q.regex.data() == nullptr) {
    recorded = RegexErrors::exception(RXInvalidArgumentException, "The regular expression argument is NULL.");
  } else if (q.subject.data() == nullptr) {
    recorded = RegexErrors::exception(RXInternalInconsistencyException, "The match string argument is NULL.");
  } else if (!validOptions(q.enumerationOptions, q.blockOp)) {
    recorded = RegexErrors::exception(RXInvalidArgumentException, "The RXRegexEnumerationOptions argument is not valid.");
  } else {
    const std::size_t length = RegexText::utf16Length(q.subject);
    // NotFound becomes the whole length, not the rest after location, so it fits only a range that
    // starts at 0: location 2 in 10 units gives 8 < 10 and is refused.
    if (range.length == NotFound) range.length = length;
    if (range.location > length || length - range.location < range.length) {
      recorded = RegexErrors::exception(RXRangeException, "Range or index out of bounds.");
    } else if (length >= static_cast<std::size_t>(INT_MAX)) {
      recorded = RegexErrors::exception(RXRangeException, "String length exceeds INT_MAX.");
    }
  }

  std::unique_ptr<RXBlockEnumerationHelper> helper;
  std::u16string output;
  // An empty range at the start of the search range, so that the first gap is copied from there
  // and not from the start of the subject.
  Range previous{range.location, 0};
  if (!recorded) helper = RXBlockEnumerationHelper::create(q.regex, q.options, q.subject, range, q.error);
  if (helper) {
    RXCachedRegex& entry = helper->cachedRegex;
    // One slot for the whole match, one per group and one spare: two groups give four slots. count
    // is held to captureCount + 1 below, so the spare slot reads NotFound with an empty view.
    const std::size_t slots = static_cast<std::size_t>(entry.captureCount) + 2;
    std::vector<Range> blockRanges(slots, Range{NotFound, NotFound});
    // The views point into this storage, which the next match overwrites, so a block must copy any
    // string it wants to keep.
    std::vector<std::string> storage(slots);
    std::vector<std::string_view> views(slots);
    const bool passStrings = !(q.enumerationOptions & RXEnumerationNoStrings);
    const bool windowStrings = q.enumerationOptions & RXEnumerationWindowStrings;
    RXFindAll findAll{helper->scratchRanges, range, range, 1, 0, 0};

    for (;;) {
      const bool ran = RegexFinder::findRanges(entry, q.op, findAll, recorded, status);
      const std::vector<Range>& ranges = findAll.ranges;
      // Running out of ranges ends the run as finished. The breaks after the recorded assertions
      // below leave finished false, and matches then becomes -1.
      if (!ran || ranges.empty() || recorded || status != U_ZERO_ERROR) {
        finished = true;
        break;
      }
      // For subject a1b2 with the digits matched and a block returning #, this adds a before the
      // first match and b before the second, and the output ends as a#b#.
      if (q.blockOp == RXBlockOpReplace) appendUnits(output, helper->buffer, previous.end(), ranges[0].location);
      long count = static_cast<long>(ranges.size()) - findAll.tailRangesAdded;
      // A split's final piece is counted as a tail. When it is the only range, 1 - 1 = 0 would
      // hide it from the block, so it is passed as one piece.
      if (count == 0 && findAll.tailRangesAdded == 1 && (q.op & RXOpMask) == RXOpSplit) count = 1;
      if (count > entry.captureCount + 1) {
        recorded = RegexErrors::assertionRecord(kEnumerationFunction, __FILE__, __LINE__,
                                                "Invalid parameter not satisfying: "
                                                "passCaptureCountBlockArgument <= captureCountBlockArgument");
        break;
      }
      for (std::size_t i = 0; i < slots; ++i) {
        const bool present = static_cast<long>(i) < count;
        blockRanges[i] = present ? ranges[i] : Range{NotFound, NotFound};
        if (!present) {
          views[i] = std::string_view();
        } else if (windowStrings) {
          views[i] = helper->window(ranges[i]);
        } else if (passStrings) {
          storage[i] = RegexFinder::substring(entry, ranges[i]);
          views[i] = storage[i];
        }
      }
      bool stop = false;
      const std::string_view* strings = passStrings ? views.data() : nullptr;
      if (q.blockOp == RXBlockOpReplace && q.replacementBlock) {
        std::optional<std::string> replacement = (*q.replacementBlock)(count, strings, blockRanges.data(), stop);
        // A block that returns no value removes the match from the output.
        if (replacement) {
          std::u16string units;
          RegexText::toUtf16(*replacement, units);
          output += units;
        }
      } else if (q.blockOp == RXBlockOpEnumerate && q.enumerationBlock) {
        (*q.enumerationBlock)(count, strings, blockRanges.data(), stop);
      } else {
        recorded = RegexErrors::assertionRecord(kEnumerationFunction, __FILE__, __LINE__,
                                                "Unknown blockEnumerationOp code.");
        break;
      }
      matches += 1;
      // ranges refers to the helper's scratch storage, which the next find step uses again, so the
      // match is saved now.
      previous = ranges[0];
      findAll.tailRangesAdded = 0;
      findAll.searchRange = findAll.remainingRange;
      findAll.continuing = true;
      // The match that asked to stop is already counted and its replacement added; in replace mode
      // the text after it is copied unchanged below.
      if (stop) {
        finished = true;
        break;
      }
    }
  }
  if (!finished) matches = -1;

  if (q.blockOp == RXBlockOpReplace && finished && helper) {
    if (matches > 0) {
      appendUnits(output, helper->buffer, previous.end(), range.end());
      result.replaced = RegexText::toUtf8(reinterpret_cast<const UChar*>(output.data()), output.size());
    } else {
      // With no match the result is the searched range as it stands, not the whole subject.
      result.replaced = RegexFinder::substring(helper->cachedRegex, range);
    }
  }
  const bool noResult = q.blockOp == RXBlockOpReplace && finished && !result.replaced;
  // An error already stored, for instance while the helper was being created, is kept and not
  // overwritten.
  if ((!finished || noResult) && q.error && !RegexErrors::holdsError(q.error)) {
    RegexErrorDetails details;
    details.flags = RXErrorFlagSubjectRange | RXErrorFlagEnumerationOptions |
                    (q.blockOp == RXBlockOpReplace ? RXErrorFlagReplacedCount : 0u);
    details.pattern = q.regex;
    details.options = q.options;
    details.status = status;
    if (helper) {
      details.subject = helper->buffer.string;
    } else if (q.subject.data()) {
      details.subject = q.subject;
    }
    details.range = range;
    if (result.replaced) details.replaced = *result.replaced;
    details.replacedCount = matches;
    details.enumerationOptions = q.enumerationOptions;
    *q.error = RegexErrors::buildError(details, "An unexpected error occurred.");
  }
  // details may view the helper's text, so the helper has to live until buildError has copied it.
  // It is released before the throw below.
  helper.reset();
  RegexErrors::raiseDeferred(q.caller, recorded);
  result.matches = matches;
  result.finished = finished;
  result.range = range;
  return result;
}

}  // namespace veltrin::rx
