/*
 * Supplies a single-choice list with its titles and stored values, and asks for the timer to be
 * reset after a choice.
 */
#pragma once
// How often the refresh timer fires; "Off" stops it.
#include "Classes/shell/SettingsKeys.h"
#include "Classes/shell/SingleChoiceViewController.h"

namespace veltrin {

class RefreshRateViewController : public SingleChoiceViewController {
 public:
  // Values 1 to 5 are the minutes themselves, but 6 means Off, so code reading refreshMode must
  // not take it for six minutes.
  RefreshRateViewController()
      : SingleChoiceViewController({"Auto Refresh Rate", std::string("Refresh Tweets Every"), std::nullopt,
                                    {{"1 minute", 1}, {"2 minutes", 2}, {"3 minutes", 3}, {"4 minutes", 4}, {"5 minutes", 5}, {"Off", 6}},
                                    SettingsKeys::refreshMode, &VeltrinHDAppDelegate::refreshMode, AfterChoice::ResetTimer}) {}
};

}  // namespace veltrin
