#pragma once
// The window host's state, for WindowHost itself and for the tests' WindowHostProbe (tests/support), which
// reads it.
#include <gtk/gtk.h>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "platform/display/DisplayOptions.h"
#include "platform/display/KeysActedBesidePage.h"
#include "platform/display/PressedKey.h"
#include "platform/display/TouchTranslator.h"
#include "platform/display/ViewRenderer.h"
#include "platform/display/WindowFit.h"
#include "platform/display/WindowHost.h"
#include "platform/foundation/RunLoop.h"

namespace platform::display {

class EngineViews;
class InputOrder;

struct WindowHost::Impl {
  ui::Application& app;
  DisplayOptions options;
  GtkWidget* window = nullptr;
  GtkWidget* area = nullptr;
  GtkWidget* overlay = nullptr;
  std::unique_ptr<EngineViews> engines;
  std::unique_ptr<InputOrder> inputOrder;
  GtkIMContext* im = nullptr;
  ViewRenderer renderer;
  TouchTranslator touches;
  bool portrait = false;
  bool minimised = false;
  bool ending = false;
  bool needsDraw = true;
  // Set once the first frame that counts for the start-up measure has shown (see noteFirstFrame).
  bool firstFrameShown = false;
  // Set by the first frame drawn, whatever it shows (rows, an empty list, the accounts screen): the web
  // pages are prepared once the window is idle after it.
  bool anyFrameDrawn = false;
  double firstDrawAt = -1;
  bool pagesPrepared = false;
  bool adoptingClipboard = false;  // the desktop's clipboard text is going onto the pasteboard
  bool askingForSize = false;  // our own size request is under way: its notices are no turn
  // The shapes (upright or not) our own key turns asked the window for that no frame has shown yet. The
  // window takes a request a few frames later, perhaps after a later turn: a frame of such a shape is
  // that request arriving, not a person resizing, and must not turn the screen back.
  std::deque<bool> askedShapes;
  // A window's frame on the screen and the window's size inside it.
  struct Placed {
    WindowFit::Place corner;
    WindowFit::Pixels window;
    bool operator==(const Placed&) const = default;
  };
  // A turn keeps the window where it was: the middle of its frame before the turn, held inside the work area,
  // and turned back to the size the person left it at, exactly where they left it (`turnFrom`). Turns one after
  // another keep the first one's place (held inside, a turned window may lie off it) while a turn is under way
  // or the window lies where the last of them put it; moved or resized by the person since, it is measured
  // afresh.
  std::optional<Placed> turnFrom;
  std::optional<WindowFit::Place> turnCentre;
  std::optional<Placed> placedByTurn;
  // Under way: a shape shown whose placement is still to be made, a move asked of the window manager not yet
  // seen carried out. Meanwhile the window lies wherever the manager put it on the way (against the screen's
  // top, say): no place of the person's.
  bool placing = false;
  bool awaitingPlace = false;
  // How long the window manager may take to carry out a size or place we asked for; one that never does
  // (it refused) holds no later turn's measure beyond it.
  static constexpr double kLongestTurnStep = 2;
  double turnStepAt = -1;
  // The mapping from widget pixels to screen points of the last frame.
  double scale = 1, originX = 0, originY = 0;
  int drawnWidth = 0, drawnHeight = 0;
  Point pointer;
  Point dragStart;
  // Presses this close in time (seconds) and place (screen points) count up as a double or triple tap.
  static constexpr double kRepeatPressSeconds = 0.4, kRepeatPressDistance = 8;
  double lastPressTime = -1;
  unsigned long pressesHandled = 0;
  unsigned long pressesTaken = 0;
  Point lastPressPoint;
  int clickCount = 1;
  std::vector<guint> signalSources;
  // The key being handled: when it arrived, whether it repeats a key held down.
  PressedKey pressedKey;
  // The program's keys acted on while a page held the keyboard (see keysBesidePage).
  KeysActedBesidePage keysActedBesidePage;
  // Held weakly by what may answer after the host has gone (a page's script).
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);

  Impl(ui::Application& application, const DisplayOptions& opts);
  ~Impl();

  Size screenSize() const;
  Point toScreen(double x, double y) const { return {(x - originX) / scale, (y - originY) / scale}; }
  void post(foundation::RunLoop::Task task);
  void end();
  void turn(bool upright);
  // A turn asked for by key: once the interface has turned (or refused to), the window takes the shape
  // of the screen it shows, unless it is maximised or full screen (then the screen is letterboxed in it).
  // A window manager may refuse the size; the letterbox stays then.
  void turnByKey();
  // Notes where the window is, for the turn about to be asked.
  void noteTurnCentre();
  // Whether a turn's size or place is still on its way to the window.
  bool turnUnderWay() const;
  // The window manager moved or sized the window: a move we asked for may have been carried out.
  void windowConfigured();
  // The window has the shape fitToWorkArea asked for, `width` by `height`: its frame goes around the middle it
  // had before a turn, else as little as it takes, to lie inside the work area.
  void placeFitted(int width, int height);
  // A maximised or full-screen window keeps its size whatever the screen shows, and its size turns nothing.
  bool sizedByDesktop() const;
  // The window takes the shape of the screen it shows, as large as fits the work area with its frame; the
  // view tree is scaled to it as in a maximised window.
  void fitToWorkArea();
  // Whether a frame of this size shows a shape we asked for; that request and any before it are done.
  bool showsAskedShape(int width, int height);
  // GTK takes each size the window is given as the window's own. Whether a size given now is the late
  // answer to an earlier turn's request, after a later turn asked for the other shape: the later request
  // is lost then (what came after the answered one is dropped from `askedShapes`) and must be asked again.
  bool answersAnEarlierTurn(int width, int height);
  void askForTurnedShapeAgain();
  bool askingAgain = false;  // the later turn's shape is asked for again on the next turn of the loop

  static bool isUpright(int width, int height) { return height > width * 1.05; }
  static bool isWide(int width, int height) { return width > height * 1.05; }
};

}  // namespace platform::display
