/*
 * Drops the table together with the view, and leaves memory warnings and rotation to
 * ProfileNotice's shared rules.
 */
#include "ProfileTableController.h"

#include "ProfileNotice.h"

namespace veltrin {

ProfileTableController::ProfileTableController(std::string interfaceFile)
    : platform::ui::ViewController(std::move(interfaceFile)) {}

void ProfileTableController::viewDidUnload() {
  ViewController::viewDidUnload();
  // The outlet shares ownership, so keeping it would hold the table after its view.
  tableView.reset();
}

void ProfileTableController::didReceiveMemoryWarning() {
  ViewController::didReceiveMemoryWarning();
  ProfileNotice::purgeImageCache();
}

bool ProfileTableController::shouldAutorotateToInterfaceOrientation(int orientation) {
  return ProfileNotice::allowsOrientation(orientation);
}

}  // namespace veltrin
