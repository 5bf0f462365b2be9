// A frame of the launched program's screens with the most text, as the window draws it: Home with 20 stored
// statuses in landscape and in portrait, and the accounts screen with eight accounts. Two frames each: the
// first frame (every view drawn straight into it, nothing kept, as the window's first frame and screenshots
// draw), and a frame whose every picture is drawn anew into kept surfaces (after a turn, or new rows). Those
// frames draw views recorded before; Home's ticking frame gives every label a new text first (as a
// timeline's ages tick), so what a label does as it records its text is timed too.
#include <benchmark/benchmark.h>

#include <cairo.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Classes/shell/AccountScreens.h"
#include "Classes/shell/AccountsViewController.h"
#include "Classes/shell/MainInterface.h"
#include "Classes/shell/ScreenMakers.h"
#include "Classes/shell/SettingsKeys.h"
#include "Classes/shell/ShellScreens.h"
#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "Classes/store/DBHandlerUpdate.h"
#include "ShellBenchSetup.h"
#include "platform/display/Screenshot.h"
#include "platform/display/ViewRenderer.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"

using namespace veltrin;
using platform::display::Screenshot;
using platform::display::ViewRenderer;
using platform::foundation::Dictionary;
using platform::foundation::RunLoop;
using platform::foundation::Value;

namespace {

constexpr int kHomeRows = 20;
constexpr int kAccounts = 8;

// "ann" active with 20 home statuses stored, and seven more accounts with a name and a bio each.
struct Home : bench::ShellBenchHome {
  Home() : ShellBenchHome("veltrin-bench-frames", [](DBHandlerUpdate& handler) {
    Dictionary verified;
    for (int i = 0; i < kAccounts; ++i) {
      const std::string name = i == 0 ? "ann" : "account" + std::to_string(i);
      handler.saveAccount(Value(Dictionary{{"screen_name", name}, {"name", "Jaqueline Pygmy " + std::to_string(i)},
                                           {"description", "Gardening, typography and quiet mornings by the bay"}}),
                          "", 1);
      handler.updateAccountTokenInfo("oauth_token=t&oauth_token_secret=s", name);
      verified.set(name, 1);
    }
    handler.startTransaction();
    for (int i = 1; i <= kHomeRows; ++i)
      handler.storeTweet("ann", MyStatus(bench::benchStatus(1000 + i, "A quite ordinary day with @friend, #typography and "
                                                                       "a link http://example.com/page " + std::to_string(i))));
    handler.commitTransaction();
    platform::foundation::UserDefaults::standardUserDefaults().setObject(Value(std::move(verified)), SettingsKeys::accUnver);
  }) {}
};

// The program launched on the home with its real screens; its requests go nowhere.
struct Program {
  Home home;
  std::shared_ptr<VeltrinHDAppDelegate> delegate;
  std::shared_ptr<AccountsViewController> accounts;

  Program() {
    setenv("VELTRIN_SERVICE_HOST", "127.0.0.1:1", 1);
    RunLoop::makeMainThread();
    installScreenMakers(ShellScreens::current());
    AccountScreens::install(ShellScreens::current());
    delegate = MainInterface::load();
    platform::ui::Application::shared().launch({});
    RunLoop::main().runUntil([] { return false; }, 0.5);
  }
  ~Program() {
    accounts.reset();
    platform::ui::Application::shared().terminate();
    platform::ui::Application::shared().reset();
    RunLoop::main().discardPendingWork();
  }
  void turn(bool portrait) {
    Screenshot::orient(portrait);
    RunLoop::main().runUntil([] { return false; }, 0.2);
    platform::ui::TestDriver::layoutAndDisplayWindows();
  }
  void openAccounts() {
    accounts = std::make_shared<AccountsViewController>();
    delegate->tabBarController()->presentModalViewController(accounts, false);
    accounts->view();
    RunLoop::main().runUntil([] { return false; }, 0.2);
    platform::ui::TestDriver::layoutAndDisplayWindows();
  }
};

struct Canvas {
  platform::graphics::Size size = Screenshot::screenSize();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(size.width), int(size.height));
  cairo_t* cr = cairo_create(surface);
  ~Canvas() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
};

enum class Frame { First, DrawnAnew };

void timeFrames(benchmark::State& state, Program& program, Frame frame) {
  Canvas canvas;
  ViewRenderer renderer;
  renderer.setKeepsSurfaces(frame == Frame::DrawnAnew);
  renderer.renderScreen(canvas.cr, canvas.size, "9:41");
  for (auto _ : state) {
    if (frame == Frame::DrawnAnew) renderer.purge();
    renderer.renderScreen(canvas.cr, canvas.size, "9:41");
  }
  state.counters["pictures_kept"] = double(renderer.cachedSurfaceCount());
  (void)program;
}

void BM_HomeFrame(benchmark::State& state, bool portrait, Frame frame) {
  Program program;
  program.turn(portrait);
  timeFrames(state, program, frame);
}
BENCHMARK_CAPTURE(BM_HomeFrame, landscape_first, false, Frame::First)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HomeFrame, portrait_first, true, Frame::First)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HomeFrame, landscape_drawn_anew, false, Frame::DrawnAnew)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HomeFrame, portrait_drawn_anew, true, Frame::DrawnAnew)->Unit(benchmark::kMillisecond);

// Every label of the window with text, and that text.
std::vector<std::pair<platform::ui::Label*, std::string>> labelsOnScreen() {
  std::vector<std::pair<platform::ui::Label*, std::string>> found;
  std::vector<platform::ui::View*> pending;
  for (platform::ui::Window* window : platform::ui::Window::allWindows()) pending.push_back(window);
  while (!pending.empty()) {
    platform::ui::View* view = pending.back();
    pending.pop_back();
    if (auto* label = dynamic_cast<platform::ui::Label*>(view); label && !label->text().empty())
      found.emplace_back(label, label->text());
    for (const auto& sub : view->subviews()) pending.push_back(sub.get());
  }
  return found;
}

// Each frame every label's text changes (its own text and a minute count that ticks), and the window
// records and draws what changed into its kept pictures, as it does when a timeline's ages tick.
void BM_HomeTicking(benchmark::State& state) {
  Program program;
  program.turn(false);
  const auto labels = labelsOnScreen();
  Canvas canvas;
  ViewRenderer renderer;
  renderer.setKeepsSurfaces(true);
  renderer.renderScreen(canvas.cr, canvas.size, "9:41");
  int minute = 0;
  for (auto _ : state) {
    minute = minute % 59 + 1;
    for (const auto& [label, text] : labels) label->setText(text + " " + std::to_string(minute) + "m");
    renderer.renderScreen(canvas.cr, canvas.size, "9:41");
  }
  state.counters["labels"] = double(labels.size());
}
BENCHMARK(BM_HomeTicking)->Unit(benchmark::kMillisecond);

void BM_AccountsFrame(benchmark::State& state, Frame frame) {
  Program program;
  program.turn(false);
  program.openAccounts();
  timeFrames(state, program, frame);
}
BENCHMARK_CAPTURE(BM_AccountsFrame, first, Frame::First)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AccountsFrame, drawn_anew, Frame::DrawnAnew)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
