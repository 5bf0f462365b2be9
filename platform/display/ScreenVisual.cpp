#include "platform/display/ScreenVisual.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <X11/Xlib.h>
#include <gdk/x11/gdkx.h>
#endif

namespace platform::display {

namespace {

#ifdef GDK_WINDOWING_X11
// The toolkit makes a colormap of its own even for the screen's visual, and a window with another
// colormap is put in the screen's picture apart from the windows around it, as one of another visual is.
gboolean takeScreenColormap(GSignalInvocationHint*, guint count, const GValue* values, gpointer) {
  auto* object = count > 0 ? G_OBJECT(g_value_get_object(&values[0])) : nullptr;
  if (!object || !GTK_IS_NATIVE(object)) return TRUE;
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(object));
  if (!surface || !GDK_IS_X11_SURFACE(surface)) return TRUE;
  GdkDisplay* display = gdk_surface_get_display(surface);
  Display* x = gdk_x11_display_get_xdisplay(display);
  const int screen = DefaultScreen(x);
  const ::Window window = gdk_x11_surface_get_xid(surface);
  gdk_x11_display_error_trap_push(display);
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(x, window, &attributes) && attributes.visual == DefaultVisual(x, screen) &&
      attributes.colormap != DefaultColormap(x, screen))
    XSetWindowColormap(x, window, DefaultColormap(x, screen));
  gdk_x11_display_error_trap_pop_ignored(display);
  return TRUE;  // for every window to come
}
#endif

}  // namespace

void ScreenVisual::adoptForWindows() {
#ifdef GDK_WINDOWING_X11
  static bool adopted = false;
  GdkDisplay* display = gdk_display_get_default();
  if (adopted || !display || !GDK_IS_X11_DISPLAY(display)) return;
  adopted = true;
  // Emission hooks run after the widget's own realize, which makes its surface.
  g_type_class_ref(GTK_TYPE_WIDGET);
  g_signal_add_emission_hook(g_signal_lookup("realize", GTK_TYPE_WIDGET), 0, takeScreenColormap, nullptr, nullptr);
#endif
}

}  // namespace platform::display
