#pragma once
// Time zones by name (ICU's zone data), GMT, the host's zone, and the program's default zone. The
// default zone is the program's own setting: changing it never touches the TZ environment variable or
// the C library's notion of local time.
#include <unicode/uversion.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Date.h"

U_NAMESPACE_BEGIN
class TimeZone;
U_NAMESPACE_END

namespace platform::foundation {

class TimeZone {
 public:
  // nullopt when ICU does not know the name ("Europe/Berlin", "GMT", "UTC", "GMT+01:00" are known).
  static std::optional<TimeZone> named(std::string_view name);
  // A fixed offset east of GMT; nullopt beyond ±18 hours.
  static std::optional<TimeZone> forSecondsFromGMT(int seconds);
  static TimeZone gmt();
  // The host's zone (TZ variable or /etc/localtime as ICU reads them); GMT when it cannot be told.
  static TimeZone system();
  // The program's default zone: the host's zone until setDefault() is called.
  static TimeZone defaultZone();
  static void setDefault(const TimeZone& zone);
  static void resetDefault();
  // Forgets the host's zone read earlier, so that the next use reads it again (the host's zone may have
  // changed while the program ran). A default set with setDefault() stays.
  static void resetSystemTimeZone();
  static std::vector<std::string> knownNames();

  const std::string& name() const { return name_; }
  int secondsFromGMT(Date date) const;
  bool isDaylightSavingTime(Date date) const;
  // Short name at that date ("PST", "GMT+1"), in English.
  std::string abbreviation(Date date) const;

  const icu::TimeZone& icuZone() const { return *zone_; }
  bool operator==(const TimeZone& other) const { return name_ == other.name_; }

 private:
  TimeZone(std::string name, std::shared_ptr<const icu::TimeZone> zone);
  std::string name_;
  std::shared_ptr<const icu::TimeZone> zone_;
};

}  // namespace platform::foundation
