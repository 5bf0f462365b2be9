/*
 * Passes the rotation question to the managing screen, and refuses every orientation without one.
 */
#include "TwitterWebViewController.h"

namespace veltrin {

bool TwitterWebViewController::shouldAutorotateToInterfaceOrientation(int orientation) {
  return managingVc_ ? managingVc_->shouldAutorotateToInterfaceOrientation(orientation) : false;
}

}  // namespace veltrin
