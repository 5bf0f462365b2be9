#pragma once
// Pieces the home pane and the search pane share: the read-later sheet by the stored logins, the
// photo viewer's popover, and the notice that shows a message for a while.
#include <memory>
#include <string>

#include "platform/foundation/Timer.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/Popover.h"
#include "platform/ui/ViewController.h"

namespace veltrin {

class TimelineAppServices;

class PaneSheets {
 public:
  static bool hasInstapaperLogin();
  static bool hasReadItLaterLogin();
  // "View Now", then "Instapaper" and "Read It Later" by the stored logins, then "Cancel" (the cancel button).
  static std::shared_ptr<platform::ui::ActionSheet> readLaterSheet(std::weak_ptr<platform::ui::ActionSheetDelegate> delegate);
  // What a button of the read-later sheet does, by the logins stored when it is chosen.
  enum class ReadLaterChoice { None, ViewNow, Instapaper, ReadItLater };
  static ReadLaterChoice readLaterChoice(int index);
  // The notice while saving to the second service: its own name when it is the only one.
  static const char* readItLaterNotice(int index) { return index == 1 ? "Saving to ReadItLater" : "Saving..."; }
  // Where the read-later sheet stands in the screen's view.
  static platform::ui::Rect readLaterAnchor(const platform::ui::View& view, int orientation);
  // The viewer in a navigation controller in a popover pointing right from the view's edge at `y`.
  static std::shared_ptr<platform::ui::Popover> presentPhoto(const std::shared_ptr<platform::ui::ViewController>& viewer,
                                                             platform::ui::View& view, double y);
  // Shows `message` over the view and takes the notice down after `seconds`.
  static std::shared_ptr<platform::foundation::Timer> flash(TimelineAppServices& app, platform::ui::View& view,
                                                            const std::string& message, double seconds);
};

}  // namespace veltrin
