// Every key the window acts on, pressed through the X server under the us, ru and gr layouts and the Latin
// layouts with ü, ö, ä or ı at a shortcut's place (de neo, de dvorak, tr f) as a person presses it: a key
// that types a Latin letter is that letter, and one of another script (a Russian or Greek layout) is taken by
// its place on the keyboard. In the program's own fields: Ctrl+A, Ctrl+C, Ctrl+X and Ctrl+V, the desktop's
// Ctrl+Insert, Shift+Delete and Shift+Insert, Tab and Return; Ctrl+R turns the screen; Return and Esc answer
// an alert. In every kind of input (field, text view, search bar): Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y
// redo, and Ctrl with ü, ö, ä or ı is no shortcut at all. The clipboard is read as another program reads it
// (xclip).
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "DisplayTestLoop.h"
#include "platform/display/WindowHost.h"
#include "support/controls/WindowHostProbe.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "TurningScreen.h"
#include "XWindows.h"
#include "support/BoundedWait.h"
#include "support/KeyboardLayouts.h"
#include "support/LoopbackProcess.h"
#include "support/OthersClipboard.h"

namespace {

using namespace platform;
using graphics::Point;
using graphics::Rect;
using veltrin::testing::runCommand;
using veltrin::testing::waitUntil;

constexpr double kPatience = 30;

using veltrin::testing::AtAShortcutsPlace;
using veltrin::testing::KeyboardLayout;
using veltrin::testing::kOthersClipboardText;
using veltrin::testing::Misdeed;
using veltrin::testing::othersOnClipboard;

std::string clipboard() { return veltrin::testing::desktopClipboard(); }

using KeysByPlaceTest = veltrin::testing::PrivateDisplayTest;

void onMain(const std::function<void()>& what) { foundation::RunLoop::performOnMain(what, true); }

// The driver's thread: a person's click into `field` once the window shows, the keyboard given to the window,
// and the window's first shape taken (a turn asked before is taken as that shape's). False, with the
// failures told, when any of it does not come.
bool clickIntoShapedWindow(display::WindowHost& host, ui::TextField& field, std::vector<std::string>& failures) {
  const std::string id = veltrin::testing::findProgramWindow();
  Point at{-1, -1};
  if (id.empty() || !waitUntil([&] {
        onMain([&] { veltrin::testing::WindowHostProbe(host).windowPointFor(field.convertPointToView({200, 15}, nullptr), &at); });
        return at.x >= 0;
      }, kPatience)) {
    failures.push_back("the window did not show");
    return false;
  }
  runCommand("xdotool mousemove --window " + id + " " + std::to_string(int(at.x)) + " " + std::to_string(int(at.y)) +
             " click 1");
  runCommand("xdotool windowfocus " + id);
  const std::size_t before = failures.size();
  if (!waitUntil([&] {
        bool editing = false;
        onMain([&] { editing = field.isFirstResponder(); });
        return editing;
      }, kPatience))
    failures.push_back("the field did not take the keyboard");
  if (!waitUntil([&] {
        auto state = veltrin::testing::xWindowState(id);
        return (state.width == 1024 && state.height == 768) || (state.width == 768 && state.height == 1024);
      }, kPatience))
    failures.push_back("the window did not take its shape");
  return failures.size() == before;
}

TEST_F(KeysByPlaceTest, EveryKeyTheWindowActsOnWorksUnderEveryLayout) {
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
    if (clickIntoShapedWindow(host, *first, failures)) {
      upright = orientation();
      runCommand("xdotool type --delay 30 words");
      if (!waitUntil([&] { return text() == "words"; }, kPatience)) failures.push_back("typing gave '" + text() + "'");
    }
    for (const KeyboardLayout& layout : veltrin::testing::keyboardLayouts()) {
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

const char* misdeedName(Misdeed misdeed) {
  switch (misdeed) {
    case Misdeed::Undo: return "undo";
    case Misdeed::Cut: return "cut";
    case Misdeed::Copy: return "copy";
    case Misdeed::Turn: return "turn the screen";
  }
  return "";
}

// In a field, a text view and a search bar, under every layout: each digit typed is one edit; Ctrl+Z takes
// back one, Ctrl+Shift+Z and Ctrl+Y bring back one and never take one more. Then Ctrl with a Latin letter
// outside ASCII at the place of Z, X, C or R, over all of the text selected, does nothing: End then ends the
// selection and a digit goes after the text, the clipboard keeps another program's words and the screen
// keeps its turn.
TEST_F(KeysByPlaceTest, UndoRedoAndLatinLettersOutsideAsciiUnderEveryLayoutInEveryKindOfInput) {
  for (const char* tool : {"xdotool", "xclip", "setxkbmap"})
    if (veltrin::testing::LoopbackProcess::findProgram(tool).empty()) GTEST_FAIL() << tool << " is not installed";
  auto& app = ui::Application::shared();
  auto window = std::make_shared<ui::Window>();
  window->setBackgroundColor(graphics::Color::white());
  auto screen = std::make_shared<veltrin::testing::TurningScreen>();
  ui::ViewController::setRootViewController(*window, screen);
  auto field = std::make_shared<ui::TextField>(Rect(100, 200, 400, 31));
  field->setBorderStyle(ui::TextField::BorderStyle::RoundedRect);
  auto view = std::make_shared<ui::TextView>(Rect(100, 260, 400, 120));
  auto bar = std::make_shared<ui::SearchBar>(Rect(100, 400, 400, 44));
  for (const std::shared_ptr<ui::View>& input : std::initializer_list<std::shared_ptr<ui::View>>{field, view, bar})
    screen->view()->addSubview(input);
  window->makeKeyAndVisible();
  app.launch();
  display::WindowHost host(app, display::DisplayOptions{});

  struct Input {
    const char* kind;
    std::shared_ptr<ui::View> view;
    std::function<std::string()> text;
    std::function<void()> clear;
  };
  const Input inputs[] = {
      {"field", field, [&] { return field->text(); }, [&] { field->setText(""); }},
      {"text view", view, [&] { return view->text(); }, [&] { view->setText(""); }},
      {"search bar", bar, [&] { return bar->text(); }, [&] { bar->setText(""); }},
  };
  auto orientation = [&] {
    int now = 0;
    onMain([&] { now = app.statusBarOrientation(); });
    return now;
  };
  std::vector<std::string> failures;
  std::thread driver([&] {
    clickIntoShapedWindow(host, *field, failures);
    const int upright = orientation();
    auto key = [&](const std::string& keys) { runCommand("xdotool key --delay 40 " + keys); };
    for (const KeyboardLayout& layout : veltrin::testing::keyboardLayouts()) {
      if (!failures.empty()) break;
      runCommand(std::string("setxkbmap ") + layout.name);
      const std::string z = layout.z, y = layout.y;
      for (const Input& input : inputs) {
        const std::string where = std::string(layout.name) + ", " + input.kind + ", ";
        auto text = [&] {
          std::string now;
          onMain([&] { now = input.text(); });
          return now;
        };
        bool editing = false;
        onMain([&] {
          input.clear();
          editing = input.view->becomeFirstResponder();
        });
        if (!editing) {
          failures.push_back(where + "it did not take the keyboard");
          continue;
        }
        key("1 2");
        if (!waitUntil([&] { return text() == "12"; }, kPatience)) {
          failures.push_back(where + "typing gave '" + text() + "'");
          continue;
        }
        // Each row: the keys and what the input holds after them.
        const std::pair<std::string, std::string> rows[] = {
            {"ctrl+" + z, "1"},          {"ctrl+shift+" + z, "12"}, {"ctrl+" + z, "1"},
            {"ctrl+" + y, "12"},         {"ctrl+" + z + " ctrl+" + z, ""}, {"ctrl+shift+" + z, "1"},
            {"ctrl+" + y, "12"},
        };
        for (const auto& [keys, after] : rows) {
          key(keys);
          if (!waitUntil([&] { return text() == after; }, kPatience))
            failures.push_back(where + keys + ": the input holds '" + text() + "', not '" + after + "'");
        }
        std::string expected = text();
        for (const AtAShortcutsPlace& letter : layout.notShortcuts) {
          if (!othersOnClipboard()) {
            failures.push_back("xclip could not take the clipboard");
            break;
          }
          key(std::string("ctrl+") + layout.a + " ctrl+" + letter.keysym + " End 5");
          expected += "5";
          const std::string press = where + "Ctrl+" + letter.keysym + " (no shortcut, not " + misdeedName(letter.misdeed) + ")";
          if (!waitUntil([&] { return text() == expected; }, kPatience))
            failures.push_back(press + ": the input holds '" + text() + "', not '" + expected + "'");
          if (clipboard() != kOthersClipboardText) failures.push_back(press + ": the clipboard holds '" + clipboard() + "'");
          if (orientation() != upright) failures.push_back(press + ": the screen turned");
          expected = text();
        }
        onMain([&] { input.view->resignFirstResponder(); });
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
