#pragma once
// Where attached videos are uploaded; no screen opens it.
#include "Classes/shell/SettingsKeys.h"
#include "Classes/shell/SingleChoiceViewController.h"

namespace veltrin {

class VideoServiceViewController : public SingleChoiceViewController {
 public:
  VideoServiceViewController()
      : SingleChoiceViewController({"Video Service", std::nullopt, std::nullopt, {{"yFrog", 0}, {"Posterous", 1}, {"TwitVid", 2}},
                                    SettingsKeys::videoService, &VeltrinHDAppDelegate::videoService, AfterChoice::None}) {}
};

}  // namespace veltrin
