/*
 * Pairs an ICU zone with its name and answers offset questions by asking ICU about a given
 * instant. The factories reject zones ICU does not recognize or fall back to GMT, so a constructed
 * value has a usable zone behind it. The default zone is process-wide state, a cached value plus a
 * flag telling a chosen zone from a detected one, and one mutex guards both.
 */
#include "platform/foundation/TimeZone.h"

#include <unicode/locid.h>
#include <unicode/strenum.h>
#include <unicode/simpletz.h>
#include <unicode/timezone.h>

#include <cstdio>

#include <mutex>

namespace platform::foundation {
namespace {

std::string toUtf8(const icu::UnicodeString& s) {
  std::string out;
  s.toUTF8String(out);
  return out;
}

std::mutex gDefaultMutex;
std::optional<TimeZone> gDefault;
// Decides whether resetSystemTimeZone() may drop the cached zone.
bool gDefaultIsSet = false;  // by setDefault(), rather than read from the host

}  // namespace

TimeZone::TimeZone(std::string name, std::shared_ptr<const icu::TimeZone> zone)
    : name_(std::move(name)), zone_(std::move(zone)) {}

std::optional<TimeZone> TimeZone::named(std::string_view name) {
  if (name.empty()) return std::nullopt;
  icu::UnicodeString id = icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<int32_t>(name.size())));
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(id));
  // For an unknown name ICU returns its "unknown" zone, not null, so both must be checked.
  if (!zone || *zone == icu::TimeZone::getUnknown()) return std::nullopt;
  // The name is read back from ICU because custom IDs are normalized: "GMT+1" becomes "GMT+01:00".
  // Equality compares these names.
  icu::UnicodeString resolved;
  zone->getID(resolved);
  return TimeZone(toUtf8(resolved), std::shared_ptr<const icu::TimeZone>(zone.release()));
}

std::optional<TimeZone> TimeZone::forSecondsFromGMT(int seconds) {
  if (seconds < -18 * 3600 || seconds > 18 * 3600) return std::nullopt;
  if (seconds == 0) return gmt();
  int magnitude = seconds < 0 ? -seconds : seconds;
  char id[32];
  // For -12600 the magnitude gives 12600 / 3600 = 3 and 210 % 60 = 30, hence "GMT-03:30".
  std::snprintf(id, sizeof id, "GMT%c%02d:%02d", seconds < 0 ? '-' : '+', magnitude / 3600, magnitude / 60 % 60);
  auto zone = std::make_shared<icu::SimpleTimeZone>(seconds * 1000, icu::UnicodeString(id, -1, US_INV));
  return TimeZone(id, zone);
}

TimeZone TimeZone::gmt() {
  // ICU owns the object getGMT() returns, so the shared pointer must be given a clone.
  return TimeZone("GMT", std::shared_ptr<const icu::TimeZone>(icu::TimeZone::getGMT()->clone()));
}

TimeZone TimeZone::system() {
  std::unique_ptr<icu::TimeZone> host(icu::TimeZone::detectHostTimeZone());
  if (!host || *host == icu::TimeZone::getUnknown()) return gmt();
  icu::UnicodeString id;
  host->getID(id);
  return TimeZone(toUtf8(id), std::shared_ptr<const icu::TimeZone>(host.release()));
}

// Detects the host's zone on first use and keeps it until a reset. system() does not take the
// mutex, so calling it under the lock cannot deadlock.
TimeZone TimeZone::defaultZone() {
  std::lock_guard<std::mutex> lock(gDefaultMutex);
  if (!gDefault) {
    gDefault = system();
    gDefaultIsSet = false;
  }
  return *gDefault;
}

void TimeZone::setDefault(const TimeZone& zone) {
  std::lock_guard<std::mutex> lock(gDefaultMutex);
  gDefault = zone;
  gDefaultIsSet = true;
}

void TimeZone::resetDefault() {
  std::lock_guard<std::mutex> lock(gDefaultMutex);
  gDefault.reset();
  gDefaultIsSet = false;
}

void TimeZone::resetSystemTimeZone() {
  std::lock_guard<std::mutex> lock(gDefaultMutex);
  if (!gDefaultIsSet) gDefault.reset();
}

std::vector<std::string> TimeZone::knownNames() {
  std::vector<std::string> names;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::StringEnumeration> ids(
      icu::TimeZone::createTimeZoneIDEnumeration(UCAL_ZONE_TYPE_CANONICAL_LOCATION, nullptr, nullptr, status));
  if (U_FAILURE(status) || !ids) return names;
  // The enumeration owns the returned string and may reuse it on the next call, so it is converted
  // at once.
  while (const icu::UnicodeString* id = ids->snext(status)) {
    if (U_FAILURE(status)) break;
    names.push_back(toUtf8(*id));
  }
  return names;
}

int TimeZone::secondsFromGMT(Date date) const {
  int32_t raw = 0, dst = 0;
  UErrorCode status = U_ZERO_ERROR;
  // `false` marks the time as UTC, not local wall time. ICU takes and returns milliseconds: Berlin
  // in summer gives 3600000 + 3600000, so 7200 seconds.
  zone_->getOffset(date.timeIntervalSince1970() * 1000.0, false, raw, dst, status);
  if (U_FAILURE(status)) return 0;
  return (raw + dst) / 1000;
}

bool TimeZone::isDaylightSavingTime(Date date) const {
  int32_t raw = 0, dst = 0;
  UErrorCode status = U_ZERO_ERROR;
  zone_->getOffset(date.timeIntervalSince1970() * 1000.0, false, raw, dst, status);
  return U_SUCCESS(status) && dst != 0;
}

std::string TimeZone::abbreviation(Date date) const {
  icu::UnicodeString name;
  zone_->getDisplayName(isDaylightSavingTime(date), icu::TimeZone::SHORT, icu::Locale::getUS(), name);
  return toUtf8(name);
}

}  // namespace platform::foundation
