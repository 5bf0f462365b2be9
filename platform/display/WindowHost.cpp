#include "platform/display/WindowHost.h"
// Before Xlib, whose macros clash with the names of the views.
#include "platform/ui/Window.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/x11/gdkx.h>
#endif

#include <algorithm>
#include <atomic>
#include <clocale>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <unistd.h>

#include "platform/display/CaretBlink.h"
#include "platform/display/EngineViews.h"
#include "platform/display/FirstFrameReport.h"
#include "platform/display/InputOrder.h"
#include "platform/display/KeyboardRouter.h"
#include "platform/display/ScreenVisual.h"
#include "platform/display/ShortcutKey.h"
#include "platform/display/Screenshot.h"
#include "platform/display/TouchTranslator.h"
#include "platform/display/UnshownPages.h"
#include "platform/display/ViewRenderer.h"
#include "platform/display/WebModule.h"
#include "platform/display/WindowFit.h"
#include "platform/display/WindowHostImpl.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FreedMemory.h"
#include "platform/foundation/ProcessEnvironment.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/UploadProgress.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Screen.h"

namespace platform::display {

namespace {

std::atomic<bool> gQuitRequested{false};
constexpr double kFirstFrameWaitSeconds = 3;
// The longest the web pages wait for the window to fall idle after its first frame.
constexpr double kPagesWaitSeconds = 5;
ui::Application* gRunningApplication = nullptr;

#ifdef GDK_WINDOWING_X11
// Xlib calls this when the X server goes away, and the program may not return from it: the application
// still hears that it goes to the background and terminates before the process ends with status 0.
int lostXServer(Display*) {
  if (ui::Application* app = gRunningApplication) {
    gRunningApplication = nullptr;
    app->enterBackground();
    app->terminate();
  }
  std::fflush(nullptr);
  ::_exit(0);
}
#endif

// The part of the screen windows may take (the monitor less the desktop's panels); empty before the
// window has a surface.
Rect workAreaOf(GtkWidget* window) {
  GdkSurface* surface = window ? gtk_native_get_surface(GTK_NATIVE(window)) : nullptr;
  GdkMonitor* monitor = surface ? gdk_display_get_monitor_at_surface(gtk_widget_get_display(window), surface) : nullptr;
  if (!monitor) return {};
  GdkRectangle area{};
#ifdef GDK_WINDOWING_X11
  if (GDK_IS_X11_DISPLAY(gtk_widget_get_display(window))) gdk_x11_monitor_get_workarea(monitor, &area);
  else
#endif
    gdk_monitor_get_geometry(monitor, &area);
  return Rect(area.x, area.y, area.width, area.height);
}

#ifdef GDK_WINDOWING_X11
::Window xWindowOf(GtkWidget* window, Display** display) {
  GdkSurface* surface = window ? gtk_native_get_surface(GTK_NATIVE(window)) : nullptr;
  if (!surface || !GDK_IS_X11_DISPLAY(gtk_widget_get_display(window))) return 0;
  *display = gdk_x11_display_get_xdisplay(gtk_widget_get_display(window));
  return gdk_x11_surface_get_xid(surface);
}
#endif

// What the window manager draws around the window (its title bar, borders), as it says; none without one.
WindowFit::Frame frameOf(GtkWidget* window) {
  WindowFit::Frame frame;
#ifdef GDK_WINDOWING_X11
  Display* display = nullptr;
  ::Window id = xWindowOf(window, &display);
  if (!id) return frame;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, id, XInternAtom(display, "_NET_FRAME_EXTENTS", False), 0, 4, False, XA_CARDINAL, &type,
                         &format, &count, &after, &data) == Success && data && format == 32 && count == 4) {
    const long* sides = reinterpret_cast<const long*>(data);
    frame = {int(sides[0]), int(sides[1]), int(sides[2]), int(sides[3])};
  }
  if (data) XFree(data);
#endif
  return frame;
}

// Where the window's frame lies on the screen, and the window's own size inside it; none before the window has
// a surface (or off X11).
std::optional<WindowHost::Impl::Placed> placedOf(GtkWidget* window, const WindowFit::Frame& frame) {
#ifdef GDK_WINDOWING_X11
  Display* display = nullptr;
  ::Window id = xWindowOf(window, &display);
  if (!id) return std::nullopt;
  int x = 0, y = 0, inParentX = 0, inParentY = 0;
  ::Window child = 0, root = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  if (!XTranslateCoordinates(display, id, DefaultRootWindow(display), 0, 0, &x, &y, &child) ||
      !XGetGeometry(display, id, &root, &inParentX, &inParentY, &width, &height, &border, &depth))
    return std::nullopt;
  return WindowHost::Impl::Placed{{x - frame.left, y - frame.top}, {int(width), int(height)}};
#else
  (void)window;
  (void)frame;
  return std::nullopt;
#endif
}

}  // namespace

WindowHost::Impl::Impl(ui::Application& application, const DisplayOptions& opts) : app(application), options(opts) {}

WindowHost::Impl::~Impl() = default;

Size WindowHost::Impl::screenSize() const { return Screenshot::screenSize(); }

void WindowHost::Impl::post(foundation::RunLoop::Task task) {
  foundation::RunLoop::main().post(std::move(task));
  needsDraw = true;
}

void WindowHost::Impl::end() {
  if (ending) return;
  ending = true;
  app.enterBackground();
  app.terminate();
}

void WindowHost::Impl::turn(bool upright) {
  if (upright == portrait) return;
  portrait = upright;
  post([upright] { ui::Device::current().setOrientation(upright ? 1 : 3); });
}

void WindowHost::Impl::turnByKey() {
  noteTurnCentre();
  turn(!portrait);
  post([this] { fitToWorkArea(); });
}

void WindowHost::Impl::noteTurnCentre() {
  if (!window || sizedByDesktop()) return;
  const WindowFit::Frame frame = frameOf(window);
  std::optional<Placed> now = placedOf(window, frame);
  if (!now) return;
  // A turn still on its way, or a window where the last turn put it, keeps the first turn's centre.
  if (turnCentre && (turnUnderWay() || placedByTurn == now)) return;
  turnFrom = now;
  turnCentre = WindowFit::centreOf(now->corner, now->window, frame);
}

bool WindowHost::Impl::turnUnderWay() const {
  if (turnStepAt < 0 || foundation::Clock::monotonic() - turnStepAt > kLongestTurnStep) return false;
  return placing || awaitingPlace || !askedShapes.empty();
}

void WindowHost::Impl::windowConfigured() {
  if (awaitingPlace && placedOf(window, frameOf(window)) == placedByTurn) awaitingPlace = false;
}

void WindowHost::Impl::placeFitted(int width, int height) {
  placing = false;
#ifdef GDK_WINDOWING_X11
  Display* display = nullptr;
  ::Window id = xWindowOf(window, &display);
  const Rect area = workAreaOf(window);
  if (!id || area.isEmpty()) return;
  const WindowFit::Frame frame = frameOf(window);
  std::optional<Placed> now = placedOf(window, frame);
  if (!now) return;
  const WindowFit::Pixels size{width, height};
  const WindowFit::Place to = turnFrom && turnFrom->window == size ? turnFrom->corner
                              : turnCentre                         ? WindowFit::around(*turnCentre, size, area, frame)
                                                                   : WindowFit::inside(now->corner, size, area, frame);
  // The window's gravity is its frame's corner: the manager puts the frame there.
  if (!(to == now->corner)) {
    XMoveWindow(display, id, to.x, to.y);
    awaitingPlace = turnCentre.has_value();
    turnStepAt = foundation::Clock::monotonic();
  }
  if (turnCentre) placedByTurn = Placed{to, now->window};
#else
  (void)width;
  (void)height;
#endif
}

bool WindowHost::Impl::sizedByDesktop() const {
  return window && (gtk_window_is_maximized(GTK_WINDOW(window)) || gtk_window_is_fullscreen(GTK_WINDOW(window)));
}

void WindowHost::Impl::fitToWorkArea() {
  if (!window || sizedByDesktop()) return;
  WindowFit::Pixels size = WindowFit::size(screenSize(), workAreaOf(window), frameOf(window));
  if (size.width <= 0 || size.height <= 0) return;
  int width = 0, height = 0;
  gtk_window_get_default_size(GTK_WINDOW(window), &width, &height);
  if (width == size.width && height == size.height) {
    placeFitted(size.width, size.height);
    return;
  }
  askingForSize = true;
  gtk_window_set_default_size(GTK_WINDOW(window), size.width, size.height);
  askingForSize = false;
  askedShapes.push_back(isUpright(size.width, size.height));
  if (askedShapes.size() > 4) askedShapes.pop_front();  // a window manager may refuse requests
  turnStepAt = foundation::Clock::monotonic();
}

bool WindowHost::Impl::showsAskedShape(int width, int height) {
  if (!isUpright(width, height) && !isWide(width, height)) return false;
  auto found = std::find(askedShapes.begin(), askedShapes.end(), isUpright(width, height));
  if (found == askedShapes.end()) return false;
  askedShapes.erase(askedShapes.begin(), found + 1);
  return true;
}

bool WindowHost::Impl::answersAnEarlierTurn(int width, int height) {
  if (!isUpright(width, height) && !isWide(width, height)) return false;
  const bool upright = isUpright(width, height);
  if (upright == portrait || !turnUnderWay()) return false;
  auto found = std::find(askedShapes.begin(), askedShapes.end(), upright);
  if (found == askedShapes.end()) return false;
  askedShapes.erase(found + 1, askedShapes.end());
  return true;
}

void WindowHost::Impl::askForTurnedShapeAgain() {
  askingAgain = false;
  if (!window || sizedByDesktop()) return;
  fitToWorkArea();
#ifdef GDK_WINDOWING_X11
  // GTK sends the server a size only when it differs from the last one it sent, and the late answer did not
  // change that one: the size goes to the server from here.
  int width = 0, height = 0;
  gtk_window_get_default_size(GTK_WINDOW(window), &width, &height);
  Display* display = nullptr;
  if (::Window id = xWindowOf(window, &display); id && width > 0 && height > 0)
    XResizeWindow(display, id, unsigned(width), unsigned(height));
#endif
}

namespace {

using Impl = WindowHost::Impl;

// Dragging the window across square turns the device.
void turnForSize(Impl* host, int width, int height) {
  if (width <= 1 || height <= 1) return;
  if (Impl::isUpright(width, height)) host->turn(true);
  else if (Impl::isWide(width, height)) host->turn(false);
}

// The start-up measure's first frame is the first that shows a list's rows (any frame for a bare window).
// A launch that shows none for a while (a first start's accounts screen, a tab with nothing listed) is
// measured at its first frame drawn, so the report ends whatever the launch shows; frames from then on keep
// surfaces all the same. The web pages wait only for some frame to be drawn. Rows count only on a frame
// being drawn (`drawn`): between frames only the wait runs out.
void settleFirstFrame(Impl& host, bool drawn) {
  if (host.firstFrameShown || host.firstDrawAt < 0) return;
  double waited = foundation::Clock::monotonic() - host.firstDrawAt;
  bool shows = drawn && (host.options.emptyWindow || FirstFrameReport::showsListRows(host.app.keyWindow()));
  if (!shows && waited < kFirstFrameWaitSeconds) return;
  host.firstFrameShown = true;
  // Frames from now on keep each view's picture for the next (see run).
  host.renderer.setKeepsSurfaces(true);
  if (!(host.options.reportFirstFrame || host.options.reportPages)) return;
  FirstFrameReport::print(shows ? 0 : waited);
  if (!host.options.reportPages) WindowHost::requestQuit();
}

void noteFirstFrame(Impl& host) {
  if (!host.anyFrameDrawn) {
    // What went up before this frame is seen from now on; told on a turn of its own, not inside the paint.
    host.post([&host] { host.app.didShowFirstFrame(); });
  }
  host.anyFrameDrawn = true;
  if (host.firstDrawAt < 0) host.firstDrawAt = foundation::Clock::monotonic();
  settleFirstFrame(host, true);
}

void draw(GtkDrawingArea*, cairo_t* cr, int width, int height, gpointer data) {
  auto* host = static_cast<Impl*>(data);
  // A resize from outside (the window manager, a person dragging an edge) leaves the window's default
  // size alone: the drawing area's own size tells. Our own key turns' requests turn nothing here.
  if (!host->drawnWidth) {
    host->post([host] { host->fitToWorkArea(); });  // the screen may be smaller than the window asked for
  } else if (width != host->drawnWidth || height != host->drawnHeight) {
    // The window took a shape we asked for: its frame goes where the whole of it shows, around its middle
    // before the turn.
    if (host->showsAskedShape(width, height)) {
      host->placing = true;
      host->turnStepAt = foundation::Clock::monotonic();
      host->post([host, width, height] { host->placeFitted(width, height); });
    }
    else if (!host->sizedByDesktop()) turnForSize(host, width, height);
  }
  host->drawnWidth = width;
  host->drawnHeight = height;
  Size size = host->screenSize();
  double scale = std::min(width / size.width, height / size.height);
  if (scale <= 0) return;
  host->scale = scale;
  host->originX = (width - size.width * scale) / 2;
  host->originY = (height - size.height * scale) / 2;
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  cairo_translate(cr, host->originX, host->originY);
  cairo_scale(cr, scale, scale);
  host->renderer.setScale(scale);
  host->renderer.renderScreen(cr, size, Screenshot::statusBarTime());
  KeyboardRouter::screenDrawn(foundation::Clock::monotonic());
  noteFirstFrame(*host);
}

double eventTime(GtkEventController* controller) {
  return double(gtk_event_controller_get_current_event_time(controller)) / 1000.0;
}

void dragBegin(GtkGestureDrag* gesture, double x, double y, gpointer data) {
  auto* host = static_cast<Impl*>(data);
  double time = eventTime(GTK_EVENT_CONTROLLER(gesture));
  Point point = host->toScreen(x, y);
  // Quick presses close together count up as a double (or triple) tap.
  bool repeat = host->lastPressTime >= 0 && time - host->lastPressTime < Impl::kRepeatPressSeconds &&
                std::hypot(point.x - host->lastPressPoint.x, point.y - host->lastPressPoint.y) <
                    Impl::kRepeatPressDistance;
  host->clickCount = repeat ? host->clickCount + 1 : 1;
  host->lastPressTime = time;
  host->lastPressPoint = point;
  host->dragStart = {x, y};
  int clicks = host->clickCount;
  const bool shift = gtk_event_controller_get_current_event_state(GTK_EVENT_CONTROLLER(gesture)) & GDK_SHIFT_MASK;
  host->post([host, point, time, clicks, shift] {
    ++host->pressesHandled;
    if (!host->app.isIgnoringInteractionEvents()) ++host->pressesTaken;
    host->touches.press(point, time, clicks, shift);
  });
  gtk_widget_grab_focus(host->area);
}

void dragUpdate(GtkGestureDrag* gesture, double dx, double dy, gpointer data) {
  auto* host = static_cast<Impl*>(data);
  double time = eventTime(GTK_EVENT_CONTROLLER(gesture));
  Point point = host->toScreen(host->dragStart.x + dx, host->dragStart.y + dy);
  host->post([host, point, time] { host->touches.move(point, time); });
}

void dragEnd(GtkGestureDrag* gesture, double dx, double dy, gpointer data) {
  auto* host = static_cast<Impl*>(data);
  double time = eventTime(GTK_EVENT_CONTROLLER(gesture));
  Point point = host->toScreen(host->dragStart.x + dx, host->dragStart.y + dy);
  host->post([host, point, time] { host->touches.release(point, time); });
}

void motion(GtkEventControllerMotion*, double x, double y, gpointer data) {
  auto* host = static_cast<Impl*>(data);
  host->pointer = host->toScreen(x, y);
}

gboolean scroll(GtkEventControllerScroll* controller, double dx, double dy, gpointer data) {
  auto* host = static_cast<Impl*>(data);
  double step = gtk_event_controller_scroll_get_unit(controller) == GDK_SCROLL_UNIT_WHEEL
                    ? TouchTranslator::kWheelStep
                    : 1 / host->scale;
  Point point = host->pointer;
  if (gtk_event_controller_get_current_event_state(GTK_EVENT_CONTROLLER(controller)) & GDK_CONTROL_MASK) {
    // Ctrl with the wheel pinches where a scroll view zooms (a touchpad's fine steps are parts of a notch),
    // and scrolls elsewhere.
    double notches = dy * step / TouchTranslator::kWheelStep;
    host->post([host, point, notches, dx, dy, step] {
      if (notches == 0 || !host->touches.pinch(point, notches)) host->touches.wheel(point, dx * step, dy * step);
    });
    return TRUE;
  }
  host->post([host, point, dx, dy, step] { host->touches.wheel(point, dx * step, dy * step); });
  return TRUE;
}

// A secondary click is a two-finger tap where it was pressed.
void secondaryPressed(GtkGestureClick* gesture, int, double x, double y, gpointer data) {
  auto* host = static_cast<Impl*>(data);
  double time = eventTime(GTK_EVENT_CONTROLLER(gesture));
  Point point = host->toScreen(x, y);
  host->post([host, point, time] { host->touches.twoFingerTap(point, time); });
  gtk_widget_grab_focus(host->area);
}

// The drawn screen's pointer handling: presses and drags as touches, the pointer's place, the wheel.
void addPointerInput(Impl& host, GtkWidget* widget) {
  GtkGesture* drag = gtk_gesture_drag_new();
  gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(drag), GDK_BUTTON_PRIMARY);
  g_signal_connect(drag, "drag-begin", G_CALLBACK(dragBegin), &host);
  g_signal_connect(drag, "drag-update", G_CALLBACK(dragUpdate), &host);
  g_signal_connect(drag, "drag-end", G_CALLBACK(dragEnd), &host);
  gtk_widget_add_controller(widget, GTK_EVENT_CONTROLLER(drag));

  GtkGesture* secondary = gtk_gesture_click_new();
  gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(secondary), GDK_BUTTON_SECONDARY);
  g_signal_connect(secondary, "pressed", G_CALLBACK(secondaryPressed), &host);
  gtk_widget_add_controller(widget, GTK_EVENT_CONTROLLER(secondary));

  GtkEventController* pointer = gtk_event_controller_motion_new();
  g_signal_connect(pointer, "motion", G_CALLBACK(motion), &host);
  gtk_widget_add_controller(widget, pointer);

  GtkEventController* wheel = gtk_event_controller_scroll_new(GTK_EVENT_CONTROLLER_SCROLL_BOTH_AXES);
  g_signal_connect(wheel, "scroll", G_CALLBACK(scroll), &host);
  gtk_widget_add_controller(widget, wheel);
}

void commit(GtkIMContext*, const char* text, gpointer data) {
  auto* host = static_cast<Impl*>(data);
  std::string typed = text ? text : "";
  host->post([typed] { KeyboardRouter::insertText(typed); });
}

constexpr std::size_t kClipboardLimit = 1 << 20;  // text beyond this stays where it is

// Copies and cuts reach the desktop's clipboard through the general pasteboard (see mirrorPasteboard).
void copyToClipboard(Impl* host, bool cut) {
  host->post([cut] {
    if (cut) KeyboardRouter::cut();
    else KeyboardRouter::copy();
  });
}

// Whatever the program puts on the general pasteboard (a copy, a screen's copy button) goes on the
// desktop's clipboard too, except what it took from there.
void mirrorPasteboard(Impl& host) {
  ui::Pasteboard::observeGeneral([&host](const std::string& text) {
    if (host.adoptingClipboard || text.empty() || text.size() > kClipboardLimit || !host.area) return;
    gdk_clipboard_set_text(gtk_widget_get_clipboard(host.area), text.c_str());
  });
}

void clipboardRead(GObject* source, GAsyncResult* result, gpointer data) {
  auto* host = static_cast<Impl*>(data);
  char* text = gdk_clipboard_read_text_finish(GDK_CLIPBOARD(source), result, nullptr);
  std::string pasted = text ? text : "";
  g_free(text);
  host->post([host, pasted] {
    if (!pasted.empty() && pasted.size() <= kClipboardLimit) {
      host->adoptingClipboard = true;
      ui::Pasteboard::generalPasteboard().setString(pasted);
      host->adoptingClipboard = false;
    }
    KeyboardRouter::paste();
  });
}

// A page reached by Tab takes the keyboard itself, its control focused already: the toolkit's own walk
// would go on into the engine's hidden helpers.
void keysToPage(GtkWidget* page) {
  if (page && gtk_widget_get_mapped(page) && gtk_widget_get_can_focus(gtk_widget_get_parent(page))) gtk_widget_grab_focus(page);
}

// Where a move of the keyboard ends: the page whose control took the focus gets the keyboard (else, with
// `toAreaOtherwise`, the drawn screen does), and what was typed meanwhile goes on there. The host may be
// gone by then, and the move given up or followed by another: the keys went on where the keyboard was, and
// a late answer must not take them into the page.
KeyboardRouter::FocusLanded moveLands(Impl& host, bool toAreaOtherwise) {
  const unsigned move = host.inputOrder->moveUnderWay();
  return [alive = std::weak_ptr<bool>(host.alive), &host, move, toAreaOtherwise](GtkWidget* page) {
    if (!alive.lock() || !host.inputOrder->moveCurrent(move)) return;
    if (page) keysToPage(page);
    else if (toAreaOtherwise) gtk_widget_grab_focus(host.area);
    host.inputOrder->moveLanded(move);
  };
}

// Tab moves among the fields of what holds the keys (the sheet or alert that is up, else the window),
// never to the toolkit's next widget: that would be a page under a sheet. A page's own fields take Tab in
// the page; reaching one, its page gets the keyboard. The keys typed after the Tab wait for the move.
void moveFocus(Impl* host, bool backwards) {
  host->post([backwards, landed = moveLands(*host, false)] { KeyboardRouter::focusNext(backwards, nullptr, landed); });
}

// A page's own walk ran off its end (past its last control, or before its first): the walk goes on from
// the page to the next field of what holds the keys, round to the page's other end, so the keyboard is
// never left on nothing.
void pageWalkedOff(Impl& host, GtkWidget* page, bool backwards) {
  std::shared_ptr<GtkWidget> walked(GTK_WIDGET(g_object_ref(page)), g_object_unref);
  host.post([walked, backwards, landed = moveLands(host, true)] { KeyboardRouter::focusNext(backwards, walked.get(), landed); });
}

// Whether a press at a point of the window lands on a web view whose first page has not shown yet.
bool onPageNotShown(Impl& host, double x, double y) {
  graphene_point_t inWindow = GRAPHENE_POINT_INIT(float(x), float(y)), inArea;
  if (!gtk_widget_compute_point(host.window, host.area, &inWindow, &inArea)) return false;
  return UnshownPages::at(host.toScreen(inArea.x, inArea.y));
}

// Keys go nowhere the person cannot see taking them: a page under a sheet or out of sight (the prepared
// one) loses the keyboard to the drawn screen, as does no widget at all holding it.
void keepKeysOnScreen(Impl& host) {
  GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(host.window));
  if (focus == host.area || !gtk_widget_get_mapped(host.area)) return;
  bool allowed = focus != nullptr;
  GtkWidget* prepared = WebModule::preparedWidget();
  for (GtkWidget* widget = focus; allowed && widget && widget != host.overlay; widget = gtk_widget_get_parent(widget))
    allowed = widget != prepared && gtk_widget_get_can_focus(widget) && gtk_widget_get_visible(widget);
  if (!allowed) gtk_widget_grab_focus(host.area);
}

// The arrows, Home and End move the caret of the text being edited; with Ctrl (`control`) the left and right
// arrows go by a word and Home and End to the whole text's ends. With Shift they select.
gboolean moveCaret(Impl* host, guint keyval, bool extend, bool control = false) {
  using Move = ui::CaretMove;
  std::optional<Move> move;
  switch (keyval) {
    case GDK_KEY_Left: case GDK_KEY_KP_Left: move = control ? Move::WordLeft : Move::Left; break;
    case GDK_KEY_Right: case GDK_KEY_KP_Right: move = control ? Move::WordRight : Move::Right; break;
    case GDK_KEY_Up: case GDK_KEY_KP_Up: move = Move::Up; break;
    case GDK_KEY_Down: case GDK_KEY_KP_Down: move = Move::Down; break;
    case GDK_KEY_Home: case GDK_KEY_KP_Home: move = control ? Move::TextStart : Move::LineStart; break;
    case GDK_KEY_End: case GDK_KEY_KP_End: move = control ? Move::TextEnd : Move::LineEnd; break;
    default: return FALSE;
  }
  if (control && (move == Move::Up || move == Move::Down)) return FALSE;
  host->post([move = *move, extend] { KeyboardRouter::moveCaret(move, extend); });
  return TRUE;
}

// Ctrl+Backspace and Ctrl+Delete take the word before or after the caret (with Shift too).
gboolean deleteWord(Impl* host, guint keyval) {
  if (keyval != GDK_KEY_BackSpace && keyval != GDK_KEY_Delete && keyval != GDK_KEY_KP_Delete) return FALSE;
  host->post([forward = keyval != GDK_KEY_BackSpace] { KeyboardRouter::deleteWord(forward); });
  return TRUE;
}

// Esc, in turn with what came before it.
void escape(Impl* host, PressedKey press) {
  host->post([host, press] { KeyboardRouter::escape(press, host->touches); });
}

// Ctrl+R, wherever the keyboard is (`keyval` as ShortcutKey gives it).
bool turnsTheDevice(guint keyval, GdkModifierType state) { return (state & GDK_CONTROL_MASK) && keyval == GDK_KEY_r; }

// The program's own keys while a page holds the keyboard: Esc, so that a person leaves the browser or a sheet
// wherever its focus is, and Ctrl+R. The page sees them too (its document takes every key it is handed, and
// none of them edits), and the window acts on them as from anywhere else. A key the page did not use comes
// round again: it is no new key. Told by the input order of each press it lets on (a repeat of a held Ctrl+R
// never comes), so that this acts once a press however long it is held.
bool keysBesidePage(Impl* host, GdkEvent* press) {
  // The engine may hand it on as a copy: the press's time and key tell it. Where the key took the page away
  // meanwhile (a turn that hides Home's pane), the drawn screen holds the keyboard by then and would act on
  // the copy a second time.
  const guint32 time = gdk_event_get_time(press);
  const guint keycode = gdk_key_event_get_keycode(press);
  const double now = foundation::Clock::monotonic();
  const bool copy = host->keysActedBesidePage.isCopy(time, keycode, now);
  if (gtk_root_get_focus(GTK_ROOT(host->window)) == host->area) return copy;
  const guint keyval = ShortcutKey::keyval(gtk_widget_get_display(host->window), keycode, gdk_key_event_get_keyval(press));
  const bool escaping = keyval == GDK_KEY_Escape, turning = turnsTheDevice(keyval, gdk_event_get_modifier_state(press));
  if (!escaping && !turning) return false;
  if (copy) return false;
  host->keysActedBesidePage.acted(time, keycode, now);
  if (turning) host->turnByKey();
  else escape(host, host->inputOrder->pressOf(press));
  return false;
}

// In turn after any copy still waiting; our own clipboard content is on the pasteboard already.
void pasteFromClipboard(Impl* host) {
  host->post([host] {
    GdkClipboard* clipboard = gtk_widget_get_clipboard(host->area);
    if (gdk_clipboard_is_local(clipboard)) KeyboardRouter::paste();
    else gdk_clipboard_read_text_async(clipboard, nullptr, clipboardRead, host);
  });
}

// Letters are matched by the key's place where the layout types no Latin letter (ShortcutKey).
gboolean keyPressed(GtkEventControllerKey* controller, guint typed, guint keycode, GdkModifierType state, gpointer data) {
  auto* host = static_cast<Impl*>(data);
  bool control = (state & GDK_CONTROL_MASK) != 0;
  const guint keyval = ShortcutKey::keyval(gtk_widget_get_display(gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(controller))),
                                           keycode, typed);
  if (control && (moveCaret(host, keyval, (state & GDK_SHIFT_MASK) != 0, true) || deleteWord(host, keyval))) return TRUE;
  switch (ShortcutKey::clipboard(keyval, control, (state & GDK_SHIFT_MASK) != 0)) {
    case ShortcutKey::Clipboard::Copy: copyToClipboard(host, false); return TRUE;
    case ShortcutKey::Clipboard::Cut: copyToClipboard(host, true); return TRUE;
    case ShortcutKey::Clipboard::Paste: pasteFromClipboard(host); return TRUE;
    case ShortcutKey::Clipboard::Other: break;
  }
  if (turnsTheDevice(keyval, state)) {
    host->turnByKey();
    return TRUE;
  }
  if (control) {
    switch (keyval) {
      case GDK_KEY_Tab:
      case GDK_KEY_ISO_Left_Tab: moveFocus(host, keyval == GDK_KEY_ISO_Left_Tab || (state & GDK_SHIFT_MASK)); return TRUE;
      case GDK_KEY_a: host->post([] { KeyboardRouter::selectAll(); }); return TRUE;
      // Ctrl+Shift+Z and Ctrl+Y take back an undo; neither ever undoes.
      case GDK_KEY_z:
        if (state & GDK_SHIFT_MASK) host->post([] { KeyboardRouter::redo(); });
        else host->post([] { KeyboardRouter::undo(); });
        return TRUE;
      case GDK_KEY_y: host->post([] { KeyboardRouter::redo(); }); return TRUE;
      default: return FALSE;
    }
  }
  switch (keyval) {
    case GDK_KEY_Tab:
    case GDK_KEY_KP_Tab:
    case GDK_KEY_ISO_Left_Tab: moveFocus(host, keyval == GDK_KEY_ISO_Left_Tab || (state & GDK_SHIFT_MASK)); return TRUE;
    case GDK_KEY_Escape: escape(host, host->pressedKey); return TRUE;
    case GDK_KEY_BackSpace: host->post([] { KeyboardRouter::deleteBackward(); }); return TRUE;
    case GDK_KEY_Delete:
    case GDK_KEY_KP_Delete: host->post([] { KeyboardRouter::deleteForward(); }); return TRUE;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter: host->post([press = host->pressedKey] { KeyboardRouter::pressReturn(press); }); return TRUE;
    default: return moveCaret(host, keyval, (state & GDK_SHIFT_MASK) != 0);
  }
}

// Notes the key being handed on as the window stamped it on arrival (when, and whether holding it repeated
// it), however long it waited behind a click or a move: an alert takes neither a repeated key nor one
// pressed before it was seen.
gboolean keyNoted(GtkEventControllerLegacy*, GdkEvent* event, gpointer data) {
  auto* host = static_cast<Impl*>(data);
  if (gdk_event_get_event_type(event) == GDK_KEY_PRESS) host->pressedKey = host->inputOrder->pressOf(event);
  return FALSE;
}

// The desktop's own caret blinking, as its text fields blink.
CaretBlink::Timing caretTiming() {
  CaretBlink::Timing timing;
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings) return timing;
  gboolean blinks = TRUE;
  int cycleMs = 1200, timeoutSeconds = 10;
  g_object_get(settings, "gtk-cursor-blink", &blinks, "gtk-cursor-blink-time", &cycleMs, "gtk-cursor-blink-timeout",
               &timeoutSeconds, nullptr);
  timing.blinks = blinks;
  if (cycleMs > 0) timing.cycle = cycleMs / 1000.0;
  if (timeoutSeconds > 0) timing.timeout = timeoutSeconds;
  return timing;
}

// The application may first ask about unsaved work; the end comes on a turn of its own, after the answer
// has been carried out.
gboolean closeRequest(GtkWindow*, gpointer data) {
  auto* host = static_cast<Impl*>(data);
  host->post([host] {
    host->app.requestTermination([host] { host->post([host] { host->end(); }); });
  });
  return TRUE;  // the loop ends and destroys the window itself
}

void resized(GObject* object, GParamSpec*, gpointer data) {
  auto* host = static_cast<Impl*>(data);
  // While the window's own request is set, the allocation is still the old shape.
  if (host->askingForSize || host->sizedByDesktop()) return;
  int width = 0, height = 0;
  gtk_window_get_default_size(GTK_WINDOW(object), &width, &height);
  if (host->askingAgain || host->answersAnEarlierTurn(width, height)) {
    if (!std::exchange(host->askingAgain, true)) host->post([host] { host->askForTurnedShapeAgain(); });
    return;
  }
  turnForSize(host, gtk_widget_get_width(GTK_WIDGET(object)), gtk_widget_get_height(GTK_WIDGET(object)));
}

void toplevelState(GObject* object, GParamSpec*, gpointer data) {
  auto* host = static_cast<Impl*>(data);
  GdkToplevelState state = gdk_toplevel_get_state(GDK_TOPLEVEL(object));
  bool minimised = (state & GDK_TOPLEVEL_STATE_MINIMIZED) != 0;
  if (minimised == host->minimised) return;
  host->minimised = minimised;
  if (minimised) host->post([host] { host->app.enterBackground(); });
  else host->post([host] { host->app.enterForeground(); });
}

#ifdef GDK_WINDOWING_X11
// The window manager tells of each move of the window (and the server of one without a manager).
gboolean xEvent(GdkX11Display*, gpointer xevent, gpointer data) {
  auto* host = static_cast<Impl*>(data);
  const auto* event = static_cast<const XEvent*>(xevent);
  Display* display = nullptr;
  if (event->type == ConfigureNotify && host->awaitingPlace && event->xconfigure.window == xWindowOf(host->window, &display))
    host->windowConfigured();
  return FALSE;
}
#endif

void displayClosed(GdkDisplay*, gboolean, gpointer data) {
  auto* host = static_cast<Impl*>(data);
  host->post([host] { host->end(); });
}

void lowMemory(GMemoryMonitor*, GMemoryMonitorWarningLevel, gpointer data) {
  auto* host = static_cast<Impl*>(data);
  // The views' kept pictures are drawn again as they show.
  host->post([host] {
    host->renderer.purge();
    host->app.receiveMemoryWarning();
    foundation::FreedMemory::handBack();
  });
}

gboolean quitSignal(gpointer) {
  gQuitRequested = true;
  return G_SOURCE_CONTINUE;
}

void realized(GtkWidget* widget, gpointer data) {
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(widget));
  if (surface && GDK_IS_TOPLEVEL(surface))
    g_signal_connect(surface, "notify::state", G_CALLBACK(toplevelState), data);
}

bool displayNamed() {
  const char* display = g_getenv("DISPLAY");
  const char* wayland = g_getenv("WAYLAND_DISPLAY");
  return (display && *display) || (wayland && *wayland);
}

// GTK starts leaving the locale alone: it may start while the launch's own threads run (see
// startToolkitAhead), and changing the locale then races with each of them that reads it.
bool startToolkit() {
  // Tried once: a display that could not be opened (a stale DISPLAY) stays unopened, where GTK asked again
  // would say it had started and the window would be made on no display.
  static std::optional<bool> started;
  if (started) return *started;
  // A program whose main did not prepare the environment has it prepared now, before GTK reads it.
  foundation::ProcessEnvironment::prepare();
  gtk_disable_setlocale();
  started = gtk_init_check();
  if (*started) ScreenVisual::adoptForWindows();
  foundation::ProcessEnvironment::toolkitStarted();
  return *started;
}

// The person's locale, as GTK's start would have taken it, taken where that start always came: on the main
// thread once the launch is done, before the window.
void takePersonsLocale() {
  static bool taken = false;
  if (std::exchange(taken, true)) return;
  std::setlocale(LC_ALL, "");  // one the C library lacks leaves "C", as with GTK
}

bool initToolkit() {
  bool started = startToolkit();
  takePersonsLocale();
  return started;
}

// The prepared page lies in the window as a page would, so that its engine sets up its drawing before a
// page shows, but draws nothing that shows and takes no input.
void keepOutOfSight(Impl& host, GtkWidget* page) {
  if (!page || gtk_widget_get_parent(page) || !host.overlay) return;
  gtk_widget_set_opacity(page, 0);
  gtk_widget_set_can_target(page, FALSE);
  gtk_widget_set_size_request(page, 32, 32);
  gtk_widget_set_halign(page, GTK_ALIGN_START);
  gtk_widget_set_valign(page, GTK_ALIGN_START);
  gtk_overlay_add_overlay(GTK_OVERLAY(host.overlay), page);
}

}  // namespace

bool WindowHost::displayAvailable() { return displayNamed() && initToolkit(); }

void WindowHost::startToolkitAhead() {
  if (displayNamed() && startToolkit()) gtk_settings_get_default();
}

void WindowHost::requestQuit() { gQuitRequested = true; }

WindowHost::WindowHost(ui::Application& application, const DisplayOptions& options)
    : impl_(std::make_unique<Impl>(application, options)) {}

WindowHost::~WindowHost() {
  impl_->alive.reset();
  impl_->inputOrder.reset();
  impl_->engines.reset();
  for (guint id : impl_->signalSources) g_source_remove(id);
  if (impl_->im) g_object_unref(impl_->im);
  if (impl_->window) gtk_window_destroy(GTK_WINDOW(impl_->window));
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

int WindowHost::run() {
  Impl& host = *impl_;
  if (!initToolkit()) return 1;
  gQuitRequested = false;
  host.portrait = host.options.portrait;
  // The frames up to the first are drawn straight: keeping a surface for every view of a frame drawn
  // once cost that frame a good share of its time and most of the program's memory at that point.
  host.renderer.setKeepsSurfaces(false);
  ui::Device::current().setOrientation(host.portrait ? 1 : 3);

  host.renderer.setDrawsMapTiles(false);  // the map engine's widgets show the maps
  host.window = gtk_window_new();
  gtk_window_set_title(GTK_WINDOW(host.window), "Veltrin HD");
  // The desktop's startup notice, taken out of the environment before the program's threads started, ends
  // as the first window maps.
  std::string notice = foundation::ProcessEnvironment::startupNotice(!GDK_IS_X11_DISPLAY(gtk_widget_get_display(host.window)));
  if (!notice.empty()) gtk_window_set_startup_id(GTK_WINDOW(host.window), notice.c_str());
  Size size = host.screenSize();
  gtk_window_set_default_size(GTK_WINDOW(host.window), int(size.width), int(size.height));
  host.area = gtk_drawing_area_new();
  gtk_widget_set_focusable(host.area, TRUE);
  gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(host.area), draw, &host, nullptr);
  // Engines' widgets (web pages) lie over the drawn screen at their views' frames.
  host.overlay = gtk_overlay_new();
  gtk_overlay_set_child(GTK_OVERLAY(host.overlay), host.area);
  gtk_window_set_child(GTK_WINDOW(host.window), host.overlay);
  host.engines = std::make_unique<EngineViews>(
      host.overlay, [&host](GtkWidget* page, bool backwards) { pageWalkedOff(host, page, backwards); });
  host.inputOrder = std::make_unique<InputOrder>(host.window);
  host.inputOrder->setPageAwaited([&host](double x, double y) { return onPageNotShown(host, x, y); });
  host.inputOrder->setActsOnce([&host](GdkEvent* press) {
    const guint keyval = ShortcutKey::keyval(gtk_widget_get_display(host.window), gdk_key_event_get_keycode(press),
                                             gdk_key_event_get_keyval(press));
    return turnsTheDevice(keyval, gdk_event_get_modifier_state(press));
  });
  // Told by the input order itself, after its own stamp and never of a press that waits or repeats: the
  // toolkit runs a widget's controllers in no order to build on (the last added first), and a controller
  // of its own ahead of the input order's would act on every repeat of a held key.
  host.inputOrder->setKeyPassing([&host](GdkEvent* press) { return keysBesidePage(&host, press); });

  // Where drawn views lie over a page, the engines' cover takes the pointer for the drawing.
  for (GtkWidget* pointed : {host.area, host.engines->coverInput()}) addPointerInput(host, pointed);

  host.im = gtk_im_multicontext_new();
  gtk_im_context_set_client_widget(host.im, host.area);
  g_signal_connect(host.im, "commit", G_CALLBACK(commit), &host);
  GtkEventController* keys = gtk_event_controller_key_new();
  gtk_event_controller_key_set_im_context(GTK_EVENT_CONTROLLER_KEY(keys), host.im);
  g_signal_connect(keys, "key-pressed", G_CALLBACK(keyPressed), &host);
  gtk_widget_add_controller(host.area, keys);
  GtkEventController* noted = gtk_event_controller_legacy_new();
  gtk_event_controller_set_propagation_phase(noted, GTK_PHASE_CAPTURE);
  g_signal_connect(noted, "event", G_CALLBACK(keyNoted), &host);
  gtk_widget_add_controller(host.area, noted);

  g_signal_connect(host.window, "close-request", G_CALLBACK(closeRequest), &host);
  g_signal_connect(host.window, "notify::default-width", G_CALLBACK(resized), &host);
  g_signal_connect(host.window, "notify::default-height", G_CALLBACK(resized), &host);
  g_signal_connect(host.window, "realize", G_CALLBACK(realized), &host);
  g_signal_connect(gtk_widget_get_display(host.window), "closed", G_CALLBACK(displayClosed), &host);
  GMemoryMonitor* memory = g_memory_monitor_dup_default();
  if (memory) g_signal_connect(memory, "low-memory-warning", G_CALLBACK(lowMemory), &host);
  host.signalSources.push_back(g_unix_signal_add(SIGINT, quitSignal, nullptr));
  host.signalSources.push_back(g_unix_signal_add(SIGTERM, quitSignal, nullptr));

#ifdef GDK_WINDOWING_X11
  if (GDK_IS_X11_DISPLAY(gtk_widget_get_display(host.window))) {
    XSetIOErrorHandler(lostXServer);
    g_signal_connect(gtk_widget_get_display(host.window), "xevent", G_CALLBACK(xEvent), &host);
  }
#endif
  gRunningApplication = &host.app;
  if (host.options.reportPages) WebModule::reportTo([](const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  });
  mirrorPasteboard(host);
  // What goes up on the window from now until its first frame waits for that frame (its replies may land
  // first); a window no host shows never waits.
  if (ui::Window* shown = host.app.keyWindow()) shown->setAwaitsFirstFrame(true);
  gtk_window_present(GTK_WINDOW(host.window));
  gtk_widget_grab_focus(host.area);
  gtk_im_context_focus_in(host.im);

  // Progress reaches the main loop as posts even for bodies sent on other threads: each one redraws
  // the upload bar.
  int uploadObserver = net::UploadProgress::addObserver([&host](const net::UploadProgress::Totals&) { host.needsDraw = true; });
  auto& loop = foundation::RunLoop::main();
  const CaretBlink::Timing blink = caretTiming();
  foundation::FreedMemoryHandBack handBack;
  while (!host.ending) {
    if (gQuitRequested.exchange(false)) {
      host.end();
      break;  // nothing more runs once the application has terminated (its database is closed)
    }
    bool dispatched = false;
    while (g_main_context_iteration(nullptr, FALSE)) dispatched = true;
    bool handled = loop.runOnce(0.008);
    settleFirstFrame(host, false);
    if (CaretBlink::update(CaretBlink::current(), foundation::Clock::monotonic(), blink)) host.needsDraw = true;
    if (host.touches.isGliding()) {
      host.touches.tick(foundation::Clock::now());
      handled = true;
    }
    // The web pages' start, a step per idle turn after the first frame (whatever it shows), so that it
    // delays neither that frame nor anything a person does, and the first page they open shows as fast as
    // any later one.
    // A window that never falls idle (something animating for good) prepares them all the same a while
    // after its first frame.
    const bool idle = !handled && !host.needsDraw;
    const bool waitedLong = host.firstDrawAt >= 0 && foundation::Clock::monotonic() - host.firstDrawAt > kPagesWaitSeconds;
    if ((idle || waitedLong) && host.anyFrameDrawn && !host.pagesPrepared && !gQuitRequested) {
      host.pagesPrepared = !WebModule::prepareStep();
      if (host.pagesPrepared) keepOutOfSight(host, WebModule::preparedWidget());
    }
    if (handBack.turn(foundation::Clock::monotonic(), dispatched || handled || host.needsDraw))
      foundation::FreedMemory::handBack();
    if (handled || host.needsDraw) {
      host.needsDraw = false;
      if (host.area) gtk_widget_queue_draw(host.area);
    }
    // After the last frame's scale: a resize moves the pages without any work of ours.
    host.engines->place(host.scale, host.originX, host.originY);
    keepKeysOnScreen(host);
    host.inputOrder->releaseWhenDue();
  }
  net::UploadProgress::removeObserver(uploadObserver);
  ui::Pasteboard::observeGeneral(nullptr);
  CaretBlink::reset();
  gRunningApplication = nullptr;
  if (memory) {
    g_signal_handlers_disconnect_by_data(memory, &host);
    g_object_unref(memory);
  }
  if (GdkDisplay* display = host.window ? gtk_widget_get_display(host.window) : nullptr)
    g_signal_handlers_disconnect_by_data(display, &host);
  return 0;
}

}  // namespace platform::display
