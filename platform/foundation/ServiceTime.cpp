/*
 * Turns the service's two time-stamp layouts into seconds since 1970 and back, with its own
 * calendar arithmetic. Reading makes a fresh Reader for one text: run walks the format and fills
 * the calendar fields and the offset, and seconds joins them through secondsFromCivil, which has a
 * meaning only once run has returned true. Writing goes the other way: write splits the seconds
 * into a day number and a second of the day, and civilFromDays turns the day number into a date.
 * Both directions count days from 1970-01-01 as day 0.
 */
#include "platform/foundation/ServiceTime.h"

#include <cmath>
#include <cstdio>
#include <string_view>

namespace platform::foundation {
namespace {

// Sunday is index 0, which the weekday arithmetic in write counts on; the first three letters of a
// name are its abbreviation in both directions.
const char* const kWeekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};

// ASCII letters alike in either case, in every locale (strncasecmp follows the locale's: a Turkish one
// leaves "I" and "i" apart).
bool startsWithName(std::string_view text, const char* name, std::size_t length) {
  if (text.size() < length) return false;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::size_t i = 0; i < length; ++i)
    if (lower(text[i]) != lower(name[i])) return false;
  return true;
}

// Days from 1970-01-01 to the date, for m in 1..12. Years are counted from 1 March, so a leap day
// comes last in its year and shifts no month. For 1970-01-01 the year is 1969, era 4, yoe 369, doy
// 306 and doe 135080; 4 * 146097 + 135080 - 719468 = 0.
long long daysFromCivil(long long y, unsigned m, unsigned d) {
  y -= m <= 2;
  // Division truncates toward zero, so negative years are shifted first to round down: y = -1
  // gives era -1 and yoe 399, keeping yoe in 0..399.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // March becomes month 0 and February month 11; the -3 wraps as an unsigned number and the sum
  // wraps back. (153 * month + 2) / 5 is the number of days before that month: 31 for April.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

// The inverse of daysFromCivil, through the same March-based years and 400-year eras.
void civilFromDays(long long z, long long& y, unsigned& m, unsigned& d) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Leap days are taken out before dividing by 365. Day 1460 is the leap day that ends year 3:
  // 1460 - 1 = 1459, and 1459 / 365 = 3, where a plain division would give 4.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<long long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  // January and February close the March-based year, so their calendar year is one higher.
  y += m <= 2;
}

int daysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

// A small strptime for the directives the service uses: %a %b %d %H %M %S %Y %z; a blank in the
// format matches any run of white space (also none), other characters match themselves.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  // Matches the whole text against the format and stops at the first mismatch, with the fields
  // before it already set. A '%' that ends the format is matched as a plain character.
  bool run(std::string_view format) {
    for (std::size_t f = 0; f < format.size(); ++f) {
      char c = format[f];
      if (c == ' ') {
        skipSpaces();
      } else if (c == '%' && f + 1 < format.size()) {
        if (!directive(format[++f])) return false;
      } else if (pos_ >= text_.size() || text_[pos_++] != c) {
        return false;
      }
    }
    skipSpaces();
    return pos_ == text_.size() && valid();
  }

  double seconds() const {
    // The fields are local to the offset, so it is subtracted: 13:08:45 +0200 is 11:08:45 GMT.
    return static_cast<double>(ServiceTime::secondsFromCivil(year_, month_, day_, hour_, minute_, second_) - offset_);
  }

 private:
  void skipSpaces() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r'))
      ++pos_;
  }

  // Skips white space, then takes at most maxDigits digits and leaves further ones for the next
  // part of the format. The callers ask for four digits at most, so value cannot overflow. out
  // keeps its old value on failure.
  bool number(int minDigits, int maxDigits, int low, int high, int& out) {
    skipSpaces();
    int value = 0, digits = 0;
    while (digits < maxDigits && pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
      value = value * 10 + (text_[pos_++] - '0');
      ++digits;
    }
    if (digits < minDigits || value < low || value > high) return false;
    out = value;
    return true;
  }

  // Full or three-letter name, any case; returns the index or -1.
  int name(const char* const* names, int count) {
    skipSpaces();
    std::string_view rest = text_.substr(pos_);
    // Full names go first: were "August" matched by its three letters, "ust" would be left over
    // and fail the rest of the format.
    for (int i = 0; i < count; ++i) {
      std::size_t full = std::char_traits<char>::length(names[i]);
      if (startsWithName(rest, names[i], full)) {
        pos_ += full;
        return i;
      }
    }
    for (int i = 0; i < count; ++i) {
      if (startsWithName(rest, names[i], 3)) {
        pos_ += 3;
        return i;
      }
    }
    return -1;
  }

  // Reads "Z", or a sign and two-digit hours with optional minutes: "+0530", "+05:30" and "+05"
  // are taken.
  bool offset() {
    skipSpaces();
    if (pos_ < text_.size() && text_[pos_] == 'Z') {
      ++pos_;
      offset_ = 0;
      return true;
    }
    if (pos_ >= text_.size() || (text_[pos_] != '+' && text_[pos_] != '-')) return false;
    int sign = text_[pos_++] == '-' ? -1 : 1;
    int hours = 0, minutes = 0;
    auto twoDigits = [&](int& out) {
      if (pos_ + 2 > text_.size() || text_[pos_] < '0' || text_[pos_] > '9' || text_[pos_ + 1] < '0' || text_[pos_ + 1] > '9')
        return false;
      out = (text_[pos_] - '0') * 10 + (text_[pos_ + 1] - '0');
      pos_ += 2;
      return true;
    };
    if (!twoDigits(hours)) return false;
    if (pos_ < text_.size() && text_[pos_] == ':') ++pos_;
    // A digit here must begin a full pair, so "+053" is refused.
    if (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9' && !twoDigits(minutes)) return false;
    if (hours > 23 || minutes > 59) return false;
    offset_ = sign * (hours * 3600 + minutes * 60);
    return true;
  }

  bool directive(char d) {
    switch (d) {
      case 'a': return name(kWeekdays, 7) >= 0;
      case 'b': {
        int m = name(kMonths, 12);
        // A failed lookup makes month_ 0, but run then stops at once and the value is not used.
        month_ = m + 1;
        return m >= 0;
      }
      case 'd': return number(1, 2, 1, 31, day_);
      case 'H': return number(1, 2, 0, 23, hour_);
      case 'M': return number(1, 2, 0, 59, minute_);
      // 60 admits a leap second, which secondsFromCivil carries over: 23:59:60 equals 00:00:00 of
      // the next day.
      case 'S': return number(1, 2, 0, 60, second_);
      case 'Y': return number(4, 4, 0, 9999, year_);
      case 'z': return offset();
      default: return false;
    }
  }

  // The month is checked first because daysInMonth uses it as an array index. The day can only be
  // judged here, as the year may come after it in the text.
  bool valid() const { return month_ >= 1 && month_ <= 12 && day_ <= daysInMonth(year_, month_); }

  std::string_view text_;
  std::size_t pos_ = 0;
  int year_ = 1970, month_ = 1, day_ = 1, hour_ = 0, minute_ = 0, second_ = 0, offset_ = 0;
};

std::optional<double> read(std::string_view text, std::string_view format) {
  Reader reader(text);
  if (!reader.run(format)) return std::nullopt;
  return reader.seconds();
}

std::string write(double seconds, bool searchStyle) {
  if (!std::isfinite(seconds)) return std::string();
  // floor, not a cast, for times before 1970: -0.5 becomes -1, which is 23:59:59 on 31 December
  // 1969.
  long long whole = static_cast<long long>(std::floor(seconds));
  // Rounds down for negative times too, so that secondOfDay stays in 0..86399: -1 gives day -1 and
  // second 86399.
  long long days = whole >= 0 ? whole / 86400 : -((-whole + 86399) / 86400);
  long long secondOfDay = whole - days * 86400;
  long long year;
  unsigned month, day;
  civilFromDays(days, year, month, day);
  // The inner remainder may be as low as -6; adding 11 makes it positive and shifts day 0 to 4,
  // Thursday. Day -1 gives 10 % 7 = 3, Wednesday.
  int weekday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  char wd[4] = {}, mon[4] = {};
  std::snprintf(wd, sizeof wd, "%.3s", kWeekdays[weekday]);
  std::snprintf(mon, sizeof mon, "%.3s", kMonths[month - 1]);
  int h = static_cast<int>(secondOfDay / 3600), mi = static_cast<int>(secondOfDay / 60 % 60), s = static_cast<int>(secondOfDay % 60);
  char out[96];
  if (searchStyle)
    std::snprintf(out, sizeof out, "%s, %02u %s %04lld %02d:%02d:%02d +0000", wd, day, mon, year, h, mi, s);
  else
    std::snprintf(out, sizeof out, "%s %s %02u %02d:%02d:%02d +0000 %04lld", wd, mon, day, h, mi, s, year);
  return out;
}

}  // namespace

long long ServiceTime::secondsFromCivil(int year, int month, int day, int hour, int minute, int second) {
  long long monthIndex = static_cast<long long>(month) - 1;
  // Months outside 1..12 are carried into the year, rounding down, because daysFromCivil needs a
  // real month. Month 13 of 2008 becomes January 2009, and month 0 becomes December 2007.
  long long y = year + (monthIndex >= 0 ? monthIndex / 12 : -((-monthIndex + 11) / 12));
  monthIndex -= (y - year) * 12;
  // Days are added to the first of the month, so an excess runs on: 31 February 2009 is 3 March.
  long long days = daysFromCivil(y, static_cast<unsigned>(monthIndex + 1), 1) + (static_cast<long long>(day) - 1);
  return days * 86400LL + hour * 3600LL + minute * 60LL + second;
}

std::optional<double> ServiceTime::parseCreatedAt(std::string_view text) { return read(text, "%a %b %d %H:%M:%S %z %Y"); }

std::optional<double> ServiceTime::parseSearchTime(std::string_view text) { return read(text, "%a, %d %b %Y %H:%M:%S %z"); }

// The comma after the weekday tells the formats apart: the first attempt fails on it, where a
// month name is due.
std::optional<double> ServiceTime::parse(std::string_view text) {
  if (auto created = parseCreatedAt(text)) return created;
  return parseSearchTime(text);
}

std::string ServiceTime::formatCreatedAt(double secondsSince1970) { return write(secondsSince1970, false); }

std::string ServiceTime::formatSearchTime(double secondsSince1970) { return write(secondsSince1970, true); }

}  // namespace platform::foundation
