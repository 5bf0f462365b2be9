#pragma once
// Whether links in the status pane offer "Read Later"; the stored value is inverted (0 is on).
#include "Classes/shell/SettingsKeys.h"
#include "Classes/shell/SingleChoiceViewController.h"

namespace veltrin {

class ReadLaterMenuViewController : public SingleChoiceViewController {
 public:
  ReadLaterMenuViewController()
      : SingleChoiceViewController({"Read Later Menu", std::nullopt,
                                    std::string("This allows you to turn the 'Read Later' menu On or Off.\nThe 'Read Later' appears "
                                                "when clicking on a link within the detailed tweet view."),
                                    {{"On", 0}, {"Off", 1}}, SettingsKeys::ReadLaterMenu, &VeltrinHDAppDelegate::ReadLaterMenu,
                                    AfterChoice::None}) {}
};

}  // namespace veltrin
