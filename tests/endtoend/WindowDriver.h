#pragma once
// The child's hands on a real window: the program's window host runs the main thread while a script runs on
// a thread of its own, handing work on the screens to the main thread and waiting for it, and giving a
// person's input to the X server through xdotool (real pointer and key events on the private display).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/GraphicsTypes.h"

namespace veltrin::testing {
class WindowHostProbe;
}
namespace platform::ui {
class Application;
class View;
class WebView;
}

namespace veltrin::endtoend {

class ScenarioChild;

class WindowDriver {
 public:
  using Point = platform::ui::Point;
  // How the window gets its web pages: straight from the engine, or as the program gets them (through the
  // web module, with a page prepared once the window is idle after its first frame).
  enum class Pages { Direct, AsTheProgram };

  // The hands of a scenario's child on the application's window; a refused press is reported to the
  // child's parent as a failure ("failed: " and why) unless onRefusal says otherwise.
  explicit WindowDriver(ScenarioChild& child, Pages pages = Pages::Direct);
  ~WindowDriver();

  // Shows the window with web pages in the real engine and runs `script` beside it; the window closes
  // (through the terminate path) when the script returns its result.
  int run(const std::function<int(WindowDriver&)>& script);

  // Called on the script's thread every so often while a wait goes on: a child tells its parent it is
  // still there (the parent ends a child silent for a minute), however long the machine makes it wait.
  void tellWhileWaiting(std::function<void()> tell) { tellWhileWaiting_ = std::move(tell); }
  static constexpr double kTellEverySeconds = 20;

  // Runs `work` on the main thread and waits for it (once the window has gone, with nothing of the program's
  // own running beside it).
  void onMain(const std::function<void()>& work);
  // Asks `done` on the main thread until it holds or `seconds` pass.
  bool waitFor(const std::function<bool()>& done, double seconds = 60);
  // Asks `question` on the main thread from one of GLib's own sources, between the window's turns and outside
  // the program's run loop: the window host counts it as no work of the program's and draws no frame for it,
  // so it leaves what the window shows as the program left it. False while the window does not run.
  bool askQuietly(const std::function<bool()>& question, double seconds = 60);
  // Asks `seen` on the script's thread, where it may read the X window, until it holds or `seconds` pass:
  // what the program put up reaches the window a frame or more later.
  bool waitForWindow(const std::function<bool()>& seen, double seconds = 10);

  // Finds the program's X window; false when it does not show within `seconds`.
  bool findWindow(double seconds = 60);
  // Where a view lies on the screen (main thread).
  static platform::ui::Rect onScreen(const platform::ui::View& view);
  // Where a rectangle of a view's own (a table's row) lies on the screen (main thread).
  static platform::ui::Rect onScreen(const platform::ui::View& view, platform::ui::Rect inView);
  // Where a screen point shows in the X window; false before the window shows.
  bool windowPoint(Point screen, Point* inWindow);
  // Where the middle of the element of the page with this id shows in the X window: the page's CSS pixels
  // are its engine widget's own, which starts at the web view's corner. False while `page` (asked on the
  // main thread) is not in a window or its document has no such element.
  bool pageElementPoint(const std::function<std::shared_ptr<platform::ui::WebView>()>& page, const std::string& id,
                        Point* inWindow);
  // A click of the first button at a point of the X window. Every press of the first button the driver makes
  // is a click of its own: one that would land within the double-click time and distance of the last press
  // (doubleClickReach) is refused, not made, and fails the run saying so; a scenario that clicks one place
  // again waits for awaitOwnClick first, and one that means a double click asks for doubleClick.
  void click(Point inWindow);
  // Two clicks at a point as one double click.
  void doubleClick(Point inWindow);
  // Waits until a press at a point of the X window is a click of its own, not the second of a double click:
  // the double-click time after the last press, when that was near.
  void awaitOwnClick(Point inWindow);
  // Told why, once for each refused press, in place of the report to the child.
  void onRefusal(std::function<void(const std::string&)> told) { onRefusal_ = std::move(told); }
  // Why the first refused press was refused; empty while none was.
  std::string refusal() const;
  // The same, forgotten once read: for a scenario that refuses a press on purpose.
  std::string takeRefusal();
  // Turns the wheel `notches` times at a point of the X window, down (up when negative), in quick
  // succession as a person spins it.
  void wheel(Point inWindow, int notches);
  // The wheel turned so at `wheelAt`, then at once a click of the first button at `clickAt`, in one go as
  // a quick person moves on from the wheel to a button.
  void wheelThenClick(Point wheelAt, int notches, Point clickAt);
  // Clicks the screen point `where` gives (asked on the main thread; x < 0 while there is none) once the
  // window shows it, and waits until `done` holds. A click is never doubled: it is made again (at most a few
  // times) when the program handled its press and dropped it (input ignored during an animation), when the
  // press only closed the popover or action sheet that was up (as a person clicks again once it has gone),
  // or when the program has handled the whole click and `done` still does not hold kEffectSeconds after it,
  // far longer than a loaded machine takes. For a toggle `done` reads its state, so a click that sets it
  // late is never undone by a second. With `ready`, each click waits until it holds (a person's pause
  // where the program times clicks); false when it does not within 30 s.
  bool clickUntil(const std::function<Point()>& where, const std::function<bool()>& done,
                  const std::function<bool()>& ready = {});
  static constexpr int kClickAttempts = 5;
  // How long the point may take to show, and the click's effect to follow.
  static constexpr double kPlacedSeconds = 50, kEffectSeconds = 40;
  // The window's counts of pointer presses (main thread): handed on, taken by the screens, and taken only to
  // close the popover or action sheet that was up. A test tells a swallowed click by them.
  unsigned long pressesHandled() const;
  unsigned long pressesTaken() const;
  unsigned long pressesAnsweringOverlays() const;
  // How many presses the window held back for keys a web page still owed (main thread).
  unsigned long pressesHeldForPages() const;
  // Whether input made in the window still waits to be handed on (main thread).
  bool inputHeld() const;
  // Gives the window the keyboard (the X focus) and waits until it has it.
  bool focusWindow(double seconds = 30);
  // Types `text` as key presses into whatever holds the keyboard in the window, `millisecondsApart` between
  // two keys (0: at xdotool's fastest).
  void type(const std::string& text, int millisecondsApart = 40);
  // At xdotool's fastest, without a pause: types `before`, clicks the first button at a point of the X window
  // and types `after`, as a quick person does moving on to the next field (either text may be empty).
  void typeClickType(const std::string& before, Point inWindow, const std::string& after);
  // Presses keys named as xdotool names them ("ctrl+a", "BackSpace").
  void keys(const std::vector<std::string>& names);
  // A click of the first button at a point of the X window with `keys` pressed straight after it, in one run.
  void clickThenKeys(Point inWindow, const std::vector<std::string>& keys);
  // Main thread only: a click of the first button at a point of the X window and then `keys` pressed, while
  // the program's loop waits, which goes on once the window's connection holds all of it: the keys arrive
  // with the click, before anything the click brings up can have been drawn.
  void clickAndKeysAtOnce(Point inWindow, const std::vector<std::string>& keys);
  // Presses the first button at `from`, moves the pointer to `to` in a few steps with the button held, and
  // lets go there (points of the X window) after holding still for `stillBeforeRelease` seconds, as a person
  // drags; held still for longer than the program's speed sampling (0.1 s), the drag ends with no speed.
  void drag(Point from, Point to, double stillBeforeRelease = 0.05);
  // A quick flick from `from` to `to` and, a tenth of a second after it lets go, a click at `then`, in one
  // run, so that the click lands while what the flick set gliding still glides (points of the X window).
  void flickThenClick(Point from, Point to, Point then);
  // Main thread: whether the last press's release is still to come (a click is whole once it is not).
  bool touchUnderWay() const;
  // Main thread: how many frames the window has painted (gone to the X server) since the first ask, and a
  // request for one more of the screens as they stand.
  unsigned long framesPainted();
  void paintAsItStands();
  // Main thread: how many releases have set a scroll view gliding so far.
  unsigned long glidesStarted() const;
  // Resizes the X window as a person dragging its edge would.
  void resize(int width, int height);
  // The desktop's close of the window, as a window manager's close button asks for it.
  bool requestClose();
  // The close of the window manager's title bar button: the manager is asked (_NET_CLOSE_WINDOW) and sends
  // the window the close message itself.
  bool requestCloseFromManager();
  // How many close requests the program has been asked about so far (main thread).
  unsigned long closeRequestsHandled() const;
  // Asks the window manager to maximise the window, or to give it its own size again, as its title bar's
  // button does.
  bool requestMaximised(bool maximised);
  // The X window's id, as xdotool and xwininfo take it ("" before findWindow).
  const std::string& windowId() const { return windowId_; }
  // Main thread only, for what the program shows briefly (a notice up for a second): the program's run loop
  // waits, its timers with it, while the window draws its frames, until the X window shows at the screen
  // point `screen` (a `width` by `height` rectangle) pixels that `shown` accepts, or `seconds` pass. With
  // `asksFrames` false the driver asks for no frame of its own: only frames the program itself asked for
  // before the wait are drawn, so what the program never repaints never shows.
  bool drawnWhileHeld(Point screen, int width, int height,
                      const std::function<bool(const std::vector<std::uint32_t>&)>& shown, double seconds,
                      bool asksFrames = true);
  // Main thread only: windowPoint.
  bool windowPointHere(Point screen, Point* inWindow);
  // What the X server shows in a rectangle of the window, as 0xRRGGBB row by row (the part inside the
  // window); empty when it cannot be read. Read once a frame at the window's size has reached the screen
  // (awaitShownFrame).
  std::vector<std::uint32_t> pixels(Point inWindow, int width, int height);
  // A rectangle of the X screen as `xwd -root` shows it (testing::xwdScreen), read likewise.
  std::vector<std::uint32_t> screen(int x, int y, int width, int height, std::string* error);
  // Every read of the X screen waits for this: a frame drawn after the call, of what the screens show now, at
  // the size the X window has, and handled by the X server. A window manager's resize reaches the program a
  // while after the X window has the new size, and the frame at that size later still; a read before it
  // shows the old frame, or a part of the new one. False when no such frame shows within `seconds`.
  bool awaitShownFrame(double seconds = 20);

 private:
  platform::ui::Application& application_;
  Pages pages_;
  veltrin::testing::WindowHostProbe* probe_ = nullptr;  // while the window runs
  struct Handovers;
  std::shared_ptr<Handovers> handovers_;
  // The X window's pixels as they are, without waiting for a frame (main thread, while it turns the frames).
  std::vector<std::uint32_t> pixelsNow(Point inWindow, int width, int height);
  // The X window's size; false when it cannot be read.
  bool windowSize(int* width, int* height);
  // Sends the window manager the client message `message` about the window, with up to five numbers.
  bool askManager(const char* message, const std::vector<long>& data);
  // xdotool's words for the wheel turned `notches` times at a point of the X window.
  std::vector<std::string> wheelTurns(Point inWindow, int notches) const;

  // How near in time and place two presses join into a double click (asked of the window on the main thread).
  struct DoubleClickReach {
    double seconds = 0, distance = 0;
  };
  DoubleClickReach doubleClickReach();
  // Whether a press of the first button at `inWindow` may be made now (else it is refused, and told); with
  // `joining` it is meant as the second of a double click.
  bool mayPress(Point inWindow, bool joining = false);
  // Refuses a press at `inWindow` for `reason`: noted as the refusal and told.
  void refuse(Point inWindow, const std::string& reason);
  // Notes a press made at `inWindow` (once the command that made it has returned, so no later than it).
  void pressed(Point inWindow);
  // The seconds left before a press at `inWindow` no longer joins the last one (0 when it would not).
  double joinsLastPressFor(Point inWindow);

  std::string windowId_;
  std::function<void()> tellWhileWaiting_;
  std::function<void(const std::string&)> onRefusal_;
  struct Presses;
  std::shared_ptr<Presses> presses_;
};

// Runs xdotool with `arguments` (no shell between), at most `seconds`; what it printed, without the
// trailing line break.
std::string xdotool(const std::vector<std::string>& arguments, double seconds = 30);
// Sends window `id` the close message a window manager sends (WM_DELETE_WINDOW); false when the display or
// the window is not there.
bool sendDeleteWindow(const std::string& id);
// Runs another tool of the X server likewise (setxkbmap, say).
std::string runTool(const std::string& tool, const std::vector<std::string>& arguments, double seconds = 30);

}  // namespace veltrin::endtoend
