/*
 * Turns an age in seconds into a short text by picking the largest unit that fits at least once,
 * then joining its count to a word from a table. The three formatters differ only in their unit
 * words and spacing, and all get the count from unitOf. The ForSearchTime variants first have
 * RelativeAge parse the stamp and then hand the age to the matching formatter.
 */
#include "Classes/search/SearchAgeText.h"

#include <optional>

#include "Classes/store/RelativeAge.h"

namespace veltrin {
namespace {

constexpr long long kMinute = 60, kHour = 3600, kDay = 86400, kWeek = 604800, kFourWeeks = 2419200;
constexpr const char* kMonths = "months";

// The count and unit of an age, or nullopt from four weeks on.
struct Unit {
  long long count;
  int index;  // 0 s, 1 m, 2 h, 3 d, 4 w
};
// Division drops the remainder, so 5400 s gives 5400 / 3600 = 1 hour, and 2419199 s, one short of
// the limit, still gives 3 weeks. A negative age, from a stamp ahead of the clock, counts as 0
// seconds.
std::optional<Unit> unitOf(long long s) {
  if (s < 0) s = 0;
  if (s < kMinute) return Unit{s, 0};
  if (s < kHour) return Unit{s / kMinute, 1};
  if (s < kDay) return Unit{s / kHour, 2};
  if (s < kWeek) return Unit{s / kDay, 3};
  if (s < kFourWeeks) return Unit{s / kWeek, 4};
  return std::nullopt;
}

// Unit::index picks from these three tables, so their order must match the indexes unitOf returns.
constexpr const char* kLetters[] = {"s", "m", "h", "d", "w"};
constexpr const char* kSingular[] = {"second ago", "minute ago", "hour ago", "day ago", "week ago"};
constexpr const char* kPlural[] = {"seconds ago", "minutes ago", "hours ago", "days ago", "weeks ago"};

}  // namespace

std::string SearchAgeText::cell(long long seconds) {
  auto unit = unitOf(seconds);
  if (!unit) return kMonths;
  return std::to_string(unit->count) + " " + kLetters[unit->index] + " ";
}

std::string SearchAgeText::compact(long long seconds) {
  auto unit = unitOf(seconds);
  if (!unit) return kMonths;
  return std::to_string(unit->count) + " " + kLetters[unit->index];
}

std::string SearchAgeText::words(long long seconds) {
  auto unit = unitOf(seconds);
  if (!unit) return kMonths;
  return std::to_string(unit->count) + " " + (unit->count == 1 ? kSingular : kPlural)[unit->index];
}

std::string SearchAgeText::cellForSearchTime(std::string_view time) {
  auto age = RelativeAge::ageOfSearchTime(time);
  return age ? cell(*age) : kMonths;
}

std::string SearchAgeText::compactForSearchTime(std::string_view time) {
  auto age = RelativeAge::ageOfSearchTime(time);
  return age ? compact(*age) : kMonths;
}

std::string SearchAgeText::wordsForSearchTime(std::string_view time) {
  auto age = RelativeAge::ageOfSearchTime(time);
  return age ? words(*age) : kMonths;
}

}  // namespace veltrin
