// Every key the window acts on, pressed through the X server under the us, ru and gr layouts as a person
// presses it: by its place on the keyboard, where a Russian or Greek layout types no Latin letter. In the
// program's own fields: Ctrl+A, Ctrl+C, Ctrl+X and Ctrl+V, the desktop's Ctrl+Insert, Shift+Delete and
// Shift+Insert, Tab and Return; Ctrl+R turns the screen; Return and Esc answer an alert. The clipboard is
// read as another program reads it (xclip).
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "DisplayTestLoop.h"
#include "platform/display/WindowHost.h"
#include "support/controls/WindowHostProbe.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "TurningScreen.h"
#include "XWindows.h"
#include "support/BoundedWait.h"
#include "support/LoopbackProcess.h"

namespace {

using namespace platform;
using graphics::Point;
using graphics::Rect;
using veltrin::testing::runCommand;
using veltrin::testing::waitUntil;

constexpr double kPatience = 30;

// A layout and the keysyms its keys type at the places of A, C, X, V and R on a US keyboard.
struct Layout {
  const char* name;
  const char *a, *c, *x, *v, *r;
};
constexpr Layout kLayouts[] = {
    {"us", "a", "c", "x", "v", "r"},
    {"ru", "Cyrillic_ef", "Cyrillic_es", "Cyrillic_che", "Cyrillic_em", "Cyrillic_ka"},
    {"gr", "Greek_alpha", "Greek_psi", "Greek_chi", "Greek_omega", "Greek_rho"},
};

constexpr const char* kOthersText = "the other program's words";

std::string clipboard() { return runCommand("xclip -selection clipboard -o 2>/dev/null"); }

// Another program takes the clipboard (xclip stays behind to serve it until someone else takes it).
bool othersOnClipboard() {
  runCommand(std::string("printf %s \"") + kOthersText + "\" | xclip -selection clipboard -i >/dev/null 2>&1");
  return waitUntil([] { return clipboard() == kOthersText; }, kPatience);
}

using KeysByPlaceTest = veltrin::testing::PrivateDisplayTest;

TEST_F(KeysByPlaceTest, EveryKeyTheWindowActsOnWorksByItsPlaceUnderUsRuAndGr) {
  if (veltrin::testing::LoopbackProcess::findProgram("xclip").empty()) GTEST_FAIL() << "xclip is not installed";
  if (veltrin::testing::LoopbackProcess::findProgram("setxkbmap").empty()) GTEST_FAIL() << "setxkbmap is not installed";
  auto& app = ui::Application::shared();
  auto window = std::make_shared<ui::Window>();
  window->setBackgroundColor(graphics::Color::white());
  auto first = std::make_shared<ui::TextField>(Rect(100, 200, 400, 31));
  auto second = std::make_shared<ui::TextField>(Rect(100, 260, 400, 31));
  std::atomic<int> returns{0};
  first->addTarget(std::weak_ptr<void>(), [&](ui::Control&) { ++returns; }, ui::Control::EditingDidEndOnExit);
  // A screen that turns every way, as the program's own do, so Ctrl+R may turn it.
  auto screen = std::make_shared<veltrin::testing::TurningScreen>();
  ui::ViewController::setRootViewController(*window, screen);
  for (auto& field : {first, second}) {
    field->setBorderStyle(ui::TextField::BorderStyle::RoundedRect);
    screen->view()->addSubview(field);
  }
  window->makeKeyAndVisible();
  app.launch();
  display::WindowHost host(app, display::DisplayOptions{});

  auto onMain = [](const std::function<void()>& what) { foundation::RunLoop::performOnMain(what, true); };
  auto text = [&] {
    std::string now;
    onMain([&] { now = first->text(); });
    return now;
  };
  auto firstEdits = [&] {
    bool now = false;
    onMain([&] { now = first->isFirstResponder(); });
    return now;
  };
  auto orientation = [&] {
    int now = 0;
    onMain([&] { now = app.statusBarOrientation(); });
    return now;
  };
  std::vector<std::string> failures;
  int upright = 0;  // the screen's turn as the window shows first
  std::thread driver([&] {
    std::string id = veltrin::testing::findProgramWindow();
    Point at{-1, -1};
    if (id.empty() || !waitUntil([&] {
          onMain([&] { veltrin::testing::WindowHostProbe(host).windowPointFor(first->convertPointToView({200, 15}, nullptr), &at); });
          return at.x >= 0;
        }, kPatience)) {
      failures.push_back("the window did not show");
    } else {
      runCommand("xdotool mousemove --window " + id + " " + std::to_string(int(at.x)) + " " + std::to_string(int(at.y)) +
                 " click 1");
      runCommand("xdotool windowfocus " + id);
      if (!waitUntil(firstEdits, kPatience)) failures.push_back("the field did not take the keyboard");
      // A turn asked before the window has its first shape is taken as that shape's.
      if (!waitUntil([&] {
            auto state = veltrin::testing::xWindowState(id);
            return (state.width == 1024 && state.height == 768) || (state.width == 768 && state.height == 1024);
          }, kPatience))
        failures.push_back("the window did not take its shape");
      upright = orientation();
      runCommand("xdotool type --delay 30 words");
      if (!waitUntil([&] { return text() == "words"; }, kPatience)) failures.push_back("typing gave '" + text() + "'");
    }
    for (const Layout& layout : kLayouts) {
      if (!failures.empty()) break;
      runCommand(std::string("setxkbmap ") + layout.name);
      auto key = [&](const std::string& keys) { runCommand("xdotool key --delay 40 " + keys); };
      auto ctrl = [](const char* keysym) { return std::string("ctrl+") + keysym; };
      // Each row: what a person does, the keys, and what shows they took effect.
      struct Row {
        std::string name, keys;
        bool othersFirst;
        std::function<bool()> done;
      };
      const std::vector<Row> rows = {
          {"Ctrl+R", ctrl(layout.r), false, [&] { return orientation() != upright; }},
          {"Ctrl+R back", ctrl(layout.r), false, [&] { return orientation() == upright; }},
          {"Ctrl+A, Ctrl+C", ctrl(layout.a) + " " + ctrl(layout.c), true, [&] { return clipboard() == "words"; }},
          {"Ctrl+A, Ctrl+X", ctrl(layout.a) + " " + ctrl(layout.x), true,
           [&] { return text().empty() && clipboard() == "words"; }},
          {"Ctrl+V", ctrl(layout.v), false, [&] { return text() == "words"; }},
          {"Ctrl+A, Ctrl+Insert", ctrl(layout.a) + " ctrl+Insert", true, [&] { return clipboard() == "words"; }},
          {"Ctrl+A, Shift+Delete", ctrl(layout.a) + " shift+Delete", true,
           [&] { return text().empty() && clipboard() == "words"; }},
          {"Shift+Insert", "shift+Insert", false, [&] { return text() == "words"; }},
          {"Tab", "Tab", false, [&] { return !firstEdits(); }},
          {"Tab round to the first field", "Tab", false, firstEdits},
          {"Return", "Return", false, [&] { return returns.load() == 1; }},
      };
      returns = 0;
      for (const Row& row : rows) {
        if (row.othersFirst && !othersOnClipboard()) {
          failures.push_back("xclip could not take the clipboard");
          break;
        }
        key(row.keys);
        if (!waitUntil(row.done, kPatience))
          failures.push_back(std::string(layout.name) + ", " + row.name + ": the field holds '" + text() +
                             "', the clipboard '" + clipboard() + "', the screen is turned to " +
                             std::to_string(orientation()));
      }
      // An alert: Return presses its default button, Esc its cancel button, each pressed until the alert has
      // been seen long enough to take a key.
      for (const char* press : {"Return", "Escape"}) {
        std::shared_ptr<ui::AlertView> alert;
        onMain([&] {
          alert = std::make_shared<ui::AlertView>("Delete?", "", std::weak_ptr<ui::AlertViewDelegate>(), "Cancel",
                                                  std::vector<std::string>{"Delete"});
          alert->show();
        });
        const int expected = std::string(press) == "Return" ? 1 : 0;
        int clicked = -1;
        bool answered = waitUntil([&] {
          key(press);
          return waitUntil([&] {
            onMain([&] { clicked = alert->isVisible() ? -1 : alert->clickedButtonIndex(); });
            return clicked >= 0;
          }, 1);
        }, kPatience);
        if (!answered || clicked != expected)
          failures.push_back(std::string(layout.name) + ", " + press + " on an alert pressed button " + std::to_string(clicked));
        onMain([&] {
          if (alert->isVisible()) alert->dismissWithClickedButtonIndex(0, false);
          first->becomeFirstResponder();
        });
      }
    }
    runCommand("setxkbmap us");
    foundation::RunLoop::performOnMain([] { display::WindowHost::requestQuit(); }, false);
  });
  EXPECT_EQ(host.run(), 0);
  driver.join();
  for (const std::string& failure : failures) ADD_FAILURE() << failure;
  ui::TestDriver::reset();
}

}  // namespace
