/*
 * Turns dates into text and back through one ICU formatter that is built when first needed. The
 * instance setters store a setting and drop format_; the next stringFromDate, dateFromString or,
 * with styles, dateFormat goes through formatter(), which builds it again. That const method
 * writes format_ and formatZone_, so two threads must not use one object at the same time without
 * a lock. The mutex here guards the default locale alone.
 */
#include "platform/foundation/DateFormatter.h"

#include <unicode/calendar.h>
#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/uchar.h>

#include <mutex>

namespace platform::foundation {
namespace {

std::mutex gLocaleMutex;
std::string gDefaultLocale = "en_US";

icu::UnicodeString toIcu(std::string_view s) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

// ICU scales a fractional-second field by a power of ten kept in 32 bits, which wraps to zero and is
// divided by once the field has 35 digits: the process dies of SIGFPE. No date has that many digits in
// a row, in any script, so such text is refused before ICU sees it.
constexpr int32_t kMaxDigitRun = 32;

// A run of 32 digits passes and the 33rd refuses the text; any other character sets the count back
// to zero. The loop steps by code point, so a digit that takes two UTF-16 units is still counted
// once.
bool hasOverlongDigitRun(const icu::UnicodeString& text) {
  int32_t run = 0;
  for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
    run = u_isdigit(text.char32At(i)) ? run + 1 : 0;
    if (run > kMaxDigitRun) return true;
  }
  return false;
}

std::string toUtf8(const icu::UnicodeString& s) {
  std::string out;
  s.toUTF8String(out);
  return out;
}

icu::DateFormat::EStyle icuStyle(DateFormatter::Style style) {
  switch (style) {
    case DateFormatter::Style::Short: return icu::DateFormat::kShort;
    case DateFormatter::Style::Medium: return icu::DateFormat::kMedium;
    case DateFormatter::Style::Long: return icu::DateFormat::kLong;
    case DateFormatter::Style::Full: return icu::DateFormat::kFull;
    case DateFormatter::Style::None: break;
  }
  return icu::DateFormat::kNone;
}

}  // namespace

DateFormatter::DateFormatter() = default;
DateFormatter::~DateFormatter() = default;
DateFormatter::DateFormatter(DateFormatter&&) noexcept = default;
DateFormatter& DateFormatter::operator=(DateFormatter&&) noexcept = default;

void DateFormatter::setDateFormat(std::string pattern) {
  pattern_ = std::move(pattern);
  usesStyles_ = false;
  // Both styles go back to None, so a later setDateStyle alone does not bring back an earlier time
  // style.
  dateStyle_ = timeStyle_ = Style::None;
  format_.reset();
}

std::string DateFormatter::dateFormat() const {
  if (!usesStyles_) return pattern_;
  icu::SimpleDateFormat* f = formatter();
  if (!f) return std::string();
  icu::UnicodeString pattern;
  f->toPattern(pattern);
  return toUtf8(pattern);
}

void DateFormatter::setDateStyle(Style style) {
  dateStyle_ = style;
  // pattern_ keeps its old text but is ignored from here on, until setDateFormat clears
  // usesStyles_.
  usesStyles_ = true;
  format_.reset();
}

void DateFormatter::setTimeStyle(Style style) {
  timeStyle_ = style;
  usesStyles_ = true;
  format_.reset();
}

void DateFormatter::setLocale(std::string identifier) {
  locale_ = std::move(identifier);
  format_.reset();
}

std::string DateFormatter::locale() const { return locale_ ? *locale_ : defaultLocale(); }

void DateFormatter::setTimeZone(const TimeZone& zone) {
  zone_ = zone;
  format_.reset();
}

TimeZone DateFormatter::timeZone() const { return zone_ ? *zone_ : TimeZone::defaultZone(); }

void DateFormatter::setAMSymbol(std::string symbol) {
  amSymbol_ = std::move(symbol);
  format_.reset();
}

void DateFormatter::setPMSymbol(std::string symbol) {
  pmSymbol_ = std::move(symbol);
  format_.reset();
}

void DateFormatter::setDefaultLocale(std::string identifier) {
  std::lock_guard<std::mutex> lock(gLocaleMutex);
  gDefaultLocale = std::move(identifier);
}

std::string DateFormatter::defaultLocale() {
  std::lock_guard<std::mutex> lock(gLocaleMutex);
  return gDefaultLocale;
}

icu::SimpleDateFormat* DateFormatter::formatter() const {
  TimeZone zone = timeZone();
  // setTimeZone has already dropped format_ when a zone is set here, so only the default zone,
  // which can change without this object being told, needs comparing by name.
  if (format_ && !zone_ && formatZone_ != zone.name()) format_.reset();  // the default zone changed
  if (format_) return format_.get();
  if (usesStyles_ ? (dateStyle_ == Style::None && timeStyle_ == Style::None) : pattern_.empty()) return nullptr;

  icu::Locale loc = icu::Locale::createCanonical(locale().c_str());
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::SimpleDateFormat> f;
  if (usesStyles_) {
    std::unique_ptr<icu::DateFormat> styled(
        icu::DateFormat::createDateTimeInstance(icuStyle(dateStyle_), icuStyle(timeStyle_), loc));
    auto* simple = dynamic_cast<icu::SimpleDateFormat*>(styled.get());
    if (!simple) return nullptr;
    // Ownership is given up only once the cast has succeeded; on the early return above, styled
    // still frees the object.
    styled.release();
    f.reset(simple);
  } else {
    f = std::make_unique<icu::SimpleDateFormat>(toIcu(pattern_), loc, status);
    if (U_FAILURE(status)) return nullptr;
  }
  f->setTimeZone(zone.icuZone());
  // Strict parsing refuses impossible fields such as month 13 instead of rolling them over into
  // the next year.
  f->setLenient(false);
  if (amSymbol_ || pmSymbol_) {
    // The formatter hands out its symbols as const, so a copy is edited and then adopted.
    // setAmPmStrings replaces both texts, which is why the locale's own text fills in for a symbol
    // that was not set.
    auto symbols = std::make_unique<icu::DateFormatSymbols>(*f->getDateFormatSymbols());
    int32_t count = 0;
    const icu::UnicodeString* current = symbols->getAmPmStrings(count);
    icu::UnicodeString ampm[2] = {count > 0 ? current[0] : icu::UnicodeString("AM"),
                                  count > 1 ? current[1] : icu::UnicodeString("PM")};
    if (amSymbol_) ampm[0] = toIcu(*amSymbol_);
    if (pmSymbol_) ampm[1] = toIcu(*pmSymbol_);
    symbols->setAmPmStrings(ampm, 2);
    f->adoptDateFormatSymbols(symbols.release());
  }
  formatZone_ = zone.name();
  format_ = std::move(f);
  return format_.get();
}

std::string DateFormatter::stringFromDate(Date date) const {
  icu::SimpleDateFormat* f = formatter();
  if (!f) return std::string();
  icu::UnicodeString out;
  f->format(date.timeIntervalSince1970() * 1000.0, out);
  return toUtf8(out);
}

std::optional<Date> DateFormatter::dateFromString(std::string_view text) const {
  icu::SimpleDateFormat* f = formatter();
  if (!f || text.empty()) return std::nullopt;
  icu::UnicodeString input = toIcu(text);
  if (hasOverlongDigitRun(input)) return std::nullopt;
  icu::ParsePosition position(0);
  UDate parsed = f->parse(input, position);
  // The parse must consume the whole input: with "MM/dd/yy", the text "01/02/24x" stops at index 8
  // of 9 and gives nullopt.
  if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) return std::nullopt;
  // ICU counts in milliseconds, so 1500.0 becomes 1.5 seconds.
  return Date(parsed / 1000.0);
}

}  // namespace platform::foundation
