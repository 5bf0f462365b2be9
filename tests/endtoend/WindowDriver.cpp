#include "WindowDriver.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>
#include <utility>

#include "ScenarioChild.h"
#include "platform/display/DisplayOptions.h"
#include "platform/display/WebModule.h"
#include "platform/display/WebPage.h"
#include "platform/display/WindowHost.h"
#include "support/controls/WindowHostProbe.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/View.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "support/EndWithParent.h"
#include "support/XwdScreen.h"

#include <gdk/gdk.h>
#include <glib.h>

// Last: Xlib's macros would clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace veltrin::endtoend {

using platform::foundation::RunLoop;

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Between two looks at the screens: the main thread goes on with the window meanwhile.
constexpr auto kPollPause = std::chrono::milliseconds(50);

}  // namespace

std::string xdotool(const std::vector<std::string>& arguments, double seconds) {
  return runTool("xdotool", arguments, seconds);
}

std::string runTool(const std::string& tool, const std::vector<std::string>& arguments, double seconds) {
  int output[2];
  if (::pipe2(output, O_CLOEXEC) != 0) return {};
  std::vector<std::string> words{tool};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t parent = ::getpid();
  pid_t pid = ::fork();
  if (pid < 0) {
    ::close(output[0]);
    ::close(output[1]);
    return {};
  }
  if (pid == 0) {
    testing::endWithParent(parent, SIGKILL);
    int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDIN_FILENO);
    ::dup2(output[1], STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    ::execvp(tool.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(output[1]);
  std::string text;
  auto start = Clock::now();
  for (;;) {
    double left = seconds - secondsSince(start);
    if (left <= 0) {
      ::kill(pid, SIGKILL);
      break;
    }
    pollfd reader{output[0], POLLIN, 0};
    if (::poll(&reader, 1, static_cast<int>(std::min(left, 0.2) * 1000) + 1) <= 0) continue;
    char chunk[512];
    ssize_t n = ::read(output[0], chunk, sizeof chunk);
    if (n <= 0) break;
    text.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(output[0]);
  ::waitpid(pid, nullptr, 0);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// What the script hands to the main thread: each piece runs once, through the run loop while the window
// is up, else straight from the queue.
struct WindowDriver::Handovers {
  struct Piece {
    const std::function<void()>* work = nullptr;
    bool started = false, done = false;
  };
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::shared_ptr<Piece>> waiting;
  bool scriptEnded = false;

  void run(const std::shared_ptr<Piece>& piece) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (piece->started) return;
      piece->started = true;
      waiting.erase(std::find(waiting.begin(), waiting.end(), piece));
    }
    (*piece->work)();
    std::lock_guard<std::mutex> lock(mutex);
    piece->done = true;
    changed.notify_all();
  }
};

// The last press of the first button the driver made, and why the first refused press was refused.
struct WindowDriver::Presses {
  std::mutex mutex;
  std::optional<Point> lastAt;
  Clock::time_point lastWhen;
  std::string refusal;
  std::thread::id mainThread;
};

WindowDriver::WindowDriver(ScenarioChild& child, Pages pages)
    : application_(platform::ui::Application::shared()), pages_(pages), handovers_(std::make_shared<Handovers>()),
      onRefusal_([&child](const std::string& why) { child.report("failed: " + why); }),
      presses_(std::make_shared<Presses>()) {}

WindowDriver::~WindowDriver() = default;

int WindowDriver::run(const std::function<int(WindowDriver&)>& script) {
  if (pages_ == Pages::AsTheProgram) platform::display::WebModule::install();
  else platform::display::WebPage::install();
  platform::display::DisplayOptions options;
  options.portrait = ScenarioChild::startsUpright();
  platform::display::WindowHost host(application_, options);
  veltrin::testing::WindowHostProbe probe(host);
  probe.countCloseRequests();
  probe_ = &probe;
  presses_->mainThread = std::this_thread::get_id();
  std::atomic<bool> finished{false};
  int result = 1;
  std::thread driver([&] {
    result = script(*this);
    finished = true;
    std::lock_guard<std::mutex> lock(handovers_->mutex);
    handovers_->scriptEnded = true;
    handovers_->changed.notify_all();
    platform::display::WindowHost::requestQuit();
  });
  host.run();
  // The window is gone and the program has ended (a close the script asked for may end it first): the
  // program's own timers and replies run no more, as in the program, whose loop ends with its window. Only
  // what the script still hands over runs here, until it ends.
  const auto deadline = Clock::now() + std::chrono::seconds(120);
  for (;;) {
    std::shared_ptr<Handovers::Piece> next;
    {
      std::unique_lock<std::mutex> lock(handovers_->mutex);
      handovers_->changed.wait_until(lock, deadline, [&] { return handovers_->scriptEnded || !handovers_->waiting.empty(); });
      if (handovers_->waiting.empty()) break;
      next = handovers_->waiting.front();
    }
    handovers_->run(next);
  }
  probe_ = nullptr;
  if (!finished) {
    driver.detach();
    platform::display::WebPage::uninstall();
    return 1;
  }
  driver.join();
  platform::display::WebPage::uninstall();
  return refusal().empty() ? result : std::max(result, 1);
}

void WindowDriver::onMain(const std::function<void()>& work) {
  auto piece = std::make_shared<Handovers::Piece>();
  piece->work = &work;
  {
    std::lock_guard<std::mutex> lock(handovers_->mutex);
    handovers_->waiting.push_back(piece);
    handovers_->changed.notify_all();
  }
  RunLoop::main().post([handovers = handovers_, piece] { handovers->run(piece); });
  std::unique_lock<std::mutex> lock(handovers_->mutex);
  handovers_->changed.wait(lock, [&] { return piece->done; });
}

bool WindowDriver::waitFor(const std::function<bool()>& done, double seconds) {
  auto start = Clock::now(), told = start;
  for (;;) {
    bool holds = false;
    onMain([&] { holds = done(); });
    if (holds) return true;
    if (secondsSince(start) > seconds) return false;
    if (tellWhileWaiting_ && secondsSince(told) > kTellEverySeconds) {
      tellWhileWaiting_();
      told = Clock::now();
    }
    std::this_thread::sleep_for(kPollPause);
  }
}

bool WindowDriver::askQuietly(const std::function<bool()>& question, double seconds) {
  struct Asking {
    std::function<bool()> question;
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false, answer = false, abandoned = false;
  };
  auto asking = std::make_shared<Asking>();
  asking->question = question;
  // The source holds its own share: a wait that gives up leaves it nothing dangling to answer.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) {
        auto& asked = **static_cast<std::shared_ptr<Asking>*>(data);
        // Asked under the lock: a caller that gave up has gone with what the question reads.
        std::lock_guard<std::mutex> lock(asked.mutex);
        if (asked.abandoned) return gboolean(G_SOURCE_REMOVE);
        asked.answer = asked.question();
        asked.done = true;
        asked.answered.notify_all();
        return gboolean(G_SOURCE_REMOVE);
      },
      new std::shared_ptr<Asking>(asking), [](gpointer data) { delete static_cast<std::shared_ptr<Asking>*>(data); });
  std::unique_lock<std::mutex> lock(asking->mutex);
  asking->answered.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return asking->done; });
  asking->abandoned = !asking->done;
  return asking->done && asking->answer;
}

bool WindowDriver::waitForWindow(const std::function<bool()>& seen, double seconds) {
  auto start = Clock::now(), told = start;
  while (!seen()) {
    if (secondsSince(start) > seconds) return false;
    if (tellWhileWaiting_ && secondsSince(told) > kTellEverySeconds) {
      tellWhileWaiting_();
      told = Clock::now();
    }
    std::this_thread::sleep_for(kPollPause);
  }
  return true;
}

bool WindowDriver::clickUntil(const std::function<Point()>& where, const std::function<bool()>& done,
                              const std::function<bool()>& ready) {
  for (int attempt = 0; attempt < kClickAttempts; ++attempt) {
    if (ready && !waitFor(ready, 30)) return false;
    // The point, once the window shows the screen that has it; a slow effect of the click before may come
    // meanwhile.
    Point target{-1, -1};
    bool placed = false;
    if (!waitFor([&] {
          if (attempt > 0 && done()) return true;
          Point point = where();
          placed = point.x >= 0 && probe_ && probe_->windowPointFor(point, &target);
          return placed;
        }, kPlacedSeconds))
      return false;
    if (!placed) return true;
    // A click of its own, not the second of a double click with the last one there (this one's
    // attempt before, or the scenario's click before).
    awaitOwnClick(target);
    unsigned long handledBefore = 0, takenBefore = 0, answeredBefore = 0;
    onMain([&] {
      handledBefore = probe_ ? probe_->pressesHandled() : 0;
      takenBefore = probe_ ? probe_->pressesTaken() : 0;
      answeredBefore = probe_ ? probe_->pressesAnsweringOverlays() : 0;
    });
    click(target);
    enum class Outcome { Pending, Done, ClickAgain };
    // Clicked again at once when the program handled the press and dropped it (input ignored during an
    // animation), or when the press only closed a popover or action sheet that was up (a tap outside them
    // reaches nothing under them, as on the device): a person sees that at once and clicks again.
    Outcome outcome = Outcome::Pending;
    waitFor([&] {
      if (done()) outcome = Outcome::Done;
      else if (probe_ && probe_->pressesHandled() > handledBefore &&
               (probe_->pressesTaken() == takenBefore || probe_->pressesAnsweringOverlays() > answeredBefore))
        outcome = Outcome::ClickAgain;
      return outcome != Outcome::Pending;
    }, kEffectSeconds);
    if (outcome == Outcome::Pending) {
      // Nothing came of it for a long while. A click still on its way, or still held, is waited for and
      // never doubled: a second click would undo a toggle the first one sets late. Once the program has
      // handled the whole click, press and release, `done` reads its outcome (a toggle's state): still
      // false, the click acted on nothing (a view over the point took it) and is made again.
      waitFor([&] {
        if (done()) outcome = Outcome::Done;
        else if (probe_ && probe_->pressesHandled() > handledBefore && !probe_->touchUnderWay())
          outcome = Outcome::ClickAgain;
        return outcome != Outcome::Pending;
      }, kEffectSeconds);
    }
    if (outcome == Outcome::Done) return true;
    if (outcome == Outcome::Pending) return false;
    // The next click once the program takes input again.
    if (!waitFor([&] { return !application_.isIgnoringInteractionEvents(); }, 30)) return false;
  }
  return false;
}

unsigned long WindowDriver::pressesHandled() const { return probe_ ? probe_->pressesHandled() : 0; }

unsigned long WindowDriver::pressesTaken() const { return probe_ ? probe_->pressesTaken() : 0; }

unsigned long WindowDriver::pressesAnsweringOverlays() const { return probe_ ? probe_->pressesAnsweringOverlays() : 0; }

unsigned long WindowDriver::pressesHeldForPages() const { return probe_ ? probe_->pressesHeldForPages() : 0; }
bool WindowDriver::inputHeld() const { return probe_ && probe_->inputHeld(); }

bool WindowDriver::drawnWhileHeld(Point screen, int width, int height,
                                  const std::function<bool(const std::vector<std::uint32_t>&)>& shown, double seconds,
                                  bool asksFrames) {
  auto start = Clock::now();
  for (;;) {
    // What the run loop's last work put up, as the window shows it after a turn.
    if (probe_ && asksFrames) probe_->showScreenAsItStands();
    // Only GLib's sources turn (the window's frames); the run loop's work and timers wait.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    // The frames painted so far have reached the X server before it is read.
    if (probe_ && !asksFrames) probe_->syncWithServer();
    Point at;
    if (probe_ && probe_->windowPointFor(screen, &at) && shown(pixelsNow(at, width, height))) return true;
    if (secondsSince(start) > seconds) return false;
    std::this_thread::sleep_for(kPollPause);
  }
}

bool WindowDriver::findWindow(double seconds) {
  auto start = Clock::now();
  while (secondsSince(start) < seconds) {
    std::string found = xdotool({"search", "--sync", "--onlyvisible", "--name", "^Veltrin HD$"}, 10);
    windowId_ = found.substr(0, found.find('\n'));
    if (!windowId_.empty()) return true;
  }
  return false;
}

platform::ui::Rect WindowDriver::onScreen(const platform::ui::View& view) { return onScreen(view, view.bounds()); }

platform::ui::Rect WindowDriver::onScreen(const platform::ui::View& view, platform::ui::Rect inView) {
  platform::ui::Rect frame = view.convertRectToView(inView, nullptr).standardized();
  const auto* window = view.window();
  return window ? frame.offsetBy(window->frame().minX(), window->frame().minY()) : frame;
}

bool WindowDriver::windowPointHere(Point screen, Point* inWindow) {
  return probe_ && probe_->windowPointFor(screen, inWindow);
}

bool WindowDriver::windowPoint(Point screen, Point* inWindow) {
  bool shown = false;
  onMain([&] { shown = probe_ && probe_->windowPointFor(screen, inWindow); });
  return shown;
}

bool WindowDriver::pageElementPoint(const std::function<std::shared_ptr<platform::ui::WebView>()>& page,
                                    const std::string& id, Point* inWindow) {
  std::string middle;
  Point origin;
  bool placed = false;
  onMain([&] {
    auto web = page();
    if (!web || !web->window()) return;
    middle = web->stringByEvaluatingJavaScriptFromString(
        "(function () { var e = document.getElementById('" + id +
        "'); if (!e) return ''; var r = e.getBoundingClientRect();"
        " return Math.round(r.left + r.width / 2) + ' ' + Math.round(r.top + r.height / 2); })()");
    auto frame = web->convertRectToView(web->bounds(), nullptr).standardized();
    origin = {frame.minX() + web->window()->frame().minX(), frame.minY() + web->window()->frame().minY()};
    placed = true;
  });
  Point corner;
  if (!placed || middle.empty() || !windowPoint(origin, &corner)) return false;
  std::istringstream numbers(middle);
  double x = 0, y = 0;
  numbers >> x >> y;
  *inWindow = {corner.x + x, corner.y + y};
  return true;
}

WindowDriver::DoubleClickReach WindowDriver::doubleClickReach() {
  veltrin::testing::WindowHostProbe::DoubleClickReach reach{0.4, 5};
  auto read = [&] {
    if (probe_) reach = probe_->doubleClickReach();
  };
  if (std::this_thread::get_id() == presses_->mainThread) read();
  else onMain(read);
  return {reach.seconds, reach.distance};
}

double WindowDriver::joinsLastPressFor(Point inWindow) {
  const DoubleClickReach reach = doubleClickReach();
  std::lock_guard<std::mutex> lock(presses_->mutex);
  if (!presses_->lastAt ||
      std::hypot(inWindow.x - presses_->lastAt->x, inWindow.y - presses_->lastAt->y) > reach.distance)
    return 0;
  return std::max(0.0, reach.seconds - secondsSince(presses_->lastWhen));
}

bool WindowDriver::mayPress(Point inWindow, bool joining) {
  const double left = joining ? 0 : joinsLastPressFor(inWindow);
  if (left <= 0) return true;
  char reason[160];
  std::snprintf(reason, sizeof reason,
                "it came within the double-click time and distance of the last press there (%.2f s still to go)", left);
  refuse(inWindow, reason);
  return false;
}

void WindowDriver::refuse(Point inWindow, const std::string& reason) {
  const std::string why = "the window driver refused a click at (" + std::to_string(static_cast<int>(inWindow.x)) +
                          ", " + std::to_string(static_cast<int>(inWindow.y)) + "): " + reason +
                          ", and would have been read as a double click";
  {
    std::lock_guard<std::mutex> lock(presses_->mutex);
    if (presses_->refusal.empty()) presses_->refusal = why;
  }
  std::fprintf(stderr, "%s\n", why.c_str());
  if (onRefusal_) onRefusal_(why);
}

void WindowDriver::pressed(Point inWindow) {
  std::lock_guard<std::mutex> lock(presses_->mutex);
  presses_->lastAt = inWindow;
  presses_->lastWhen = Clock::now();
}

std::string WindowDriver::refusal() const {
  std::lock_guard<std::mutex> lock(presses_->mutex);
  return presses_->refusal;
}

std::string WindowDriver::takeRefusal() {
  std::lock_guard<std::mutex> lock(presses_->mutex);
  return std::exchange(presses_->refusal, std::string());
}

void WindowDriver::awaitOwnClick(Point inWindow) {
  // A little past the reach: the toolkit compares the presses' own times, which the X server stamps.
  if (double left = joinsLastPressFor(inWindow); left > 0)
    std::this_thread::sleep_for(std::chrono::duration<double>(left + 0.05));
}

void WindowDriver::click(Point inWindow) {
  if (!mayPress(inWindow)) return;
  xdotool({"mousemove", "--window", windowId_, std::to_string(static_cast<int>(inWindow.x)),
           std::to_string(static_cast<int>(inWindow.y)), "click", "1"});
  pressed(inWindow);
}

void WindowDriver::doubleClick(Point inWindow) {
  if (!mayPress(inWindow)) return;
  xdotool({"mousemove", "--window", windowId_, std::to_string(static_cast<int>(inWindow.x)),
           std::to_string(static_cast<int>(inWindow.y)), "click", "--repeat", "2", "--delay", "60", "1"});
  pressed(inWindow);
}

std::vector<std::string> WindowDriver::wheelTurns(Point inWindow, int notches) const {
  // Buttons 4 and 5 are the wheel's turns up and down.
  return {"mousemove", "--window", windowId_, std::to_string(static_cast<int>(inWindow.x)),
          std::to_string(static_cast<int>(inWindow.y)), "click", "--repeat", std::to_string(std::abs(notches)),
          "--delay", "30", notches > 0 ? "5" : "4"};
}

void WindowDriver::wheel(Point inWindow, int notches) {
  if (notches != 0) xdotool(wheelTurns(inWindow, notches));
}

void WindowDriver::wheelThenClick(Point wheelAt, int notches, Point clickAt) {
  if (!mayPress(clickAt)) return;
  // One command: no process start between the last turn and the press.
  std::vector<std::string> chain = wheelTurns(wheelAt, notches);
  chain.insert(chain.end(), {"mousemove", "--window", windowId_, std::to_string(static_cast<int>(clickAt.x)),
                             std::to_string(static_cast<int>(clickAt.y)), "click", "1"});
  xdotool(chain);
  pressed(clickAt);
}

bool WindowDriver::focusWindow(double seconds) {
  auto start = Clock::now();
  while (secondsSince(start) < seconds) {
    xdotool({"windowfocus", windowId_});
    if (xdotool({"getwindowfocus"}) == windowId_) return true;
    std::this_thread::sleep_for(kPollPause);
  }
  return false;
}

void WindowDriver::type(const std::string& text, int millisecondsApart) {
  xdotool({"type", "--delay", std::to_string(millisecondsApart), "--", text}, 60);
}

void WindowDriver::typeClickType(const std::string& before, Point inWindow, const std::string& after) {
  // xdotool's type takes the rest of its command line as text: the first text goes alone, the click and the
  // second text in the next command straight after.
  if (!mayPress(inWindow)) return;
  if (!before.empty()) xdotool({"type", "--delay", "0", "--", before}, 60);
  std::vector<std::string> chain{"mousemove", "--window", windowId_, std::to_string(static_cast<int>(inWindow.x)),
                                 std::to_string(static_cast<int>(inWindow.y)), "click", "1"};
  if (!after.empty()) chain.insert(chain.end(), {"type", "--delay", "0", "--", after});
  xdotool(chain, 60);
  pressed(inWindow);
}

void WindowDriver::keys(const std::vector<std::string>& names) {
  std::vector<std::string> arguments{"key", "--delay", "40"};
  arguments.insert(arguments.end(), names.begin(), names.end());
  xdotool(arguments);
}

void WindowDriver::clickThenKeys(Point inWindow, const std::vector<std::string>& keys) {
  if (!mayPress(inWindow)) return;
  std::vector<std::string> chain{"mousemove", "--window", windowId_, std::to_string(static_cast<int>(inWindow.x)),
                                 std::to_string(static_cast<int>(inWindow.y)), "click", "1", "key"};
  chain.insert(chain.end(), keys.begin(), keys.end());
  xdotool(chain);
  pressed(inWindow);
}

void WindowDriver::clickAndKeysAtOnce(Point inWindow, const std::vector<std::string>& keys) {
  clickThenKeys(inWindow, keys);
  // xdotool has closed its connection, its input made: a round trip on ours reads all of it in.
  gdk_display_sync(gdk_display_get_default());
}

void WindowDriver::drag(Point from, Point to, double stillBeforeRelease) {
  if (!mayPress(from)) return;
  auto at = [this](double x, double y) {
    return std::vector<std::string>{"mousemove", "--window", windowId_, std::to_string(static_cast<int>(x)),
                                    std::to_string(static_cast<int>(y))};
  };
  std::vector<std::string> arguments = at(from.x, from.y);
  arguments.insert(arguments.end(), {"mousedown", "1"});
  for (int step = 1; step <= 4; ++step) {
    auto next = at(from.x + (to.x - from.x) * step / 4, from.y + (to.y - from.y) * step / 4);
    arguments.insert(arguments.end(), {"sleep", "0.05"});
    arguments.insert(arguments.end(), next.begin(), next.end());
  }
  arguments.insert(arguments.end(), {"sleep", std::to_string(stillBeforeRelease), "mouseup", "1"});
  xdotool(arguments);
  pressed(from);
}

void WindowDriver::flickThenClick(Point from, Point to, Point then) {
  if (!mayPress(from)) return;
  // The click follows the flick's press within the double-click time: it must land elsewhere.
  if (std::hypot(then.x - from.x, then.y - from.y) <= doubleClickReach().distance) {
    refuse(then, "it follows the flick's press at once, within the double-click distance of it");
    return;
  }
  auto at = [this](Point point) {
    return std::vector<std::string>{"mousemove", "--window", windowId_, std::to_string(static_cast<int>(point.x)),
                                    std::to_string(static_cast<int>(point.y))};
  };
  std::vector<std::string> arguments = at(from);
  arguments.insert(arguments.end(), {"mousedown", "1"});
  for (int step = 1; step <= 3; ++step) {
    auto next = at({from.x + (to.x - from.x) * step / 3, from.y + (to.y - from.y) * step / 3});
    arguments.insert(arguments.end(), {"sleep", "0.02"});
    arguments.insert(arguments.end(), next.begin(), next.end());
  }
  arguments.insert(arguments.end(), {"mouseup", "1", "sleep", "0.1"});
  auto click = at(then);
  arguments.insert(arguments.end(), click.begin(), click.end());
  arguments.insert(arguments.end(), {"click", "1"});
  xdotool(arguments);
  pressed(then);
}

bool WindowDriver::touchUnderWay() const { return probe_ && probe_->touchUnderWay(); }

unsigned long WindowDriver::framesPainted() { return probe_ ? probe_->lastShownFrame().serial : 0; }

void WindowDriver::paintAsItStands() {
  if (probe_) probe_->showScreenAsItStands();
}

unsigned long WindowDriver::glidesStarted() const { return probe_ ? probe_->glidesStarted() : 0; }

void WindowDriver::resize(int width, int height) {
  xdotool({"windowsize", windowId_, std::to_string(width), std::to_string(height)});
}

bool WindowDriver::requestClose() { return sendDeleteWindow(windowId_); }

bool WindowDriver::requestCloseFromManager() {
  return askManager("_NET_CLOSE_WINDOW", {CurrentTime, 2});  // asked by a person's tool, as a pager's close
}

unsigned long WindowDriver::closeRequestsHandled() const { return probe_ ? probe_->closeRequestsHandled() : 0; }

bool WindowDriver::requestMaximised(bool maximised) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  const long vertical = static_cast<long>(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False));
  const long horizontal = static_cast<long>(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
  XCloseDisplay(display);
  // Add or remove both, asked by a normal program.
  return askManager("_NET_WM_STATE", {maximised ? 1 : 0, vertical, horizontal, 1});
}

bool WindowDriver::askManager(const char* message, const std::vector<long>& data) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = static_cast<Window>(std::stoul(windowId_.empty() ? "0" : windowId_));
  event.xclient.message_type = XInternAtom(display, message, False);
  event.xclient.format = 32;
  for (std::size_t i = 0; i < data.size() && i < 5; ++i) event.xclient.data.l[i] = data[i];
  bool sent = event.xclient.window &&
              XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XSync(display, False);
  XCloseDisplay(display);
  return sent;
}

bool sendDeleteWindow(const std::string& id) {
  Display* display = XOpenDisplay(nullptr);
  if (!display || id.empty()) {
    if (display) XCloseDisplay(display);
    return false;
  }
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = static_cast<Window>(std::stoul(id));
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  bool sent = XSendEvent(display, event.xclient.window, False, NoEventMask, &event) != 0;
  XSync(display, False);
  XCloseDisplay(display);
  return sent;
}

bool WindowDriver::windowSize(int* width, int* height) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  auto* previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  Window window = static_cast<Window>(std::stoul(windowId_.empty() ? "0" : windowId_));
  XWindowAttributes attributes{};
  bool read = window && XGetWindowAttributes(display, window, &attributes);
  XSync(display, False);
  XSetErrorHandler(previous);
  XCloseDisplay(display);
  *width = attributes.width;
  *height = attributes.height;
  return read;
}

bool WindowDriver::awaitShownFrame(double seconds) {
  auto start = Clock::now();
  while (secondsSince(start) < seconds) {
    veltrin::testing::WindowHostProbe::ShownFrame before, after;
    bool shows = false;
    onMain([&] {
      Point corner;
      shows = probe_ && probe_->windowPointFor({0, 0}, &corner);
      if (!shows) return;
      before = probe_->lastShownFrame();
      probe_->showScreenAsItStands();
    });
    // A window not mapped (not yet, or no more) draws no frames.
    if (!shows) return false;
    bool painted = waitFor(
        [&] {
          if (probe_) after = probe_->lastShownFrame();
          return !probe_ || after.serial > before.serial;
        },
        std::max(0.0, seconds - secondsSince(start)));
    if (!painted || !probe_) return false;
    onMain([&] {
      if (probe_) probe_->syncWithServer();
    });
    int width = 0, height = 0;
    if (windowSize(&width, &height) && width == after.width && height == after.height) return true;
    std::this_thread::sleep_for(kPollPause);
  }
  return false;
}

std::vector<std::uint32_t> WindowDriver::screen(int x, int y, int width, int height, std::string* error) {
  awaitShownFrame();
  return testing::xwdScreen(x, y, width, height, error);
}

std::vector<std::uint32_t> WindowDriver::pixels(Point inWindow, int width, int height) {
  // The main thread cannot wait for its own frames; what it reads is what its loop has put up so far.
  if (!RunLoop::isMainThread()) awaitShownFrame();
  return pixelsNow(inWindow, width, height);
}

std::vector<std::uint32_t> WindowDriver::pixelsNow(Point inWindow, int width, int height) {
  std::vector<std::uint32_t> colours;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return colours;
  // A window that went away answers with an error, which must not end the test program.
  auto* previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  Window window = static_cast<Window>(std::stoul(windowId_.empty() ? "0" : windowId_));
  XWindowAttributes attributes{};
  if (window && XGetWindowAttributes(display, window, &attributes)) {
    int x = std::max(0, static_cast<int>(inWindow.x)), y = std::max(0, static_cast<int>(inWindow.y));
    int w = std::min(width, attributes.width - x), h = std::min(height, attributes.height - y);
    XImage* image = w > 0 && h > 0 ? XGetImage(display, window, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h),
                                               AllPlanes, ZPixmap)
                                   : nullptr;
    if (image) {
      for (int row = 0; row < h; ++row)
        for (int column = 0; column < w; ++column)
          colours.push_back(static_cast<std::uint32_t>(XGetPixel(image, column, row) & 0xFFFFFF));
      XDestroyImage(image);
    }
  }
  XSync(display, False);
  XSetErrorHandler(previous);
  XCloseDisplay(display);
  return colours;
}

}  // namespace veltrin::endtoend
