/*
 * Reaches into a WindowHost through its impl_ to report counters and input state, to map a screen
 * point to window coordinates and to ask for a redraw. Values read through inputOrder come out as
 * zero or false while the host has none.
 */
#include "platform/display/WindowHostProbe.h"

#include "platform/display/EngineViews.h"
#include "platform/display/InputOrder.h"
#include "platform/display/WindowHostImpl.h"

namespace platform::display {

bool WindowHostProbe::windowPointFor(Point screen, Point* inWindow) const {
  const WindowHost::Impl& host = *host_.impl_;
  if (!host.window || !host.area || !gtk_widget_get_mapped(host.area)) return false;
  // Scale is applied before the origin is added: with scale 2 and originX 10, a screen x of 5
  // lands at 20 in the area.
  graphene_point_t in = GRAPHENE_POINT_INIT(float(screen.x * host.scale + host.originX),
                                            float(screen.y * host.scale + host.originY));
  graphene_point_t out;
  if (!gtk_widget_compute_point(host.area, host.window, &in, &out)) return false;
  // The computed point is relative to the window widget; the surface transform adds the widget's
  // offset inside its surface, such as the margin taken by client-side shadows.
  double sx = 0, sy = 0;
  gtk_native_get_surface_transform(GTK_NATIVE(host.window), &sx, &sy);
  *inWindow = {out.x + sx, out.y + sy};
  return true;
}

void WindowHostProbe::showScreenAsItStands() {
  WindowHost::Impl& host = *host_.impl_;
  if (host.area) gtk_widget_queue_draw(host.area);
  if (host.engines) host.engines->place(host.scale, host.originX, host.originY);
}

unsigned long WindowHostProbe::pressesHandled() const { return host_.impl_->pressesHandled; }

unsigned long WindowHostProbe::pressesTaken() const { return host_.impl_->pressesTaken; }

unsigned long WindowHostProbe::pressesAnsweringOverlays() const { return host_.impl_->touches.pressesAnsweringOverlays(); }

unsigned long WindowHostProbe::pressesHeldForPages() const {
  return host_.impl_->inputOrder ? host_.impl_->inputOrder->pressesHeld() : 0;
}

bool WindowHostProbe::inputHeld() const { return host_.impl_->inputOrder && host_.impl_->inputOrder->holding(); }
unsigned long WindowHostProbe::closeRequestsHandled() const { return host_.impl_->closeRequestsHandled; }

bool WindowHostProbe::touchUnderWay() const { return host_.impl_->touches.isTracking(); }

}  // namespace platform::display
