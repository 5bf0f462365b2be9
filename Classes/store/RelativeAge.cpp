/*
 * Turns a time stamp into a text for its age. The stamp is parsed, subtracted from the clock's
 * time and cut to whole seconds, and the age is then written in the largest unit that fits,
 * rounded down. The long and the short wording share their thresholds, so both change unit at the
 * same age.
 */
#include "Classes/store/RelativeAge.h"

#include <climits>
#include <cmath>

#include "platform/foundation/Clock.h"
#include "platform/foundation/ServiceTime.h"

namespace veltrin {
namespace {

using platform::foundation::Clock;
using platform::foundation::ServiceTime;

constexpr long long kMinute = 60;
constexpr long long kHour = 3600;
constexpr long long kDay = 86400;
constexpr long long kWeek = 604800;
constexpr long long kFourWeeks = 2419200;
constexpr const char* kMonthsAgo = "months ago";

std::optional<long long> ageSince(std::optional<double> then) {
  if (!then) return std::nullopt;
  const double difference = std::trunc(Clock::now() - *then);
  // The negated test also sends NaN to 0, which a plain "<= 0" would let through.
  if (!(difference > 0)) return 0;
  // Casting a double outside the range of long long is undefined, so large ages are capped first.
  return difference >= double(LLONG_MAX) ? LLONG_MAX : static_cast<long long>(difference);
}

std::string counted(long long number, const char* singular, const char* plural) {
  return std::to_string(number) + " " + (number == 1 ? singular : plural);
}

}  // namespace

std::optional<long long> RelativeAge::ageOfCreatedAt(std::string_view createdAt) {
  return ageSince(ServiceTime::parseCreatedAt(createdAt));
}

std::optional<long long> RelativeAge::ageOfSearchTime(std::string_view searchTime) {
  return ageSince(ServiceTime::parseSearchTime(searchTime));
}

// Each branch relies on the ones before it having taken the smaller ages. The division drops the
// remainder: 7199 seconds is 7199 / 3600 = 1, "1 hour ago", and 7200 is the first "2 hours ago".
std::string RelativeAge::words(long long s) {
  if (s < 0) s = 0;
  if (s < kMinute) return counted(s, "second ago", "seconds ago");
  if (s < kHour) return counted(s / kMinute, "minute ago", "minutes ago");
  if (s < kDay) return counted(s / kHour, "hour ago", "hours ago");
  if (s < kWeek) return counted(s / kDay, "day ago", "days ago");
  if (s < kFourWeeks) return counted(s / kWeek, "week ago", "weeks ago");
  return kMonthsAgo;
}

// The unit texts end in a space but the months text does not; 90 seconds gives "1 m ".
std::string RelativeAge::letters(long long s) {
  if (s < 0) s = 0;
  if (s < kMinute) return std::to_string(s) + " s ";
  if (s < kHour) return std::to_string(s / kMinute) + " m ";
  if (s < kDay) return std::to_string(s / kHour) + " h ";
  if (s < kWeek) return std::to_string(s / kDay) + " d ";
  if (s < kFourWeeks) return std::to_string(s / kWeek) + " w ";
  return kMonthsAgo;
}

std::string RelativeAge::wordsForCreatedAt(std::string_view createdAt) {
  auto age = ageOfCreatedAt(createdAt);
  return age ? words(*age) : kMonthsAgo;
}

std::string RelativeAge::wordsForSearchTime(std::string_view searchTime) {
  auto age = ageOfSearchTime(searchTime);
  return age ? words(*age) : kMonthsAgo;
}

std::string RelativeAge::lettersForSearchTime(std::string_view searchTime) {
  auto age = ageOfSearchTime(searchTime);
  return age ? letters(*age) : kMonthsAgo;
}

}  // namespace veltrin
