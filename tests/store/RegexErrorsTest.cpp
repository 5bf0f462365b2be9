/*
 * Checks the two ways in which the layer reports trouble. A pattern that does not compile is an
 * ordinary result: the call returns its empty value and fills the Error if one was passed. A wrong
 * argument, or ICU failing during a replacement, raises a RegexException whose name gives the kind
 * and whose reason begins with the method called. The tests compare whole reasons where they can,
 * so the wording and the method names in them are part of what is fixed here.
 */
#include <gtest/gtest.h>

#include <unicode/utypes.h>

#include <functional>
#include <string>

#include "Classes/store/RegexErrors.h"
#include "Classes/store/RegexLayer.h"

namespace veltrin::rx {
namespace {

using platform::foundation::NotFound;

// Gives "<absent>" for a missing key and for a value that is not a string, so a failed lookup
// shows as a readable mismatch instead of a null dereference.
std::string text(const Error& error, const char* key) {
  const platform::foundation::Value* value = error.userInfo.get(key);
  return value && value->asString() ? value->asString()->str() : std::string("<absent>");
}

TEST(RegexErrorsTest, APatternThatDoesNotCompileGivesTheErrorWithoutRaising) {
  Error error;
  EXPECT_EQ(componentsMatchedByRegex("text", "ab(c", 0, RXWholeRange, 0, &error), std::nullopt);
  EXPECT_EQ(error.domain, RXICURegexErrorDomain);
  EXPECT_EQ(error.code, U_REGEX_MISMATCHED_PAREN);
  EXPECT_EQ(text(error, "NSLocalizedDescription"), "There was an error compiling the regular expression.");
  EXPECT_EQ(text(error, RXICURegexRegexErrorKey), "ab(c");
  EXPECT_EQ(text(error, RXICURegexErrorNameErrorKey), "U_REGEX_MISMATCHED_PAREN");
  ASSERT_NE(error.userInfo.get(RXICURegexLineErrorKey), nullptr);
  ASSERT_NE(error.userInfo.get(RXICURegexOffsetErrorKey), nullptr);
  // The missing parenthesis is noticed at the end of the pattern, so the text before the error is
  // the whole pattern.
  const std::string before = text(error, RXICURegexPreContextErrorKey);
  const std::string after = text(error, RXICURegexPostContextErrorKey);
  EXPECT_EQ(before, "ab(c");
  const std::string reason = text(error, RXLocalizedFailureReasonErrorKey);
  // rfind with position 0 can match only at the start, so this tests the beginning of the reason
  // and leaves the line number open.
  EXPECT_EQ(reason.rfind("The error U_REGEX_MISMATCHED_PAREN occurred at line ", 0), 0u) << reason;
  EXPECT_NE(reason.find(": " + before + "<<HERE>>" + after), std::string::npos) << reason;
  // Compiling does not involve the subject, so the error has no entry for it.
  EXPECT_EQ(error.userInfo.get(RXICURegexSubjectStringErrorKey), nullptr);
}

TEST(RegexErrorsTest, EveryFormReturnsItsEmptyValueForABadPattern) {
  // The lower bound 2 is above the upper bound 1, so the pattern cannot be compiled.
  const char* bad = "a{2,1}";
  EXPECT_EQ(componentsMatchedByRegex("aa", bad), std::nullopt);
  EXPECT_EQ(componentsSeparatedByRegex("aa", bad), std::nullopt);
  EXPECT_EQ(rangeOfRegex("aa", bad), Range{});
  EXPECT_FALSE(isMatchedByRegex("aa", bad));
  EXPECT_EQ(stringByMatching("aa", bad), std::nullopt);
  EXPECT_EQ(stringByReplacingOccurrencesOfRegex("aa", bad, "b"), std::nullopt);
  // -1 keeps a failure apart from 0, which is a valid count for a pattern without groups. The
  // replacement count below follows the same rule.
  EXPECT_EQ(captureCountForRegex(bad), -1);
  EXPECT_FALSE(isRegexValid(bad));
  std::string subject = "aa";
  EXPECT_EQ(replaceOccurrencesOfRegex(subject, bad, "b"), -1);
  // The failed replacement must leave the caller's string as it was.
  EXPECT_EQ(subject, "aa");
  EXPECT_FALSE(enumerateStringsMatchedByRegex("aa", bad, [](long, const std::string_view*, const Range*, bool&) {}));
}

TEST(RegexErrorsTest, APreviousErrorIsClearedBySuccess) {
  Error error;
  componentsMatchedByRegex("x", "(", 0, RXWholeRange, 0, &error);
  ASSERT_FALSE(error.domain.empty());
  // The same Error is passed again. An empty domain means no error, so a caller can reuse one
  // object without clearing it.
  EXPECT_TRUE(componentsMatchedByRegex("x", "x", 0, RXWholeRange, 0, &error));
  EXPECT_TRUE(error.domain.empty());
}

TEST(RegexErrorsTest, AnErrorWithoutStatusOrDescriptionSaysSo) {
  // Default details carry neither a status nor a position, and nullopt stands for a missing
  // pattern. The reason therefore names U_ZERO_ERROR and leaves out the "at line" part.
  Error error = RegexErrors::buildError(RegexErrorDetails{}, std::nullopt);
  EXPECT_EQ(text(error, "NSLocalizedDescription"), "No description of this error is available.");
  EXPECT_EQ(text(error, RXICURegexRegexErrorKey), "<NULL regex>");
  EXPECT_EQ(text(error, RXLocalizedFailureReasonErrorKey), "The error U_ZERO_ERROR occurred.");
}

// One wrong call with the exact exception name and reason it must raise.
struct RaiseCase {
  const char* what;
  // std::function lets lambdas of different types share one table.
  std::function<void()> call;
  const char* name;
  const char* reason;
};

TEST(RegexErrorsTest, ProgrammingErrorsRaiseTheDocumentedException) {
  // Its data pointer is null, which the layer treats as a missing argument; an empty string ""
  // would be a different case.
  const std::string_view missing;
  // Range{1, NotFound} is refused because NotFound means "to the end" only from 0. Range{2, 2}
  // would end at 4 in a text of 3 units, and it is reported although the pattern is bad too, so
  // the range is checked first. "(a)(b)" has captures 0 to 2, so 3 is not valid.
  const RaiseCase cases[] = {
      {"missing pattern", [&] { componentsMatchedByRegex("x", missing); }, RXInvalidArgumentException,
       "*** -[RegexLayer componentsMatchedByRegex:]: The regular expression argument is NULL."},
      {"missing pattern, class operation", [&] { captureCountForRegex(missing); }, RXInvalidArgumentException,
       "*** +[RegexLayer captureCountForRegex:]: The regular expression argument is NULL."},
      {"missing subject", [&] { rangeOfRegex(missing, "x"); }, RXInternalInconsistencyException,
       "*** -[RegexLayer rangeOfRegex:]: The match string argument is NULL."},
      {"missing template", [&] { stringByReplacingOccurrencesOfRegex("x", "x", missing); }, RXInvalidArgumentException,
       "*** -[RegexLayer stringByReplacingOccurrencesOfRegex:withString:]: The replacement string argument is NULL."},
      {"range past the end", [&] { componentsMatchedByRegex("abc", "x", Range{1, NotFound}); }, RXRangeException,
       "*** -[RegexLayer componentsMatchedByRegex:range:]: Range or index out of bounds."},
      {"range past the end, bad pattern too", [&] { isMatchedByRegex("abc", "(", Range{2, 2}); }, RXRangeException,
       "*** -[RegexLayer isMatchedByRegex:inRange:]: Range or index out of bounds."},
      {"capture past the count", [&] { rangeOfRegex("ab", "(a)(b)", 3); }, RXInvalidArgumentException,
       "*** -[RegexLayer rangeOfRegex:capture:]: The capture argument is not valid."},
      {"negative capture", [&] { componentsMatchedByRegex("ab", "(a)", -1); }, RXInvalidArgumentException,
       "*** -[RegexLayer componentsMatchedByRegex:capture:]: The capture argument is not valid."},
      {"enumeration options", [&] {
         enumerateStringsMatchedByRegex("a", "a", 0, RXWholeRange, nullptr,
                                        RXEnumerationNoStrings | RXEnumerationWindowStrings,
                                        [](long, const std::string_view*, const Range*, bool&) {});
       },
       RXInvalidArgumentException,
       "*** -[RegexLayer enumerateStringsMatchedByRegex:options:inRange:error:enumerationOptions:usingBlock:]: "
       "The RXRegexEnumerationOptions argument is not valid."},
  };
  for (const RaiseCase& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.call();
      // Reached only when the call returns normally, which would otherwise let the case pass
      // unnoticed.
      ADD_FAILURE() << "nothing raised";
    } catch (const RegexException& e) {
      EXPECT_EQ(e.name(), c.name);
      EXPECT_EQ(e.reason(), c.reason);
    }
  }
  // The lock was released before raising: the layer still answers.
  EXPECT_EQ(rangeOfRegex("ab", "(a)(b)", 2), (Range{1, 1}));
}

TEST(RegexErrorsTest, TheWholeSubjectRangeIsAccepted) {
  EXPECT_EQ(componentsMatchedByRegex("abc", "\\w", Range{0, NotFound}), (std::vector<std::string>{"a", "b", "c"}));
  // An empty range at the very end is still inside the text: 3 + 0 equals the length of "abc".
  EXPECT_NO_THROW(componentsMatchedByRegex("abc", "\\w", Range{3, 0}));
}

TEST(RegexErrorsTest, IcuFailingWhileReplacingRaisesTheLayersException) {
  try {
    // The pattern compiles but has one group, so "$2" refers to a group that does not exist. This
    // comes to light only when ICU builds the replacement, and is raised because it is not a
    // compile error.
    stringByReplacingOccurrencesOfRegex("ab", "(a)", "$2");
    ADD_FAILURE() << "nothing raised";
  } catch (const RegexException& e) {
    EXPECT_EQ(e.name(), RXICURegexException);
    EXPECT_EQ(e.reason(),
              "*** -[RegexLayer stringByReplacingOccurrencesOfRegex:withString:]: ICU regular expression error #8, "
              "U_INDEX_OUTOFBOUNDS_ERROR.");
    // The exception carries the pattern under the same key that compile errors use.
    const platform::foundation::Value* pattern = e.userInfo().get(RXICURegexRegexErrorKey);
    ASSERT_NE(pattern, nullptr);
    EXPECT_EQ(*pattern->asString(), "(a)");
  }
  std::string subject = "ab";
  // The form that changes its argument raises as well, and must do so before it has written
  // anything to the subject.
  EXPECT_THROW(replaceOccurrencesOfRegex(subject, "(a)", "$2"), RegexException);
  EXPECT_EQ(subject, "ab");
}

}  // namespace
}  // namespace veltrin::rx
