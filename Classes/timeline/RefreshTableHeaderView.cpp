/*
 * Adds a stored last-refresh line to the pull header and supplies the sizes of three header
 * variants. The line is formatted by lastRefreshText, shown, and saved as finished text under a
 * key made of a list prefix and the active username. The constructor reads the home line back;
 * setCurrentDate and its two siblings replace the shown line and save it under their own key.
 */
#include "Classes/timeline/RefreshTableHeaderView.h"

#include "Classes/timeline/TimelineAppServices.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/TimeZone.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Font.h"

namespace veltrin {

using platform::foundation::UserDefaults;
using platform::ui::Rect;

namespace {
constexpr PullHeaderView::Geometry kLarge{65, 30, 17, 90, 80, 40, 80, 90, 52, 37, "arrowLarge.png",
                                          platform::ui::ActivityIndicator::WhiteLarge};
constexpr PullHeaderView::Geometry kSmall{40, 20, 14, 18, 60, 25, 50, 18, 38, 20, "arrowRefresh.png",
                                          platform::ui::ActivityIndicator::Gray};
// Differs from kLarge only in the status line, which sits 15 points lower (50 instead of 65 from
// the bottom).
constexpr PullHeaderView::Geometry kPlain{50, 30, 17, 90, 80, 40, 80, 90, 52, 37, "arrowLarge.png",
                                          platform::ui::ActivityIndicator::WhiteLarge};

constexpr const char* kHomeKey = "RefreshTableView_LastRefresh_";
constexpr const char* kMentionsKey = "RefreshTableView_LastRefresh_Mentions_";
constexpr const char* kMessagesKey = "RefreshTableView_LastRefresh_DMs_";

// With no services object the name is empty and the storage key is the bare prefix.
std::string activeUsername() {
  auto* services = TimelineAppServices::getDelegate();
  return services ? services->activeUsername() : std::string();
}
}  // namespace

RefreshTableHeaderView::RefreshTableHeaderView(const Rect& frame) : PullHeaderView(frame, kLarge) {
  const double H = frame.size.height;
  lastUpdatedLabel_ = std::make_shared<platform::ui::Label>(Rect(0, H - 40, bounds().size.width, 30));
  styleLine(*lastUpdatedLabel_, platform::graphics::Font::systemFont(16));
  std::string stored = UserDefaults::standardUserDefaults().stringForKey(kHomeKey + activeUsername());
  // An account with nothing stored gets the current time at once, and setCurrentDate also saves it
  // under the home key.
  if (!stored.empty())
    lastUpdatedLabel_->setText(stored);
  else
    setCurrentDate();
  // The two labels overlap by 5 points: the status label ends at H - 35 and this one starts at H -
  // 40. Index 0 puts it beneath the status label.
  insertSubviewAtIndex(lastUpdatedLabel_, 0);
}

// Time 0 in zone UTC gives "Last Refresh: 01/01/70 12:00 AM". An unknown zone name leaves the
// formatter's own zone in place.
std::string RefreshTableHeaderView::lastRefreshText(double unixTime, const std::string& zoneName) {
  platform::foundation::DateFormatter formatter;
  formatter.setLocale("en_US");
  formatter.setAMSymbol("AM");
  formatter.setPMSymbol("PM");
  formatter.setDateFormat("MM/dd/yy h:mm a");
  if (auto zone = platform::foundation::TimeZone::named(zoneName)) formatter.setTimeZone(*zone);
  return "Last Refresh: " + formatter.stringFromDate(platform::foundation::Date(unixTime));
}

// Text is saved rather than a time, so a later change of time zone does not alter a stored line.
void RefreshTableHeaderView::storeCurrentDate(const char* keyPrefix) {
  auto* services = TimelineAppServices::getDelegate();
  std::string text = lastRefreshText(platform::foundation::Clock::now(), services ? services->timeZoneName() : "UTC");
  lastUpdatedLabel_->setText(text);
  auto& defaults = UserDefaults::standardUserDefaults();
  defaults.setObject(text, keyPrefix + activeUsername());
  defaults.synchronize();
}

void RefreshTableHeaderView::setCurrentDate() { storeCurrentDate(kHomeKey); }
void RefreshTableHeaderView::setCurrentDateMentions() { storeCurrentDate(kMentionsKey); }
void RefreshTableHeaderView::setCurrentDateDMs() { storeCurrentDate(kMessagesKey); }

void RefreshTableHeaderView::applyThemeColors() {
  PullHeaderView::applyThemeColors();
  lastUpdatedLabel_->setTextColor(lineColor());
  lastUpdatedLabel_->setShadowColor(lineShadowColor());
}

PullRefreshNoTime::PullRefreshNoTime(const Rect& frame) : PullHeaderView(frame, kSmall) {}

PlainPull::PlainPull(const Rect& frame) : PullHeaderView(frame, kPlain) {}

}  // namespace veltrin
