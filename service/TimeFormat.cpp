/*
 * Writes Unix times in the service's date formats and reads HTTP dates back. The writers share one
 * path: utc() splits the time into calendar fields, and snprintf lays them out with the English
 * names from the tables here, not strftime's locale-dependent ones. parseHttp goes the other way,
 * using the same month table and timegm.
 */
#include "TimeFormat.h"

#include <cstdio>
#include <ctime>
#include <string_view>

namespace veltrin::service {
namespace {

// Indexed by tm_wday, where 0 is Sunday, so the order matters.
const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// gmtime_r fills the caller's own struct, whereas gmtime would share a static one between threads.
std::tm utc(int64_t unixTime) {
  std::time_t t = static_cast<std::time_t>(unixTime);
  std::tm tm{};
  gmtime_r(&t, &tm);
  return tm;
}

}  // namespace

// 1288018190 gives "Mon Oct 25 14:49:50 +0000 2010". tm_year counts from 1900, hence the addition.
std::string TimeFormat::rest(int64_t unixTime) {
  std::tm tm = utc(unixTime);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s %s %02d %02d:%02d:%02d +0000 %04d", kDays[tm.tm_wday], kMonths[tm.tm_mon],
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_year + 1900);
  return buf;
}

std::string TimeFormat::search(int64_t unixTime) {
  std::tm tm = utc(unixTime);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d +0000", kDays[tm.tm_wday], tm.tm_mday,
                kMonths[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

// Seconds are dropped, so all times within one minute give the same key. tm_mon starts at 0, hence
// the + 1.
std::string TimeFormat::minute(int64_t unixTime) {
  std::tm tm = utc(unixTime);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min);
  return buf;
}

std::string TimeFormat::iso(int64_t unixTime) {
  std::tm tm = utc(unixTime);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

std::string TimeFormat::http(int64_t unixTime) {
  std::tm tm = utc(unixTime);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[tm.tm_wday], tm.tm_mday,
                kMonths[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

std::optional<int64_t> TimeFormat::parseHttp(const std::string& text) {
  char day[4] = {}, month[4] = {};
  int date = 0, year = 0, hour = 0, minute = 0, second = 0, used = 0;
  // %n is not counted among the 7 conversions and is reached only once " GMT" has matched.
  // Otherwise used stays 0, so a missing zone fails the length test, as does trailing text.
  if (std::sscanf(text.c_str(), "%3[A-Za-z], %2d %3[A-Za-z] %4d %2d:%2d:%2d GMT%n", day, &date, month, &year, &hour,
                  &minute, &second, &used) != 7 ||
      used != static_cast<int>(text.size())) {
    return std::nullopt;
  }
  int monthIndex = -1;
  for (int i = 0; i < 12; ++i) {
    // The match is case-sensitive: "oct" leaves monthIndex at -1 and the date is refused.
    if (std::string_view(month) == kMonths[i]) monthIndex = i;
  }
  // Second 60 is let through for leap seconds; timegm carries it into the next minute.
  if (monthIndex < 0 || date < 1 || date > 31 || year < 1970 || hour > 23 || minute > 59 || second > 60) {
    return std::nullopt;
  }
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = monthIndex;
  tm.tm_mday = date;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // timegm reads the fields as UTC; mktime would shift the result by the local zone.
  return static_cast<int64_t>(timegm(&tm));
}

int64_t TimeFormat::now() { return static_cast<int64_t>(std::time(nullptr)); }

}  // namespace veltrin::service
