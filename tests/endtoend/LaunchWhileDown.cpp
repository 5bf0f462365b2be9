#include "LaunchWhileDown.h"

#include <glib.h>

#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "ScenarioChild.h"
#include "platform/net/NetworkActivity.h"
#include "platform/ui/Window.h"

namespace veltrin::endtoend {

namespace {

struct Staging {
  ScenarioChild& child;
  double lateness;
};

void stage(ScenarioChild& child, double lateness) {
  // The launch's requests are under way by now.
  if (!child.runUntil([] { return platform::net::NetworkActivity::count() == 0; }))
    child.report("failed: the launch's requests did not end");
  auto window = child.delegate().window();
  if (!window || !window->awaitsFirstFrame()) {
    child.report("failed: the window was not waiting for its first frame when the launch's failures landed");
    return;
  }
  // The window's lateness being staged: it waits for nothing and races nothing.
  if (lateness > 0) child.runUntil([] { return false; }, lateness);
}

}  // namespace

void stageLaunchFailuresBeforeFirstFrame(ScenarioChild& child, double lateness) {
  // The window's first turn of GLib's sources dispatches only those of the highest priority ready: this one,
  // ahead of anything that draws. Only the run loop turns inside it.
  g_idle_add_full(
      G_PRIORITY_HIGH,
      [](gpointer data) {
        auto* staging = static_cast<Staging*>(data);
        stage(staging->child, staging->lateness);
        return gboolean(G_SOURCE_REMOVE);
      },
      new Staging{child, lateness}, [](gpointer data) { delete static_cast<Staging*>(data); });
}

}  // namespace veltrin::endtoend
