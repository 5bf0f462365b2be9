#pragma once
// The colour of the home buttons; no screen opens it and nothing reads it.
#include "Classes/shell/SettingsKeys.h"
#include "Classes/shell/SingleChoiceViewController.h"

namespace veltrin {

class HomeButtonColorsViewController : public SingleChoiceViewController {
 public:
  HomeButtonColorsViewController()
      : SingleChoiceViewController({"Button Colors", std::nullopt, std::nullopt,
                                    {{"Default", 0}, {"Blue", 1}, {"Pink", 2}, {"Purple", 3}, {"Green", 4}, {"Red", 5}, {"Yellow", 6},
                                     {"Orange", 7}},
                                    SettingsKeys::buttonColors, &VeltrinHDAppDelegate::buttonColors, AfterChoice::None}) {}
};

}  // namespace veltrin
