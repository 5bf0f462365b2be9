// Macro expansion of a snippet's text: clipboard, included snippets, dates with offsets, case and cursor.
#include <unicode/calendar.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <climits>
#include <map>
#include <memory>

#include "SXDelegateController.h"
#include "SXSnippet.h"
#include "SXSnippetsController.h"
#include "SXStringByDeletingFirstOccurenceOfString.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/TimeZone.h"
#include "platform/ui/Pasteboard.h"

namespace veltrin {

namespace text = platform::foundation::text;
using platform::foundation::Date;
using platform::foundation::DateFormatter;
using platform::foundation::NotFound;
using platform::foundation::TimeZone;

namespace {

// Pairs a percent code, as written in a snippet, with the date-formatter pattern that takes its
// place: "%d" becomes "dd", which prints the ninth as 09.
struct DateCode {
  const char16_t* code;
  const char16_t* pattern;
};

// Matching keeps the case, since "%m" is the month and "%M" the minute. The forms with a 1 drop
// the leading zero: at seven in the morning "%H" gives 07 and "%1H" gives 7.
constexpr DateCode kDateCodes[] = {
    {u"%Y", u"yyyy"}, {u"%y", u"yy"}, {u"%B", u"MMMM"}, {u"%b", u"MMM"}, {u"%m", u"MM"}, {u"%1m", u"M"},
    {u"%A", u"EEEE"}, {u"%a", u"EEE"}, {u"%d", u"dd"},  {u"%e", u"d"},   {u"%H", u"HH"}, {u"%I", u"hh"},
    {u"%1H", u"H"},   {u"%1I", u"h"},  {u"%M", u"mm"},  {u"%1M", u"m"},  {u"%S", u"ss"}, {u"%1S", u"s"},
    {u"%p", u"a"},
};

bool isAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The length never changes, so a position found in the lowered copy also holds in the original.
std::u16string asciiLower(std::u16string_view s) {
  std::u16string out(s);
  for (auto& c : out)
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
  return out;
}

bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// Reads an integer as the platform's scanner does: white space skipped, an optional sign, digits.
bool scanInteger(std::u16string_view s, std::size_t pos, long long& value, std::size_t& end) {
  while (pos < s.size() && isBlank(s[pos])) ++pos;
  bool negative = false;
  if (pos < s.size() && (s[pos] == u'+' || s[pos] == u'-')) negative = s[pos++] == u'-';
  if (pos >= s.size() || !isAsciiDigit(s[pos])) return false;
  long long v = 0;
  while (pos < s.size() && isAsciiDigit(s[pos])) {
    // Saturates instead of overflowing: below LLONG_MAX / 10 another digit still fits, and from
    // there on the value sticks at LLONG_MAX, which can also be negated.
    if (v < LLONG_MAX / 10) v = v * 10 + (s[pos] - u'0');
    else v = LLONG_MAX;
    ++pos;
  }
  value = negative ? -v : v;
  end = pos;
  return true;
}

// The base date moved by `amount` units of the calendar in the program's zone; none for another unit.
std::optional<Date> addUnits(Date base, char16_t unit, long long amount) {
  UCalendarDateFields field;
  switch (unit) {
    case u'Y': field = UCAL_YEAR; break;
    case u'M': field = UCAL_MONTH; break;
    case u'D': field = UCAL_DAY_OF_MONTH; break;
    case u'h': field = UCAL_HOUR_OF_DAY; break;
    case u'm': field = UCAL_MINUTE; break;
    case u's': field = UCAL_SECOND; break;
    default: return std::nullopt;
  }
  UErrorCode status = U_ZERO_ERROR;
  // The calendar adopts the zone it is given and deletes it later, hence the clone.
  std::unique_ptr<icu::Calendar> calendar(
      icu::Calendar::createInstance(TimeZone::defaultZone().icuZone().clone(), icu::Locale("en_US"), status));
  if (U_FAILURE(status) || !calendar) return base;
  calendar->setTime(base.timeIntervalSince1970() * 1000.0, status);
  // ICU counts in 32 bits, so a larger amount is clamped rather than wrapped round to the opposite
  // sign.
  int32_t n = int32_t(std::clamp<long long>(amount, INT32_MIN, INT32_MAX));
  calendar->add(field, n, status);
  UDate moved = calendar->getTime(status);
  // A calendar failure gives the unmoved date, not none, because teReplace takes none to mean that
  // the unit letter is unknown.
  if (U_FAILURE(status)) return base;
  return Date(moved / 1000.0);
}

std::string formatDate(const std::u16string& pattern, Date date) {
  // Formatters are dear to make; the same few patterns come back at every expansion.
  static std::map<std::u16string, std::unique_ptr<DateFormatter>> cache;
  auto it = cache.find(pattern);
  if (it == cache.end()) {
    // Patterns come from snippet text, so their number has no natural limit; dropping all 64 keeps
    // the cache bounded and costs only a rebuild.
    if (cache.size() >= 64) cache.clear();
    auto formatter = std::make_unique<DateFormatter>();
    formatter->setDateFormat(text::fromUtf16(pattern));
    it = cache.emplace(pattern, std::move(formatter)).first;
  }
  return it->second->stringFromDate(date);
}

// Changes the case of the first code point only, taking a surrogate pair as one character.
std::u16string changeFirst(std::u16string s, bool upper) {
  if (s.empty()) return s;
  char32_t c = s[0];
  std::size_t width = 1;
  if (c >= 0xD800 && c <= 0xDBFF && s.size() > 1 && s[1] >= 0xDC00 && s[1] <= 0xDFFF) {
    // Joins the pair: D801 DC28 gives 0x10000 + 0x400 + 0x28 = 0x10428, whose upper case 0x10400
    // is split again below into D801 DC00.
    c = 0x10000 + ((c - 0xD800) << 10) + (s[1] - 0xDC00);
    width = 2;
  }
  char32_t changed = char32_t(upper ? u_toupper(UChar32(c)) : u_tolower(UChar32(c)));
  std::u16string replacement;
  if (changed >= 0x10000) {
    replacement += char16_t(0xD800 + ((changed - 0x10000) >> 10));
    replacement += char16_t(0xDC00 + ((changed - 0x10000) & 0x3FF));
  } else {
    replacement += char16_t(changed);
  }
  return s.replace(0, width, replacement);
}

}  // namespace

// Picks the case conversion, lets teReplace expand the macros, then finds and removes the cursor
// mark. It is re-entered through teReplace for each included snippet, with linkChain_ holding the
// snippets now being expanded.
void SXDelegateController::formatPlainText(std::string& plain, std::optional<platform::foundation::Data>* formatted,
                                           std::size_t* cursor, const std::shared_ptr<SXSnippet>& snippet,
                                           const std::string& abbreviation, int abbreviationMode) {
  // A snippet that is already being expanded yields empty text, which ends include loops: if A
  // includes B and B includes A, the inner A vanishes.
  if (snippet && std::find(linkChain_.begin(), linkChain_.end(), snippet) != linkChain_.end()) {
    plain.clear();
    if (formatted) formatted->reset();
    if (cursor) *cursor = NotFound;
    return;
  }
  // An empty chain means this is the outermost call, so the byte budget starts afresh; nested
  // calls go on drawing from the same budget.
  if (linkChain_.empty()) expansionBytes_ = 0;
  if (snippet) linkChain_.push_back(snippet);
  int caseMode = 0;
  // Only text wholly in lower case follows the case of the abbreviation; text with capitals of its
  // own stays as written. "BRB" selects 1 (all upper), "Brb" or a lone "B" selects 2 (first letter
  // upper), "brb" selects 3 (first letter lower).
  if (abbreviationMode == 2 && plain == text::lowercase(plain)) {
    if (abbreviation == text::uppercase(abbreviation) && text::utf16Length(abbreviation) > 1) {
      caseMode = 1;
    } else {
      std::u16string a = text::toUtf16(abbreviation);
      std::u16string first = a.substr(0, a.size() > 1 && a[0] >= 0xD800 && a[0] <= 0xDBFF ? 2 : 1);
      caseMode = !a.empty() && first == changeFirst(first, true) ? 2 : 3;
    }
  }
  // The host's zone may have changed since the last expansion.
  TimeZone::resetSystemTimeZone();
  std::u16string work = text::toUtf16(plain);
  teReplace(work, Date::now(), caseMode);
  // The search has to follow the expansion, which changes lengths: in "%Y%|" the mark stands at 2
  // before and at 4 after the year is filled in. As the mark itself is then deleted, its index is
  // the caret's place in the finished text.
  std::size_t mark = work.find(u"%|");
  if (cursor) *cursor = mark == std::u16string::npos ? NotFound : mark;
  plain = SXStringByDeletingFirstOccurenceOfString(text::fromUtf16(work), "%|");
  // Must match the push above, or a later include of the same snippet would be taken for a loop
  // and come out empty.
  if (snippet && !linkChain_.empty()) linkChain_.pop_back();
}

// Copies the text from left to right into a second string, replacing each percent token on the
// way. Replacements are not scanned again, so "%Y" inside clipboard text stays as it is. The case
// conversion comes last and covers everything that was inserted.
void SXDelegateController::teReplace(std::u16string& x, Date baseDate, int caseConversionMode) {
  Date working = baseDate;
  const std::size_t n = x.size();
  std::u16string out;
  out.reserve(n);
  std::size_t scan = 0;
  while (scan < n) {
    std::size_t p = x.find(u'%', scan);
    if (p == std::u16string::npos) {
      out.append(x, scan, std::u16string::npos);
      break;
    }
    out.append(x, scan, p - scan);
    std::size_t end = p + 1;
    bool hasOffset = false;
    if (end < n && x[end] == u'%') {
      ++end;
    } else {
      while (end < n && isAsciiDigit(x[end])) ++end;
      while (end < n && isAsciiLetter(x[end])) ++end;
      // An offset prints nothing and sets the date for the date codes after it: "%@+1D%d" gives
      // tomorrow's day. It counts from baseDate, not from the previous offset, so "%@+1D" followed
      // by "%@+2D" means two days, not three.
      if (end < n && x[end] == u'@') {
        hasOffset = true;
        ++end;
        while (end < n && (x[end] == u'+' || x[end] == u'-')) {
          long long amount = 0;
          std::size_t after = 0;
          std::size_t at = end;
          while (at < n && !scanInteger(x, at, amount, after)) {
            // Every place inside a run of blanks reads the same as the run's end: go there at once.
            if (isBlank(x[at])) {
              while (at < n && isBlank(x[at])) ++at;
            } else {
              ++at;
            }
          }
          if (at >= n || after >= n) {
            end = n;  // the offset runs into the end of the text: nothing changes
            break;
          }
          auto moved = addUnits(baseDate, x[after], amount);
          working = moved.value_or(baseDate);
          if (moved) {
            end = after + 1;
            break;
          }
          // The unit letter was unknown, so the date is back at the base; the loop tries again
          // only if another sign follows, as in "%@+1+2D", which ends up two days ahead.
          end = after;
        }
      }
    }
    // The sign is kept and scanning resumes right after it; this is how the cursor mark "%|"
    // survives until formatPlainText looks for it.
    if (end - p == 1) {  // a lone "%"
      out += u'%';
      scan = p + 1;
      continue;
    }
    if (hasOffset) {  // an offset token only moves the date
      scan = end;
      continue;
    }
    std::u16string token = x.substr(p, end - p);
    std::u16string lower = asciiLower(token);
    std::u16string replacement;
    if (token == u"%%") {
      replacement = u"%";
    } else if (lower.rfind(u"%clipboard", 0) == 0 || lower.rfind(u"%pasteboard", 0) == 0) {
      // Letters that run on after the macro name belong to the token and are kept: "%clipboards"
      // gives the clipboard text followed by "s".
      std::size_t skip = lower.rfind(u"%clipboard", 0) == 0 ? 10 : 11;
      replacement = text::toUtf16(platform::ui::Pasteboard::generalPasteboard().string().value_or(""));
      replacement += token.substr(skip);
    } else {
      bool included = false;
      // In "%snippet:sig%" the token ends at the colon, index 8; the closing sign is at 12, so the
      // name is the 3 characters from 9 and scanning goes on at 13.
      if (lower == u"%snippet" && end < n && x[end] == u':') {
        std::size_t close = x.find(u'%', end + 1);
        if (close != std::u16string::npos && close > end + 1) {
          std::u16string name = x.substr(end + 1, close - end - 1);
          std::u16string literal = u"%snippet:" + name + u"%";
          end = close + 1;
          included = true;
          auto& store = SXSnippetsController::snippetsController();
          std::vector<std::shared_ptr<SXSnippet>> found;
          // Past either limit the lookup is skipped and the macro stays in the text literally,
          // just as for an unknown abbreviation. The budget is checked before an include, so the
          // last one may still overshoot it.
          if (linkChain_.size() < kMaximumIncludeDepth && expansionBytes_ <= kMaximumExpansionBytes)
            found = store.snippetsForAbbreviation(std::u16string_view(name));
          if (found.empty()) {
            replacement = literal;
          } else {
            auto s = found.front();
            std::string inner = s->plainSnippetReplacementWithSimplifications(false);
            // No cursor is asked for, but the call still removes the included snippet's first
            // mark, so that mark can't become the caret of the outer text.
            formatPlainText(inner, nullptr, nullptr, s, text::fromUtf16(name), s->abbreviationMode());
            // The size is taken after expansion, so text nested several levels deep counts once
            // for each level.
            expansionBytes_ += inner.size();
            replacement = text::toUtf16(inner);
          }
        } else if (close == std::u16string::npos) {
          end = n;
          token = x.substr(p);
        }
      }
      if (!included) {
        std::u16string pattern = token;
        for (const auto& code : kDateCodes) {
          std::u16string_view c(code.code);
          for (std::size_t at = pattern.find(c); at != std::u16string::npos; at = pattern.find(c, at)) {
            pattern.replace(at, c.size(), code.pattern);
            at += std::char_traits<char16_t>::length(code.pattern);
          }
        }
        replacement = text::toUtf16(formatDate(pattern, working));
        if (replacement == u"%%") replacement = u"%";
      }
    }
    out += replacement;
    scan = end;
  }
  x = std::move(out);
  if (x.empty()) return;
  // Mode 0 leaves the text alone.
  switch (caseConversionMode) {
    case 1: x = text::toUtf16(text::uppercase(text::fromUtf16(x))); break;
    case 2: x = changeFirst(std::move(x), true); break;
    case 3: x = changeFirst(std::move(x), false); break;
    default: break;
  }
}

}  // namespace veltrin
