#pragma once
// The service's two time-stamp formats, read with the offset they carry:
//   created_at of statuses, users and messages: "%a %b %d %H:%M:%S %z %Y"  ("Wed Aug 27 13:08:45 +0000 2008")
//   search results:                             "%a, %d %b %Y %H:%M:%S %z" ("Wed, 27 Aug 2008 13:08:45 +0000")
// Calendar arithmetic is done here (proleptic Gregorian, like timegm), so neither the TZ variable nor the
// process's local zone is ever consulted. Names are English and read without regard to case; the
// weekday is not checked against the date.
#include <optional>
#include <string>
#include <string_view>

namespace platform::foundation {

class ServiceTime {
 public:
  // Seconds since 1970; nullopt for anything that does not match (trailing white space is allowed).
  static std::optional<double> parseCreatedAt(std::string_view text);
  static std::optional<double> parseSearchTime(std::string_view text);
  // Either format.
  static std::optional<double> parse(std::string_view text);

  // GMT, with "+0000"; "" for a time that is not finite.
  static std::string formatCreatedAt(double secondsSince1970);
  static std::string formatSearchTime(double secondsSince1970);

  // timegm: seconds since 1970 of a GMT calendar time; fields out of range roll over as timegm's do.
  static long long secondsFromCivil(int year, int month, int day, int hour, int minute, int second);
};

}  // namespace platform::foundation
