// Text keys from a real keyboard (xdotool on a private X server) in a text view and a text field: Ctrl+Home
// and Ctrl+End go to the whole text's ends, Home and End to the ends of the line as drawn, Ctrl+Left and
// Ctrl+Right by a word (the way the arrow points, in right-to-left text too), and Ctrl+Backspace and
// Ctrl+Delete take a word through the input's own edit (its delegate asked, its change told, undone by
// Ctrl+Z); with Shift the moves select from where the caret stood, and the deletes do as they do without
// it. The caret stops between whole characters, and Delete takes the whole character after the caret.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DisplayTestLoop.h"
#include "platform/display/WindowHost.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SearchBarDelegate.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TextViewDelegate.h"
#include "platform/ui/Window.h"
#include "support/BoundedWait.h"
#include "support/LoopbackProcess.h"
#include "support/XvfbFixture.h"

namespace {

using namespace platform;
using foundation::Range;
using graphics::Point;
using graphics::Rect;
using veltrin::testing::runCommand;
using veltrin::testing::waitUntil;

constexpr double kPatience = 30;

// What the inputs' delegates were asked and told; with `refuses`, they refuse every change.
struct Heard {
  std::vector<Range> asked;
  int changes = 0;
  bool refuses = false;
};

class ViewListener : public ui::TextViewDelegate {
 public:
  explicit ViewListener(Heard& heard) : heard_(heard) {}
  bool shouldChangeTextInRange(ui::TextView&, Range range, const std::string&) override {
    heard_.asked.push_back(range);
    return !heard_.refuses;
  }
  void textViewDidChange(ui::TextView&) override { ++heard_.changes; }

 private:
  Heard& heard_;
};

class FieldListener : public ui::TextFieldDelegate {
 public:
  explicit FieldListener(Heard& heard) : heard_(heard) {}
  bool shouldChangeCharactersInRange(ui::TextField&, Range range, const std::string&) override {
    heard_.asked.push_back(range);
    return !heard_.refuses;
  }

 private:
  Heard& heard_;
};

class SearchListener : public ui::SearchBarDelegate {
 public:
  explicit SearchListener(Heard& heard) : heard_(heard) {}
  bool shouldChangeTextInRange(ui::SearchBar&, Range range, const std::string&) override {
    heard_.asked.push_back(range);
    return !heard_.refuses;
  }
  void textDidChange(ui::SearchBar&, const std::string&) override { ++heard_.changes; }

 private:
  Heard& heard_;
};

// A text, where the caret stands in it, and what the word keys do there: the caret after Ctrl+Left and
// Ctrl+Right, the text after Ctrl+Backspace and Ctrl+Delete.
struct Sample {
  const char* name;
  std::string text;
  std::size_t caret;
  std::size_t wordLeft, wordRight;
  std::string lessWordBefore, lessWordAfter;
};

const std::vector<Sample>& samples() {
  static const std::vector<Sample> all = {
      {"one line", "alpha beta gamma", 8, 6, 10, "alpha ta gamma", "alpha be gamma"},
      // Three lines or more as the view draws it, the caret inside "wrapped" on a line between.
      {"wrapped", "Quoting this status because the end of a wrapped text must be reachable from the keyboard as it is drawn",
       44, 41, 48,
       "Quoting this status because the end of a pped text must be reachable from the keyboard as it is drawn",
       "Quoting this status because the end of a wra text must be reachable from the keyboard as it is drawn"},
      // Left goes on through right-to-left text.
      {"right to left", "שלום עולם יפה", 7, 9, 5, "שלום לם יפה", "שלום עו יפה"},
      // A letter with its mark, an emoji with its skin tone and a flag are whole characters; the caret at
      // the start of "naïve".
      {"emoji and marks", "cafe\u0301 \U0001F44D\U0001F3FD na\u0308ive \U0001F1E9\U0001F1EA end", 11, 6, 17,
       "cafe\u0301 na\u0308ive \U0001F1E9\U0001F1EA end", "cafe\u0301 \U0001F44D\U0001F3FD  \U0001F1E9\U0001F1EA end"},
  };
  return all;
}

enum class Key { TextStart, TextEnd, LineStart, LineEnd, WordLeft, WordRight, DeleteWordBefore, DeleteWordAfter };

struct KeyCase {
  Key key;
  const char* name;  // as xdotool names it, without Shift
};

const KeyCase kKeys[] = {
    {Key::TextStart, "ctrl+Home"},      {Key::TextEnd, "ctrl+End"},          {Key::LineStart, "Home"},
    {Key::LineEnd, "End"},              {Key::WordLeft, "ctrl+Left"},        {Key::WordRight, "ctrl+Right"},
    {Key::DeleteWordBefore, "ctrl+BackSpace"}, {Key::DeleteWordAfter, "ctrl+Delete"},
};

// What an input holds: its text and its selection's ends.
struct State {
  std::string text;
  std::size_t anchor = 0, caret = 0;
  bool operator==(const State&) const = default;
};

std::string describe(const State& s) {
  return "'" + s.text + "' anchor " + std::to_string(s.anchor) + " caret " + std::to_string(s.caret);
}

class TextKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::TestDriver::reset();
    if (veltrin::testing::LoopbackProcess::findProgram("xdotool").empty())
      GTEST_FAIL() << "xdotool is not installed (scripts/install-deps)";
    std::string error;
    ASSERT_TRUE(xvfb_.start(&error)) << error;
    ASSERT_TRUE(display::WindowHost::displayAvailable());
  }
  void TearDown() override {
    ui::TestDriver::reset();
    xvfb_.stop();
  }

  // A text view above a text field and a search bar in a launched application's window, their delegates heard
  // (the field's changes as its editing-changed events); then, the window showing in portrait and holding the keyboard,
  // `keys` runs on a driver thread and adds what went wrong.
  void driveInputs(const std::function<void(std::vector<std::string>& failures)>& keys) {
    auto& app = ui::Application::shared();
    auto window = std::make_shared<ui::Window>();
    window->setBackgroundColor(graphics::Color::white());
    field_->setBorderStyle(ui::TextField::BorderStyle::RoundedRect);
    auto viewListener = std::make_shared<ViewListener>(heard_);
    auto fieldListener = std::make_shared<FieldListener>(heard_);
    auto searchListener = std::make_shared<SearchListener>(heard_);
    view_->setDelegate(viewListener);
    field_->setDelegate(fieldListener);
    bar_->setDelegate(searchListener);
    field_->addTarget(std::weak_ptr<void>(), [this](ui::Control&) { ++fieldChanges_; }, ui::Control::EditingChanged);
    window->addSubview(view_);
    window->addSubview(field_);
    window->addSubview(bar_);
    window->makeKeyAndVisible();
    app.launch();
    runCommand("setxkbmap us");

    display::DisplayOptions options;
    options.portrait = true;
    display::WindowHost host(app, options);
    std::vector<std::string> failures;
    std::thread driver([&] {
      const std::string id = veltrin::testing::findProgramWindow();
      Point at{-1, -1};
      if (id.empty() || !waitUntil([&] { return (at = veltrin::testing::windowPointOf(host, {230, 200})).x >= 0; }, kPatience)) {
        failures.push_back(std::string("the window did not show") + (id.empty() ? " (no X window)" : " (no place in it)"));
      } else {
        runCommand("xdotool mousemove --window " + id + " " + std::to_string(int(at.x)) + " " + std::to_string(int(at.y)) + " click 1");
        runCommand("xdotool windowfocus " + id);
        if (!waitUntil([&] { return runCommand("xdotool getwindowfocus") == id; }, kPatience)) failures.push_back("no keyboard");
        else keys(failures);
      }
      runCommand("setxkbmap us");
      foundation::RunLoop::performOnMain([] { display::WindowHost::requestQuit(); }, false);
    });
    EXPECT_EQ(host.run(), 0);
    driver.join();
    for (const std::string& failure : failures) ADD_FAILURE() << failure;
  }

  static void onMain(const std::function<void()>& work) { foundation::RunLoop::performOnMain(work, true); }

  veltrin::testing::XvfbFixture xvfb_;
  std::shared_ptr<ui::TextView> view_ = std::make_shared<ui::TextView>(Rect(100, 100, 260, 200));
  std::shared_ptr<ui::TextField> field_ = std::make_shared<ui::TextField>(Rect(100, 400, 260, 31));
  std::shared_ptr<ui::SearchBar> bar_ = std::make_shared<ui::SearchBar>(Rect(100, 480, 260, 44));
  Heard heard_;
  int fieldChanges_ = 0;
};

// The places of `text` the view draws on the same line as the caret at `at`, first and last: where Home and
// End take it.
std::pair<std::size_t, std::size_t> drawnLineEnds(const ui::TextView& view, std::size_t at) {
  const std::string& text = view.text();
  const double y = view.caretRectForIndex(at).minY();
  std::size_t first = at, last = at;
  const std::size_t length = foundation::text::utf16Length(text);
  for (std::size_t i = 0;; i = foundation::text::nextCharacterBoundary(text, i)) {
    if (view.caretRectForIndex(i).minY() == y) {
      first = std::min(first, i);
      last = std::max(last, i);
    }
    if (i >= length) break;
  }
  return {first, last};
}

TEST_F(TextKeysTest, EachTextKeyMovesOrEditsAsTheTextIsDrawn) {
  auto& view = view_;
  auto& field = field_;
  auto& heard = heard_;
  auto& fieldChanges = fieldChanges_;
  auto main = &TextKeysTest::onMain;
  driveInputs([&](std::vector<std::string>& failures) {
    for (bool inView : {true, false}) {
      for (const Sample& sample : samples()) {
        for (const KeyCase& key : kKeys) {
          for (bool shift : {false, true}) {
            const std::string press = shift ? "shift+" + std::string(key.name) : key.name;
            const std::string where = std::string(inView ? "text view" : "text field") + ", " + sample.name + ", " + press;
            State expected;
            std::size_t drawnLines = 0;
            bool onMiddleLine = false;
            main([&] {
              heard = {};
              fieldChanges = 0;
              const std::size_t length = foundation::text::utf16Length(sample.text);
              std::size_t lineStart = 0, lineEnd = length;
              if (inView) {
                view->setText(sample.text);
                view->becomeFirstResponder();
                view->setSelectedRange({sample.caret, 0});
                std::tie(lineStart, lineEnd) = drawnLineEnds(*view, sample.caret);
                const double last = view->caretRectForIndex(length).minY(), first = view->caretRectForIndex(0).minY();
                drawnLines = std::size_t((last - first) / view->font().lineHeight() + 1.5);
                onMiddleLine = lineStart > 0 && lineEnd < length;
              } else {
                field->setText(sample.text);
                field->becomeFirstResponder();
                field->userSelect(sample.caret, sample.caret);
              }
              std::size_t to = sample.caret;
              switch (key.key) {
                case Key::TextStart: to = 0; break;
                case Key::TextEnd: to = length; break;
                case Key::LineStart: to = lineStart; break;
                case Key::LineEnd: to = lineEnd; break;
                case Key::WordLeft: to = sample.wordLeft; break;
                case Key::WordRight: to = sample.wordRight; break;
                case Key::DeleteWordBefore:
                case Key::DeleteWordAfter: break;
              }
              const std::size_t removed = length - foundation::text::utf16Length(sample.lessWordBefore);
              if (key.key == Key::DeleteWordBefore)
                expected = {sample.lessWordBefore, sample.caret - removed, sample.caret - removed};
              else if (key.key == Key::DeleteWordAfter)
                expected = {sample.lessWordAfter, sample.caret, sample.caret};
              else
                expected = {sample.text, shift ? sample.caret : to, to};
            });
            if (inView && std::string(sample.name) == "wrapped" && (drawnLines < 3 || !onMiddleLine)) {
              failures.push_back(where + ": the sample is not drawn on three lines with the caret on one between");
              continue;
            }
            runCommand("xdotool key --delay 20 " + press);
            State now;
            auto read = [&] {
              main([&] {
                now = inView ? State{view->text(), view->selectionAnchor(), view->selectionCaret()}
                             : State{field->text(), field->selection().anchor(), field->selection().caret()};
              });
              return now;
            };
            if (!waitUntil([&] { return read() == expected; }, kPatience)) {
              failures.push_back(where + ": " + describe(now) + ", wanted " + describe(expected));
              continue;
            }
            if (key.key != Key::DeleteWordBefore && key.key != Key::DeleteWordAfter) continue;
            // The delete went through the input's own edit: its delegate asked about the word, the change
            // told; in the view Ctrl+Z brings the word back.
            const std::size_t removed = foundation::text::utf16Length(sample.text) - foundation::text::utf16Length(expected.text);
            Heard told;
            int changed = 0;
            main([&] {
              told = heard;
              changed = inView ? heard.changes : fieldChanges;
            });
            if (told.asked.size() != 1 || told.asked[0].location != expected.caret || told.asked[0].length != removed || changed != 1)
              failures.push_back(where + ": the delegate was asked " + std::to_string(told.asked.size()) + " times, told of " +
                                 std::to_string(changed) + " changes");
            if (!inView) continue;
            runCommand("xdotool key --delay 20 ctrl+z");
            if (!waitUntil([&] { return read().text == sample.text; }, kPatience))
              failures.push_back(where + ": Ctrl+Z left '" + now.text + "'");
          }
        }
      }
    }
  });
}

// The kinds of input the keyboard edits, each set up with a text and its caret and read back, and how its
// changes are told (the field's as its editing-changed events).
struct InputKind {
  const char* name;
  std::function<void(const std::string& text, std::size_t caret)> edit;
  std::function<State()> read;
  std::function<int()> changes;
};

// Delete from a real keyboard, under a US and a German layout, in each kind of input: it takes the selection
// (Ctrl+A, Delete empties the input), else the whole character after the caret (a joined family, a flag, a
// letter with its accent), and nothing at the end; through the input's own edit, as Backspace does (its
// delegate asked about that range, its change told), and Ctrl+Z brings it back. Refused by the delegate, it
// leaves the text and the caret where they were.
TEST_F(TextKeysTest, DeleteTakesTheSelectionOrTheWholeCharacterAfterTheCaret) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t caret;  // ignored with `selectAll`
    bool selectAll;
    std::string after;
    bool refused = false;
  };
  const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";
  const std::vector<Case> cases = {
      {"all selected", "Fam " + family + " Gr\u00FC\u00DFe", 0, true, ""},
      {"in the middle", "alpha beta", 2, false, "alha beta"},
      {"before a joined family", "Fam " + family + " end", 4, false, "Fam  end"},
      {"before a flag", "go \U0001F1E9\U0001F1EA now", 3, false, "go  now"},
      {"before an accented letter", "cafe\u0301 au lait", 3, false, "caf au lait"},
      {"at the end", "alpha beta", 10, false, "alpha beta"},
      {"refused", "alpha beta", 2, false, "alpha beta", true},
  };
  const std::vector<InputKind> inputs = {
      {"text view",
       [this](const std::string& text, std::size_t caret) {
         view_->setText(text);
         view_->becomeFirstResponder();
         view_->setSelectedRange({caret, 0});
       },
       [this] { return State{view_->text(), view_->selectionAnchor(), view_->selectionCaret()}; },
       [this] { return heard_.changes; }},
      {"text field",
       [this](const std::string& text, std::size_t caret) {
         field_->setText(text);
         field_->becomeFirstResponder();
         field_->userSelect(caret, caret);
       },
       [this] { return State{field_->text(), field_->selection().anchor(), field_->selection().caret()}; },
       [this] { return fieldChanges_; }},
      {"search bar",
       [this](const std::string& text, std::size_t caret) {
         bar_->setText(text);
         bar_->becomeFirstResponder();
         bar_->userSelect(caret, caret);
       },
       [this] { return State{bar_->text(), bar_->selection().anchor(), bar_->selection().caret()}; },
       [this] { return heard_.changes; }},
  };
  driveInputs([&](std::vector<std::string>& failures) {
    for (const char* layout : {"us", "de"}) {
      runCommand(std::string("setxkbmap ") + layout);
      for (const InputKind& input : inputs) {
        auto held = [&] {
          State now;
          onMain([&] { now = input.read(); });
          return now;
        };
        for (const Case& c : cases) {
          const std::string where = std::string(layout) + ", " + input.name + ", " + c.name;
          onMain([&] {
            heard_ = {};
            input.edit(c.text, c.caret);
          });
          const std::size_t length = foundation::text::utf16Length(c.text);
          if (c.selectAll) {
            runCommand("xdotool key --delay 20 ctrl+a");
            if (!waitUntil([&] { return held() == State{c.text, 0, length}; }, kPatience)) {
              failures.push_back(where + ": Ctrl+A left " + describe(held()));
              continue;
            }
          }
          onMain([&] {
            heard_ = {};
            heard_.refuses = c.refused;
            fieldChanges_ = 0;
          });
          runCommand("xdotool key --delay 20 Delete");
          const std::size_t removed = length - foundation::text::utf16Length(c.after);
          // Where it changes nothing, Left after it tells that it has been handled.
          if (removed == 0) runCommand("xdotool key --delay 20 Left");
          const std::size_t at = c.selectAll ? 0 : removed ? c.caret : c.caret - 1;
          const State expected{c.after, at, at};
          if (!waitUntil([&] { return held() == expected; }, kPatience)) {
            failures.push_back(where + ": " + describe(held()) + ", wanted " + describe(expected));
            continue;
          }
          Heard told;
          int changed = 0;
          onMain([&] {
            told = heard_;
            changed = input.changes();
            heard_.refuses = false;
          });
          const std::size_t askedLength = c.refused ? 1 : removed;
          const std::vector<Range> asked =
              askedLength ? std::vector<Range>{Range{c.refused ? c.caret : at, askedLength}} : std::vector<Range>{};
          if (told.asked != asked || changed != (removed ? 1 : 0))
            failures.push_back(where + ": the delegate was asked " + std::to_string(told.asked.size()) + " times, told of " +
                               std::to_string(changed) + " changes");
          if (removed == 0) continue;
          runCommand("xdotool key --delay 20 ctrl+z");
          if (!waitUntil([&] { return held().text == c.text; }, kPatience))
            failures.push_back(where + ": Ctrl+Z left " + describe(held()));
        }
      }
    }
  });
}

}  // namespace
