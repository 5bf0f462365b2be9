/*
 * Sets up the single-choice table with the tweet count itself as each option's value, so the third
 * row stores 200 and not 2; a current value other than 50, 100 or 200 shows no checkmark.
 */
#pragma once
// How many statuses the timelines load at start-up.
#include "Classes/shell/SettingsKeys.h"
#include "Classes/shell/SingleChoiceViewController.h"

namespace veltrin {

class TweetsToLoadViewController : public SingleChoiceViewController {
 public:
  TweetsToLoadViewController()
      : SingleChoiceViewController({"Load Tweets", std::string("At Startup"), std::nullopt,
                                    {{"Load Recent 50 Tweets", 50}, {"Load Recent 100 Tweets", 100}, {"Load Recent 200 Tweets", 200}},
                                    SettingsKeys::tweetsToLoad, &VeltrinHDAppDelegate::tweetsToLoad, AfterChoice::None}) {}
};

}  // namespace veltrin
