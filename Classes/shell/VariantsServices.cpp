/*
 * Hands the tabs references to the delegate's lists, not copies, and opens an empty composer over
 * the screen that asks.
 */
#include "Classes/shell/VariantsServices.h"

#include "Classes/compose/ComposeView.h"
#include "Classes/shell/ShellScreens.h"
#include "Classes/shell/VeltrinHDAppDelegate.h"

namespace veltrin {

TimelineList& VariantsServices::mentions() { return owner_.mentions(); }
TimelineList& VariantsServices::favorites() { return owner_.favorites(); }

void VariantsServices::openComposer(platform::ui::ViewController& from, std::weak_ptr<ComposeViewDelegate> delegate) {
  auto screen = ShellScreens::current().makeComposer("");
  if (!screen) return;
  // A screen that is not a ComposeView is still presented, only without the delegate.
  if (auto composer = std::dynamic_pointer_cast<ComposeView>(screen)) composer->setDelegate(std::move(delegate));
  screen->setModalPresentationStyle(platform::ui::ViewController::PageSheet);
  from.presentModalViewController(screen, true);
}

}  // namespace veltrin
