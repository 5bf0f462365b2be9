/*
 * Turns failures into exceptions and error objects. exception, assertionRecord and icuException
 * only describe a failure as data, so code that holds a lock or other resources can record it and
 * clean up first; raiseDeferred throws it later, adding the caller's class and method to messages
 * that are not assertions. raise throws at once. buildUserInfo makes the dictionary of details
 * used by both errors and ICU exceptions, and buildError adds a domain, code and description.
 */
#include "Classes/store/RegexErrors.h"

#include <unicode/parseerr.h>
#include <unicode/ustring.h>

#include <cstdio>
#include <utility>

#include "Classes/store/RegexException.h"
#include "platform/foundation/Log.h"

namespace veltrin::rx {

using platform::foundation::Dictionary;
using platform::foundation::Error;
using platform::foundation::Value;

namespace {

std::string icuErrorText(UErrorCode status) {
  char text[160];
  std::snprintf(text, sizeof text, "ICU regular expression error #%d, %s.", static_cast<int>(status),
                u_errorName(status));
  return text;
}

std::string contextText(const UChar* context) {
  std::string out;
  int32_t length = u_strlen(context);
  if (length == 0) return out;
  // Three bytes per UTF-16 unit are enough: a single unit needs at most 3, and a surrogate pair
  // takes 4 for its two units. A lone surrogate becomes U+FFFD, which is also 3 bytes.
  out.resize(static_cast<std::size_t>(length) * 3);
  int32_t written = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &written, context, length, 0xFFFD, nullptr,
                     &status);
  // A failed conversion gives an empty context instead of half-written bytes.
  out.resize(U_SUCCESS(status) ? static_cast<std::size_t>(written) : 0);
  return out;
}

}  // namespace

std::string RegexErrors::methodPrefixedReason(const RegexCaller& caller, std::string_view message) {
  // Class method bar: of Foo gives "*** +[Foo bar:]: " before the message. Missing names become
  // placeholders, since a null pointer must not be added to a std::string.
  std::string reason = "*** ";
  reason += caller.classMethod ? '+' : '-';
  reason += '[';
  reason += caller.className ? caller.className : "<NULL>";
  reason += ' ';
  reason += caller.selector ? caller.selector : ":NULL:";
  reason += "]: ";
  reason += message;
  return reason;
}

RecordedException RegexErrors::exception(const char* name, std::string message) {
  RecordedException recorded;
  recorded.name = name;
  recorded.message = std::move(message);
  return recorded;
}

RecordedException RegexErrors::assertionRecord(const char* function, const char* file, long line,
                                               std::string description) {
  RecordedException recorded;
  recorded.assertion = true;
  recorded.name = RXInternalInconsistencyException;
  recorded.message = std::move(description);
  recorded.function = function;
  recorded.file = file;
  recorded.line = line;
  return recorded;
}

RecordedException RegexErrors::icuException(std::string_view pattern, RXRegexOptions options, UErrorCode status) {
  // No parse position is filled in, so the failure reason in the dictionary takes its short form.
  RegexErrorDetails details;
  details.pattern = pattern;
  details.options = options;
  details.status = status;
  RecordedException recorded = exception(RXICURegexException, icuErrorText(status));
  recorded.userInfo = buildUserInfo(details);
  return recorded;
}

void RegexErrors::raise(const RegexCaller& caller, const char* name, std::string_view message) {
  throw RegexException(name, methodPrefixedReason(caller, message));
}

void RegexErrors::raiseDeferred(const RegexCaller& caller, const Recorded& recorded) {
  // An empty record returns normally, so callers can call this on every path.
  if (!recorded) return;
  if (recorded->assertion) {
    // A failed internal assertion: logged where it happened, raised with its description.
    char where[64];
    std::snprintf(where, sizeof where, ":%ld", recorded->line);
    platform::foundation::log("*** Assertion failure in " + recorded->function + ", " + recorded->file + where);
    Dictionary info;
    info.set("function", recorded->function);
    info.set("file", recorded->file);
    info.set("line", recorded->line);
    // An assertion's description goes out without the method prefix; function, file and line
    // travel in the dictionary instead.
    throw RegexException(RXInternalInconsistencyException, recorded->message, std::move(info));
  }
  throw RegexException(recorded->name, methodPrefixedReason(caller, recorded->message), recorded->userInfo);
}

Dictionary RegexErrors::buildUserInfo(const RegexErrorDetails& d) {
  Dictionary info;
  const char* errorName = u_errorName(d.status);
  info.set(RXICURegexRegexErrorKey, d.pattern ? std::string(*d.pattern) : std::string("<NULL regex>"));
  info.set(RXICURegexRegexOptionsErrorKey, static_cast<unsigned long long>(d.options));
  info.set(RXICURegexErrorCodeErrorKey, static_cast<long long>(d.status));
  info.set(RXICURegexErrorNameErrorKey, errorName);
  if (d.subject) info.set(RXICURegexSubjectStringErrorKey, std::string(*d.subject));
  // The range, replaced count and enumeration options depend on flags because a plain value cannot
  // show that it was never set: a count of 0 may be a real result.
  if (d.flags & RXErrorFlagSubjectRange) {
    Dictionary range;
    range.set("location", static_cast<unsigned long long>(d.range.location));
    range.set("length", static_cast<unsigned long long>(d.range.length));
    info.set(RXICURegexSubjectRangeErrorKey, std::move(range));
  }
  if (d.replacement) info.set(RXICURegexReplacementStringErrorKey, std::string(*d.replacement));
  if (d.replaced) info.set(RXICURegexReplacedStringErrorKey, std::string(*d.replaced));
  if (d.flags & RXErrorFlagReplacedCount) info.set(RXICURegexReplacedCountErrorKey, static_cast<long long>(d.replacedCount));
  if (d.flags & RXErrorFlagEnumerationOptions) {
    info.set(RXICURegexEnumerationOptionsErrorKey, static_cast<unsigned long long>(d.enumerationOptions));
  }
  std::string failureReason;
  // RegexCache::compileInto stores -1 here before it calls ICU, so a line still at -1 means no
  // position is known and the short reason is used.
  if (d.parseError && d.parseError->line != -1) {
    std::string before = contextText(d.parseError->preContext);
    std::string after = contextText(d.parseError->postContext);
    info.set(RXICURegexLineErrorKey, static_cast<long long>(d.parseError->line));
    info.set(RXICURegexOffsetErrorKey, static_cast<long long>(d.parseError->offset));
    info.set(RXICURegexPreContextErrorKey, before);
    info.set(RXICURegexPostContextErrorKey, after);
    char head[160];
    std::snprintf(head, sizeof head, "The error %s occurred at line %d, column %d: ", errorName,
                  static_cast<int>(d.parseError->line), static_cast<int>(d.parseError->offset));
    // The contexts are joined outside the fixed buffer, so its 160 bytes do not limit them.
    // Contexts "a(" and "b" end the reason with "a(<<HERE>>b".
    failureReason = head + before + "<<HERE>>" + after;
  } else {
    failureReason = std::string("The error ") + errorName + " occurred.";
  }
  info.set(RXLocalizedFailureReasonErrorKey, failureReason);
  return info;
}

Error RegexErrors::buildError(const RegexErrorDetails& details, std::optional<std::string_view> description) {
  std::string text;
  // A given description wins, even an empty one; next comes the ICU text for any nonzero status,
  // warnings included.
  if (description) {
    text = *description;
  } else if (details.status != U_ZERO_ERROR) {
    text = icuErrorText(details.status);
  } else {
    text = "No description of this error is available.";
  }
  Error error;
  error.domain = RXICURegexErrorDomain;
  error.code = details.status;
  error.userInfo = buildUserInfo(details);
  // This must follow the assignment above, which replaces the whole dictionary.
  error.userInfo.set(platform::foundation::kLocalizedDescriptionKey, text);
  return error;
}

}  // namespace veltrin::rx
