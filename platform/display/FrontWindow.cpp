#include "platform/display/FrontWindow.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <X11/Xlib.h>
#include <gdk/x11/gdkx.h>
#endif

#include <algorithm>

namespace platform::display {

namespace {

#ifdef GDK_WINDOWING_X11
void frontOnceMapped(GdkSurface* surface, GParamSpec*, gpointer) {
  if (!gdk_surface_get_mapped(surface)) return;
  g_signal_handlers_disconnect_by_func(surface, reinterpret_cast<gpointer>(frontOnceMapped), nullptr);
  GtkNative* native = gtk_native_get_for_surface(surface);
  GtkWindow* parent = native && GTK_IS_WINDOW(native) ? gtk_window_get_transient_for(GTK_WINDOW(native)) : nullptr;
  GdkSurface* parentSurface = parent ? gtk_native_get_surface(GTK_NATIVE(parent)) : nullptr;
  GdkDisplay* display = gdk_surface_get_display(surface);
  Display* x = gdk_x11_display_get_xdisplay(display);
  Window window = gdk_x11_surface_get_xid(surface);
  // Either window may go meanwhile: the server's complaint is no reason to end the program.
  gdk_x11_display_error_trap_push(display);
  XWindowAttributes over{}, own{};
  if (parentSurface && gdk_surface_get_mapped(parentSurface) &&
      XGetWindowAttributes(x, gdk_x11_surface_get_xid(parentSurface), &over) && XGetWindowAttributes(x, window, &own)) {
    // Inside the program's window rather than beside it over the root: as its child it is part of the
    // window it belongs to, drawn in front of it however that window is raised.
    XReparentWindow(x, window, gdk_x11_surface_get_xid(parentSurface), std::max(0, (over.width - own.width) / 2),
                    std::max(0, (over.height - own.height) / 2));
  }
  XRaiseWindow(x, window);
  XSetInputFocus(x, window, RevertToParent, CurrentTime);
  XFlush(x);
  gdk_x11_display_error_trap_pop_ignored(display);
}

bool withoutWindowManager(GdkDisplay* display) {
  return GDK_IS_X11_DISPLAY(display) &&
         !gdk_x11_screen_supports_net_wm_hint(gdk_x11_display_get_screen(display), "_NET_ACTIVE_WINDOW");
}
#endif

}  // namespace

void FrontWindow::present(GtkWindow* window) {
#ifdef GDK_WINDOWING_X11
  if (withoutWindowManager(gtk_widget_get_display(GTK_WIDGET(window)))) {
    gtk_widget_realize(GTK_WIDGET(window));
    g_signal_connect(gtk_native_get_surface(GTK_NATIVE(window)), "notify::mapped", G_CALLBACK(frontOnceMapped), nullptr);
  }
#endif
  gtk_window_present(window);
}

}  // namespace platform::display
