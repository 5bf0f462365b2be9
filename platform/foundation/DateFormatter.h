#pragma once
// Formats dates to text and reads them back, with ICU patterns (Unicode TR 35: "MM/dd/yy h:mm a") or
// with the platform's date and time styles, in a locale and a time zone. An explicit pattern replaces
// the styles and setting a style replaces the pattern, as on the platform. Unset, the time zone is the
// program's default zone at the moment of use and the locale the program's default locale.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Date.h"
#include "platform/foundation/TimeZone.h"

U_NAMESPACE_BEGIN
class SimpleDateFormat;
U_NAMESPACE_END

namespace platform::foundation {

class DateFormatter {
 public:
  enum class Style { None = 0, Short = 1, Medium = 2, Long = 3, Full = 4 };

  DateFormatter();
  ~DateFormatter();
  DateFormatter(const DateFormatter&) = delete;
  DateFormatter& operator=(const DateFormatter&) = delete;
  DateFormatter(DateFormatter&&) noexcept;
  DateFormatter& operator=(DateFormatter&&) noexcept;

  void setDateFormat(std::string pattern);
  // The explicit pattern, or the pattern the styles stand for in the locale ("" with both styles None).
  std::string dateFormat() const;
  void setDateStyle(Style style);
  void setTimeStyle(Style style);
  Style dateStyle() const { return dateStyle_; }
  Style timeStyle() const { return timeStyle_; }
  void setLocale(std::string identifier);  // "en_US", "de_DE"
  std::string locale() const;
  void setTimeZone(const TimeZone& zone);
  TimeZone timeZone() const;
  void setAMSymbol(std::string symbol);
  void setPMSymbol(std::string symbol);

  // "" when there is nothing to format with (no pattern, both styles None).
  std::string stringFromDate(Date date) const;
  // nullopt unless the whole text matches the pattern and names a valid date.
  std::optional<Date> dateFromString(std::string_view text) const;

  // The locale formatters use unless told otherwise; "en_US" at start.
  static void setDefaultLocale(std::string identifier);
  static std::string defaultLocale();

 private:
  icu::SimpleDateFormat* formatter() const;  // built on demand, nullptr when the pattern is unusable

  std::string pattern_;
  bool usesStyles_ = false;
  Style dateStyle_ = Style::None, timeStyle_ = Style::None;
  std::optional<std::string> locale_;
  std::optional<TimeZone> zone_;
  std::optional<std::string> amSymbol_, pmSymbol_;
  mutable std::unique_ptr<icu::SimpleDateFormat> format_;
  mutable std::string formatZone_;  // the default zone format_ was built with when none is set
};

}  // namespace platform::foundation
