/*
 * Shows notices through the application's panel and tracks whether the one up is still this
 * object's to close. Both ways of showing pass through put(), which records the notice in a State
 * that timers reach only weakly, so a timer outliving its ScreenNotice does nothing.
 */
#include "Classes/detail/ScreenNotice.h"

#include "Classes/detail/DetailAppServices.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace veltrin {

bool ScreenNotice::put(platform::ui::View& host, const std::string& text, bool timed) {
  auto* services = DetailAppServices::getDelegate();
  // A refused show returns before the state changes, so an earlier notice keeps its generation and
  // its timer stays valid.
  if (!services || !services->showNotice(host, text)) return false;
  state_->up = true;
  state_->timed = timed;
  ++state_->generation;
  return true;
}

bool ScreenNotice::show(platform::ui::View& host, const std::string& text) { return put(host, text, false); }

bool ScreenNotice::showFor(const std::shared_ptr<platform::ui::View>& host, const std::string& text, double seconds) {
  if (!host || !put(*host, text, true)) return false;
  std::weak_ptr<State> state = state_;
  std::weak_ptr<platform::ui::View> weakHost = host;
  platform::foundation::RunLoop::main().performAfter(
      seconds, [state, weakHost, generation = state_->generation] {
        auto current = state.lock();
        // If generation 1 is closed and generation 2 shown before the first timer fires, 1 differs
        // from 2 and the newer notice stays.
        if (!current || !current->up || current->generation != generation) return;
        current->up = false;
        // A host that is gone took its panel with it.
        auto view = weakHost.lock();
        auto* services = DetailAppServices::getDelegate();
        if (view && services) services->hideNotice(*view);
      });
  return true;
}

bool ScreenNotice::show(platform::ui::ViewController& screen, const std::string& text) {
  return screen.isViewLoaded() && show(*screen.view(), text);
}

bool ScreenNotice::showFor(platform::ui::ViewController& screen, const std::string& text, double seconds) {
  return screen.isViewLoaded() && showFor(screen.view(), text, seconds);
}

void ScreenNotice::close(platform::ui::View& host) {
  if (!state_->up) return;
  state_->up = false;
  if (auto* services = DetailAppServices::getDelegate()) services->hideNotice(host);
}

}  // namespace veltrin
