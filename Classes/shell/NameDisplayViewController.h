#pragma once
// Whether rows show the full name or the user name; the tabs reload at once.
#include "Classes/shell/SettingsKeys.h"
#include "Classes/shell/SingleChoiceViewController.h"

namespace veltrin {

class NameDisplayViewController : public SingleChoiceViewController {
 public:
  NameDisplayViewController()
      : SingleChoiceViewController({"Show Name Option", std::nullopt, std::nullopt, {{"Full Name", 0}, {"Username", 1}},
                                    SettingsKeys::showNameOption, &VeltrinHDAppDelegate::showNameOption, AfterChoice::ResetViews}) {}
};

}  // namespace veltrin
