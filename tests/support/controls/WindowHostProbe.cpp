/*
 * Reads and nudges the inside of a WindowHost for tests: where a screen point lies in the GTK
 * window, how many presses and glides it has counted, and what input or turn is in progress. Most
 * methods pass straight through to the host's implementation. Close requests and painted frames
 * are counted by GLib callbacks that the probe installs on first demand; each callback owns a
 * share of its counter, so the counter outlives the probe if need be.
 */
#include "support/controls/WindowHostProbe.h"

#include <algorithm>

#include "platform/display/EngineViews.h"
#include "platform/display/InputOrder.h"
#include "platform/display/WindowHostImpl.h"

namespace veltrin::testing {

using platform::display::WindowHost;

// Goes from screen points to the drawing area by scale and origin, then to the window widget, then
// to its surface. With scale 2 and origin (10, 20), the point (100, 50) is (210, 120) in the area.
// On false `inWindow` is left untouched.
bool WindowHostProbe::windowPointFor(Point screen, Point* inWindow) const {
  const WindowHost::Impl& host = *host_.impl_;
  if (!host.window || !host.area || !gtk_widget_get_mapped(host.area)) return false;
  graphene_point_t in = GRAPHENE_POINT_INIT(float(screen.x * host.scale + host.originX),
                                            float(screen.y * host.scale + host.originY));
  graphene_point_t out;
  if (!gtk_widget_compute_point(host.area, host.window, &in, &out)) return false;
  double sx = 0, sy = 0;
  // Widget coordinates start inside the surface, which may also hold the window's shadow; the
  // transform adds that offset.
  gtk_native_get_surface_transform(GTK_NATIVE(host.window), &sx, &sy);
  *inWindow = {out.x + sx, out.y + sy};
  return true;
}

void WindowHostProbe::showScreenAsItStands() {
  WindowHost::Impl& host = *host_.impl_;
  if (host.area) gtk_widget_queue_draw(host.area);
  // The engines' views are placed apart from the area's drawing, so a redraw alone would not move
  // them.
  if (host.engines) host.engines->place(host.scale, host.originX, host.originY);
}

unsigned long WindowHostProbe::pressesHandled() const { return host_.impl_->pressesHandled; }

unsigned long WindowHostProbe::pressesTaken() const { return host_.impl_->pressesTaken; }

unsigned long WindowHostProbe::pressesAnsweringOverlays() const { return host_.impl_->touches.pressesAnsweringOverlays(); }

// A host without an input order has held nothing, hence 0.
unsigned long WindowHostProbe::pressesHeldForPages() const {
  return host_.impl_->inputOrder ? host_.impl_->inputOrder->pressesHeld() : 0;
}

bool WindowHostProbe::inputHeld() const { return host_.impl_->inputOrder && host_.impl_->inputOrder->holding(); }

bool WindowHostProbe::turnUnderWay() const { return host_.impl_->turnUnderWay(); }

void WindowHostProbe::turnAsByKey() { host_.impl_->turnByKey(); }

bool WindowHostProbe::touchUnderWay() const { return host_.impl_->touches.isTracking(); }

unsigned long WindowHostProbe::glidesStarted() const { return host_.impl_->touches.glidesStarted(); }

WindowHostProbe::DoubleClickReach WindowHostProbe::doubleClickReach() const {
  const WindowHost::Impl& host = *host_.impl_;
  // These values stay in force when there are no settings to read, as without a display.
  int toolkitMilliseconds = 400, toolkitDistance = 5;  // the toolkit's own defaults
  if (GtkSettings* settings = gtk_settings_get_default())
    g_object_get(settings, "gtk-double-click-time", &toolkitMilliseconds, "gtk-double-click-distance", &toolkitDistance,
                 nullptr);
  // The larger reach wins on each count, with milliseconds turned into seconds (400 gives 0.4).
  // Only the host's own distance is multiplied by the scale.
  return {std::max(toolkitMilliseconds / 1000.0, WindowHost::Impl::kRepeatPressSeconds),
          std::max(double(toolkitDistance), WindowHost::Impl::kRepeatPressDistance * host.scale)};
}

struct WindowHostProbe::CloseCount {
  gpointer windowClass = nullptr;  // its signals exist once the class does, which may be before GTK's start
  guint signal = 0;
  gulong hook = 0;
  unsigned long handled = 0;
};

WindowHostProbe::~WindowHostProbe() {
  // The hook goes first, while the class it belongs to is still referenced. Removing it also runs
  // `release`, which drops the callback's share of the count.
  if (closes_ && closes_->hook) g_signal_remove_emission_hook(closes_->signal, closes_->hook);
  if (closes_ && closes_->windowClass) g_type_class_unref(closes_->windowClass);
}

void WindowHostProbe::countCloseRequests() {
  // A second call must not add another hook, or each request would be counted twice.
  if (closes_) return;
  closes_ = std::make_shared<CloseCount>();
  // Referencing the class registers its signals; without it the lookup below could find none.
  closes_->windowClass = g_type_class_ref(GTK_TYPE_WINDOW);
  closes_->signal = g_signal_lookup("close-request", GTK_TYPE_WINDOW);
  auto* held = new std::shared_ptr<CloseCount>(closes_);
  auto requested = +[](GSignalInvocationHint*, guint, const GValue*, gpointer data) -> gboolean {
    // The host asks the application on a turn of the run loop it posts now; counted on the turn after.
    std::shared_ptr<CloseCount> count = *static_cast<std::shared_ptr<CloseCount>*>(data);
    // The posted steps hold their own share of the count, so they may still run after the probe is
    // gone.
    platform::foundation::RunLoop::main().post(
        [count] { platform::foundation::RunLoop::main().post([count] { ++count->handled; }); });
    // TRUE keeps the hook in place for the next request; FALSE would remove it after the first.
    return TRUE;
  };
  auto release = +[](gpointer data) { delete static_cast<std::shared_ptr<CloseCount>*>(data); };
  // An emission hook sees the signal on any GtkWindow, not only on the host's.
  closes_->hook = g_signal_add_emission_hook(closes_->signal, 0, requested, held, release);
}

unsigned long WindowHostProbe::closeRequestsHandled() const { return closes_ ? closes_->handled : 0; }

struct WindowHostProbe::FrameCount {
  GtkWidget* window = nullptr;
  ShownFrame last;
};

WindowHostProbe::ShownFrame WindowHostProbe::lastShownFrame() {
  WindowHost::Impl& host = *host_.impl_;
  // A widget has a frame clock only once realized, and connecting below needs one.
  if (!host.window || !gtk_widget_get_realized(host.window)) return {};
  // Connects once per window. The first call for a window only starts the count, so a test should
  // call this before the frame it waits for; a new window starts from a fresh count.
  if (!frames_ || frames_->window != host.window) {
    frames_ = std::make_shared<FrameCount>();
    frames_->window = host.window;
    // Counted after each frame's paint, by which the window's picture has gone to the X server; the handler
    // keeps the count alive as long as the window's frame clock lasts.
    auto* held = new std::shared_ptr<FrameCount>(frames_);
    auto counted = +[](GdkFrameClock*, gpointer data) {
      FrameCount& count = **static_cast<std::shared_ptr<FrameCount>*>(data);
      GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(count.window));
      count.last = {count.last.serial + 1, gdk_surface_get_width(surface), gdk_surface_get_height(surface)};
    };
    auto release = +[](gpointer data, GClosure*) { delete static_cast<std::shared_ptr<FrameCount>*>(data); };
    g_signal_connect_data(gtk_widget_get_frame_clock(host.window), "after-paint", G_CALLBACK(counted), held, release,
                          GConnectFlags(0));
  }
  return frames_->last;
}

// Waits until the X server has worked through the requests sent so far, so that a capture made
// afterwards can show them.
void WindowHostProbe::syncWithServer() {
  WindowHost::Impl& host = *host_.impl_;
  if (host.window) gdk_display_sync(gtk_widget_get_display(host.window));
}

}  // namespace veltrin::testing
