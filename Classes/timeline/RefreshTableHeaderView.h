#pragma once
// The large pull header with the last-refresh line, kept per account in the settings store.
#include <string>

#include "Classes/timeline/PullHeaderView.h"

namespace veltrin {

class RefreshTableHeaderView : public PullHeaderView {
 public:
  explicit RefreshTableHeaderView(const platform::ui::Rect& frame);

  void changeTheme() { applyThemeColors(); }
  // Shows now as the last refresh and stores the line under the home, mentions or messages key.
  void setCurrentDate();
  void setCurrentDateMentions();
  void setCurrentDateDMs();

  platform::ui::Label& lastUpdatedLabel() const { return *lastUpdatedLabel_; }
  // "Last Refresh: " and the time in the configured zone, as "MM/dd/yy h:mm a".
  static std::string lastRefreshText(double unixTime, const std::string& zoneName);

 protected:
  void applyThemeColors() override;

 private:
  void storeCurrentDate(const char* keyFormatPrefix);
  std::shared_ptr<platform::ui::Label> lastUpdatedLabel_;
};

// The small pull header of the pickers and secondary lists: no last-refresh line, colours fixed at creation.
class PullRefreshNoTime : public PullHeaderView {
 public:
  explicit PullRefreshNoTime(const platform::ui::Rect& frame);
};

// The large pull header without the last-refresh line.
class PlainPull : public PullHeaderView {
 public:
  explicit PlainPull(const platform::ui::Rect& frame);
  void changeTheme() { applyThemeColors(); }
};

}  // namespace veltrin
