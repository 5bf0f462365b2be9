/*
 * Wraps the C library's regcomp, regexec and regfree for one match per call. The pattern is
 * compiled anew each time, and captures are copied out as strings before it is freed.
 */
#include "POSIXRegex.h"

#include <regex.h>

#include "platform/foundation/Text.h"

namespace veltrin {
namespace {

namespace text = platform::foundation::text;

// The C matcher reads zero-terminated text: a zero byte in either input would silently cut it.
bool holdsZeroByte(std::string_view s) { return s.find('\0') != std::string_view::npos; }

std::string validUtf8(std::string capture) {
  if (text::isValidUtf8(capture)) return capture;
  return text::fromUtf16(text::toUtf16(capture));
}

}  // namespace

bool matchesWithSubstring(std::string_view textIn, std::string_view patternIn, std::vector<std::string>* substrings) {
  if (holdsZeroByte(patternIn)) return false;
  const std::string pattern(patternIn);
  // Text from the first zero byte on is ignored, whereas a pattern holding one is refused.
  const std::string subject(textIn.substr(0, textIn.find('\0')));

  regex_t compiled;
  if (regcomp(&compiled, pattern.c_str(), REG_EXTENDED) != 0) return false;
  // Slot 0 holds the whole match, hence the extra element and the loop's start at 1.
  std::vector<regmatch_t> groups(compiled.re_nsub + 1);
  bool matched = regexec(&compiled, subject.c_str(), groups.size(), groups.data(), 0) == 0;
  if (matched && substrings) {
    for (std::size_t i = 1; i < groups.size(); ++i) {
      const regmatch_t& group = groups[i];
      // An unused group has offset -1; its empty entry keeps later captures at their positions.
      if (group.rm_so < 0 || group.rm_eo < group.rm_so) {
        substrings->emplace_back();
      } else {
        substrings->push_back(validUtf8(subject.substr(group.rm_so, group.rm_eo - group.rm_so)));
      }
    }
  }
  regfree(&compiled);
  return matched;
}

}  // namespace veltrin
