// Caret stops in a field, a search bar and a text view fall between whole characters as a person sees
// them: a line or paragraph separator, a flag, an emoji joined by ZWJ and a letter with its combining
// accent are each passed over, removed and clicked beside whole, through the display's key and press
// paths, and the caret is drawn where the next letter then lands.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "EditedLook.h"
#include "platform/display/ChromeLayout.h"
#include "platform/display/KeyboardRouter.h"
#include "platform/display/TextTouch.h"
#include "platform/display/ViewRenderer.h"
#include "platform/foundation/Text.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "support/VirtualClock.h"

namespace {

using namespace platform;
using display::KeyboardRouter;
using graphics::Rect;

struct Input {
  std::string name;
  std::function<std::shared_ptr<ui::View>()> make;
  std::function<std::string(ui::View&)> text;
  std::function<foundation::Range(ui::View&)> selected;
  std::function<Rect(ui::View&)> area;  // where its letters and caret are drawn, in the view's picture
};

const Input kInputs[] = {
    {"text field",
     [] {
       auto field = std::make_shared<ui::TextField>(Rect(10, 10, 500, 40));
       field->setBorderStyle(ui::TextField::BorderStyle::RoundedRect);
       field->setFont(graphics::Font::systemFont(18));
       return field;
     },
     [](ui::View& v) { return static_cast<ui::TextField&>(v).text(); },
     [](ui::View& v) { return static_cast<ui::TextField&>(v).selection().range(); },
     [](ui::View&) { return Rect(2, 2, 496, 36); }},
    {"search bar", [] { return std::make_shared<ui::SearchBar>(Rect(10, 10, 500, 44)); },
     [](ui::View& v) { return static_cast<ui::SearchBar&>(v).text(); },
     [](ui::View& v) { return static_cast<ui::SearchBar&>(v).selection().range(); },
     [](ui::View& v) { return display::ChromeLayout::searchBar(static_cast<ui::SearchBar&>(v)).field.insetBy(2, 2); }},
    {"text view",
     [] {
       auto view = std::make_shared<ui::TextView>(Rect(0, 0, 500, 200));
       view->setFont(graphics::Font::systemFont(18));
       return view;
     },
     [](ui::View& v) { return static_cast<ui::TextView&>(v).text(); },
     [](ui::View& v) { return static_cast<ui::TextView&>(v).selectedRange(); },
     [](ui::View&) { return Rect(0, 0, 500, 200); }},
};

// "ab", one character as a person sees it, then "cd".
struct Character {
  const char* name;
  std::string shown;
};

const Character kCharacters[] = {
    {"a line separator", "\u2028"},
    {"a paragraph separator", "\u2029"},
    {"a flag", "\U0001F1EB\U0001F1F7"},
    {"a family joined by ZWJ", "\U0001F468\u200D\U0001F469\u200D\U0001F467"},
    {"a letter with a combining accent", "e\u0301"},
};

class CaretStopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::TestDriver::reset();
    window_ = std::make_shared<ui::Window>();
    window_->setBackgroundColor(graphics::Color::white());
    window_->makeKeyAndVisible();
  }
  void TearDown() override {
    window_.reset();
    ui::TestDriver::reset();
  }

  // A new input in the window, edited and holding `text` with the caret at its end.
  std::shared_ptr<ui::View> typed(const Input& input, const std::string& text) {
    auto view = input.make();
    window_->addSubview(view);
    EXPECT_TRUE(view->becomeFirstResponder());
    EXPECT_TRUE(KeyboardRouter::insertText(text));
    return view;
  }
  // `before` typed into a fresh input of the kind, read on its last line (the band a line high above its
  // lowest ink): the caret after it stands past that line's last letter.
  EditedLook reference(const Input& input, const std::string& before) {
    auto view = typed(input, before);
    const graphics::Image picture = renderer_.renderToImage(*view);
    const Rect area = input.area(*view);
    const EditedLook whole(picture, area);
    const double line = 0.75 * graphics::Font::systemFont(18).lineHeight();
    const Rect lastLine(area.minX(), whole.letters.maxY() - line, area.width(), line + 1);
    view->removeFromSuperview();
    return EditedLook(picture, lastLine);
  }

  veltrin::testing::VirtualClock clock_;
  std::shared_ptr<ui::Window> window_;
  display::ViewRenderer renderer_;
};

// Left past the character then a letter typed puts the letter before it, not inside it; a backspace after
// it takes it whole; a click just past "c" lands there (after the character, whatever bytes it holds).
// Each time the caret is drawn where the letters before it end.
TEST_F(CaretStopTest, KeysAndClicksStopBetweenWholeCharacters) {
  enum class Act { LeftThenType, Backspace, ClickThenType };
  const struct {
    const char* name;
    Act act;
  } acts[] = {{"Left three times then X", Act::LeftThenType},
              {"Left twice then Backspace", Act::Backspace},
              {"a click after c then X", Act::ClickThenType}};
  for (const Input& input : kInputs) {
    for (const Character& character : kCharacters) {
      for (const auto& act : acts) {
        SCOPED_TRACE(input.name + ", " + character.name + ": " + act.name);
        const std::string text = "ab" + character.shown + "cd";
        std::string expected, before;  // the text left, and the part of it before the caret
        switch (act.act) {
          case Act::LeftThenType: expected = "abX" + character.shown + "cd", before = "abX"; break;
          case Act::Backspace: expected = "abcd", before = "ab"; break;
          case Act::ClickThenType: expected = "ab" + character.shown + "cXd", before = "ab" + character.shown + "cX"; break;
        }
        // Where the click goes: just past the ink of "c" as drawn alone after what comes before it.
        const EditedLook upToC = reference(input, "ab" + character.shown + "c");
        const EditedLook wanted = reference(input, before);
        ASSERT_GT(wanted.letters.width(), 0);

        auto view = typed(input, text);
        switch (act.act) {
          case Act::LeftThenType:
            for (int i = 0; i < 3; ++i) ASSERT_TRUE(KeyboardRouter::moveCaret(ui::CaretMove::Left, false));
            ASSERT_TRUE(KeyboardRouter::insertText("X"));
            break;
          case Act::Backspace:
            for (int i = 0; i < 2; ++i) ASSERT_TRUE(KeyboardRouter::moveCaret(ui::CaretMove::Left, false));
            ASSERT_TRUE(KeyboardRouter::deleteBackward());
            break;
          case Act::ClickThenType: {
            display::TextTouch touch;
            const graphics::Point at{upToC.letters.maxX() + 1, upToC.letters.maxY() - 4};
            ASSERT_TRUE(touch.press(view.get(), view->convertPointToWindow(at)));
            touch.end();
            ASSERT_TRUE(KeyboardRouter::insertText("X"));
            break;
          }
        }
        EXPECT_EQ(input.text(*view), expected);
        EXPECT_EQ(input.selected(*view).location, foundation::text::utf16Length(before));
        EXPECT_EQ(input.selected(*view).length, 0u);
        const EditedLook look(renderer_.renderToImage(*view), input.area(*view));
        ASSERT_GT(look.caretPixels, 10) << "no caret";
        EXPECT_NEAR(look.caret.midX(), wanted.letters.maxX(), 3) << "the caret is not after \"" << before << "\"";
        EXPECT_LE(look.caret.minY(), wanted.letters.maxY() - 4) << "the caret is not on the line of what precedes it";
        EXPECT_GE(look.caret.maxY(), wanted.letters.maxY()) << "the caret is not on the line of what precedes it";
        view->removeFromSuperview();
      }
    }
  }
}

}  // namespace
