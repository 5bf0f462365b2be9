#pragma once
// Whether the screens turn with the device; switching it off records portrait for the whole program,
// switching it on turns the screens to the device at once, or, where nothing turns, lays them out again for
// what they show without touching anything else.
#include "Classes/shell/SettingsKeys.h"
#include "Classes/shell/SingleChoiceViewController.h"

namespace veltrin {

class RotateSelectionViewController : public SingleChoiceViewController {
 public:
  RotateSelectionViewController()
      : SingleChoiceViewController({"Auto Rotate", std::nullopt, std::nullopt, {{"On", 0}, {"Off", 1}},
                                    SettingsKeys::rotateMode, &VeltrinHDAppDelegate::rotateMode, AfterChoice::None}) {}

 protected:
  void willStoreChoice(int row) override {
    if (row == 1) VeltrinHDAppDelegate::setcurrentOrientation(0);
    if (row == 0) platform::ui::ViewController::attemptRotationToDeviceOrientation();
  }
};

}  // namespace veltrin
