// Keys reach the first responder through its own edits: delegates are asked first, Return and Backspace
// do what each input does with them, and copy, cut, paste, undo and redo go through the pasteboard and the
// responder's undo manager.
#include <gtest/gtest.h>

#include <functional>

#include "platform/display/KeyboardRouter.h"
#include "platform/display/TouchTranslator.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Popover.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SearchBarDelegate.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/VirtualClock.h"

namespace {

using namespace platform;
using display::KeyboardRouter;

class NoMentions : public ui::TextFieldDelegate {
 public:
  bool shouldChangeCharactersInRange(ui::TextField&, foundation::Range, const std::string& replacement) override {
    return replacement.find('@') == std::string::npos;
  }
  bool textFieldShouldReturn(ui::TextField&) override {
    ++returns;
    return true;
  }
  int returns = 0;
};

// A key, whether a responder takes it, and the text it leaves.
struct KeyStep {
  std::function<bool()> key;
  bool taken;
  std::string text;
};

class KeyboardRouterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::TestDriver::reset();
    ui::Pasteboard::reset();
    window_ = std::make_shared<ui::Window>();
    window_->makeKeyAndVisible();
  }
  void TearDown() override {
    window_.reset();
    ui::TestDriver::reset();
  }
  veltrin::testing::VirtualClock clock_;
  std::shared_ptr<ui::Window> window_;
};

TEST_F(KeyboardRouterTest, NothingTakesKeysWithoutAFirstResponder) {
  EXPECT_FALSE(KeyboardRouter::insertText("a"));
  EXPECT_FALSE(KeyboardRouter::deleteBackward());
  EXPECT_FALSE(KeyboardRouter::paste());
  EXPECT_FALSE(KeyboardRouter::undo());
}

TEST_F(KeyboardRouterTest, FieldTakesTypingThroughItsDelegate) {
  auto field = std::make_shared<ui::TextField>(graphics::Rect(0, 0, 200, 30));
  auto delegate = std::make_shared<NoMentions>();
  field->setDelegate(delegate);
  window_->addSubview(field);
  ASSERT_TRUE(field->becomeFirstResponder());
  const KeyStep steps[] = {
      {[] { return KeyboardRouter::insertText("Grüße "); }, true, "Grüße "},
      {[] { return KeyboardRouter::insertText("@"); }, false, "Grüße "},
      {[] { return KeyboardRouter::insertText("bob"); }, true, "Grüße bob"},
      {[] { return KeyboardRouter::deleteBackward(); }, true, "Grüße bo"},
      {[] { return KeyboardRouter::copy(); }, false, "Grüße bo"},
      {[] { return KeyboardRouter::paste(); }, false, "Grüße bo"},
      {[] { return KeyboardRouter::selectAll(); }, true, "Grüße bo"},
      {[] { return KeyboardRouter::copy(); }, true, "Grüße bo"},
      {[] { return KeyboardRouter::moveCaret(ui::CaretMove::LineEnd, false); }, true, "Grüße bo"},
      {[] { return KeyboardRouter::paste(); }, true, "Grüße boGrüße bo"},
  };
  for (const auto& step : steps) {
    EXPECT_EQ(step.key(), step.taken);
    EXPECT_EQ(field->text(), step.text);
  }
  EXPECT_TRUE(KeyboardRouter::pressReturn());
  EXPECT_EQ(delegate->returns, 1);
  EXPECT_EQ(field->text(), "Grüße boGrüße bo");
  // A secure field never gives its text to the pasteboard.
  ui::Pasteboard::generalPasteboard().setString("kept");
  field->setSecureTextEntry(true);
  EXPECT_TRUE(KeyboardRouter::selectAll());
  EXPECT_FALSE(KeyboardRouter::copy());
  EXPECT_EQ(ui::Pasteboard::generalPasteboard().string(), "kept");
}

TEST_F(KeyboardRouterTest, TextViewEditsWithSelectionClipboardAndUndo) {
  auto view = std::make_shared<ui::TextView>(graphics::Rect(0, 0, 300, 200));
  window_->addSubview(view);
  ASSERT_TRUE(view->becomeFirstResponder());
  EXPECT_TRUE(KeyboardRouter::insertText("one"));
  EXPECT_TRUE(KeyboardRouter::pressReturn());
  EXPECT_TRUE(KeyboardRouter::insertText("two"));
  EXPECT_EQ(view->text(), "one\ntwo");
  EXPECT_TRUE(KeyboardRouter::selectAll());
  EXPECT_TRUE(KeyboardRouter::cut());
  EXPECT_EQ(view->text(), "");
  EXPECT_EQ(ui::Pasteboard::generalPasteboard().string(), "one\ntwo");
  EXPECT_TRUE(KeyboardRouter::paste());
  EXPECT_TRUE(KeyboardRouter::paste());
  EXPECT_EQ(view->text(), "one\ntwoone\ntwo");
  EXPECT_TRUE(KeyboardRouter::undo());
  EXPECT_EQ(view->text(), "one\ntwo");
}

// The arrows, Home and End move a text view's caret, and with Shift select from where the caret stood:
// left and right go the way they point (onward in right-to-left text for left), up and down by a line,
// Home and End to the line's ends; an arrow without Shift ends a selection at its side. What is typed
// then replaces what shows selected.
TEST_F(KeyboardRouterTest, ArrowsMoveATextViewsCaretAndShiftSelects) {
  using Move = ui::CaretMove;
  struct Key {
    Move move;
    bool shift;
    foundation::Range selected;
  };
  struct Case {
    const char* name;
    std::string text;
    std::vector<Key> keys;
  };
  const Case cases[] = {
      {"left to right", "Hello world",
       {{Move::Left, true, {10, 1}}, {Move::Left, true, {9, 2}}, {Move::LineStart, true, {0, 11}},
        {Move::Right, true, {1, 10}}, {Move::Right, false, {11, 0}}, {Move::LineStart, false, {0, 0}},
        {Move::Left, false, {0, 0}}, {Move::LineEnd, true, {0, 11}}, {Move::Left, false, {0, 0}}}},
      {"right to left", "مرحبا بكم",
       {{Move::Right, true, {8, 1}}, {Move::Right, true, {7, 2}}, {Move::Left, true, {8, 1}},
        {Move::Left, false, {9, 0}}, {Move::Left, false, {9, 0}}, {Move::LineStart, false, {0, 0}},
        {Move::Right, false, {0, 0}}, {Move::Left, false, {1, 0}}}},
      {"two lines", "a longer first line\nshort",
       {{Move::LineStart, false, {20, 0}}, {Move::Up, false, {0, 0}}, {Move::Down, true, {0, 20}},
        {Move::LineEnd, false, {25, 0}}, {Move::LineStart, true, {20, 5}}, {Move::Down, false, {25, 0}}}},
      {"a character beyond the basic plane", "a\U0001F600b",
       {{Move::Left, false, {3, 0}}, {Move::Left, false, {1, 0}}, {Move::Right, true, {1, 2}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto view = std::make_shared<ui::TextView>(graphics::Rect(0, 0, 400, 200));
    view->setFont(graphics::Font::systemFont(18));
    window_->addSubview(view);
    ASSERT_TRUE(view->becomeFirstResponder());
    ASSERT_TRUE(KeyboardRouter::insertText(c.text));
    for (std::size_t i = 0; i < c.keys.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_TRUE(KeyboardRouter::moveCaret(c.keys[i].move, c.keys[i].shift));
      EXPECT_EQ(view->selectedRange().location, c.keys[i].selected.location);
      EXPECT_EQ(view->selectedRange().length, c.keys[i].selected.length);
    }
    view->removeFromSuperview();
  }
  // Typing replaces the selection a person made with the keys.
  auto view = std::make_shared<ui::TextView>(graphics::Rect(0, 0, 400, 200));
  window_->addSubview(view);
  ASSERT_TRUE(view->becomeFirstResponder());
  ASSERT_TRUE(KeyboardRouter::insertText("keep this"));
  ASSERT_TRUE(KeyboardRouter::moveCaret(Move::Left, true));
  ASSERT_TRUE(KeyboardRouter::moveCaret(Move::Left, true));
  ASSERT_TRUE(KeyboardRouter::insertText("at"));
  EXPECT_EQ(view->text(), "keep that");
  ASSERT_TRUE(view->resignFirstResponder());
  EXPECT_FALSE(KeyboardRouter::moveCaret(Move::Left, false)) << "an arrow with nothing edited";
}

// The arrows, Home and End move a field's and a search bar's caret the way they point (Up and Down to
// its ends), with Shift they select from the anchor, and typing, Backspace, copy and cut act at the caret
// or on the selection; with nothing selected copy and cut do nothing, as in a text view. Secure text moves
// over its dots left to right.
TEST_F(KeyboardRouterTest, ArrowsMoveAFieldsCaretAndTypingLandsThere) {
  using Move = ui::CaretMove;
  struct Key {
    std::function<bool()> press;
    foundation::Range selected;
    const char* text;
    bool taken = true;
  };
  auto move = [](Move m, bool shift = false) { return [=] { return KeyboardRouter::moveCaret(m, shift); }; };
  auto cut = [] { return KeyboardRouter::cut(); };
  auto copy = [] { return KeyboardRouter::copy(); };
  auto paste = [] { return KeyboardRouter::paste(); };
  auto type = [](const char* t) { return [=] { return KeyboardRouter::insertText(t); }; };
  auto backspace = [] { return KeyboardRouter::deleteBackward(); };
  struct Case {
    const char* name;
    std::string text;
    bool secure;
    std::vector<Key> keys;
  };
  const Case cases[] = {
      {"left to right", "Hello world", false,
       {{move(Move::Left), {10, 0}, "Hello world"},
        {move(Move::Left, true), {9, 1}, "Hello world"},
        {move(Move::LineStart, true), {0, 10}, "Hello world"},
        {move(Move::Right), {10, 0}, "Hello world"},
        {backspace, {9, 0}, "Hello word"},
        {type("l"), {10, 0}, "Hello world"},
        {move(Move::Up), {0, 0}, "Hello world"},
        {move(Move::Right, true), {0, 1}, "Hello world"},
        {type("J"), {1, 0}, "Jello world"},
        {move(Move::Down), {11, 0}, "Jello world"},
        {move(Move::Left), {10, 0}, "Jello world"},
        {move(Move::LineEnd, true), {10, 1}, "Jello world"},
        {backspace, {10, 0}, "Jello worl"}}},
      {"right to left", "\u05E9\u05DC\u05D5\u05DD", false,
       {{move(Move::Right), {3, 0}, "\u05E9\u05DC\u05D5\u05DD"},
        {move(Move::Right, true), {2, 1}, "\u05E9\u05DC\u05D5\u05DD"},
        {move(Move::Left), {3, 0}, "\u05E9\u05DC\u05D5\u05DD"},
        {type("\u05D0"), {4, 0}, "\u05E9\u05DC\u05D5\u05D0\u05DD"},
        {move(Move::LineStart), {0, 0}, "\u05E9\u05DC\u05D5\u05D0\u05DD"},
        {move(Move::Left, true), {0, 1}, "\u05E9\u05DC\u05D5\u05D0\u05DD"},
        {backspace, {0, 0}, "\u05DC\u05D5\u05D0\u05DD"}}},
      {"secure, right-to-left letters behind dots", "\u05E9\u05DC\u05D5\u05DD", true,
       {{move(Move::Left), {3, 0}, "\u05E9\u05DC\u05D5\u05DD"},
        {move(Move::Left, true), {2, 1}, "\u05E9\u05DC\u05D5\u05DD"},
        {type("x"), {3, 0}, "\u05E9\u05DCx\u05DD"}}},
      {"a character beyond the basic plane", "a\U0001F600b", false,
       {{move(Move::Left), {3, 0}, "a\U0001F600b"},
        {move(Move::Left), {1, 0}, "a\U0001F600b"},
        {move(Move::Right, true), {1, 2}, "a\U0001F600b"},
        {cut, {1, 0}, "ab"},
        {paste, {3, 0}, "a\U0001F600b"}}},
      // The pasteboard still holds the emoji the case before cut.
      {"cut and copy with nothing selected keep the text and the pasteboard", "Hello", false,
       {{move(Move::LineStart), {0, 0}, "Hello"},
        {move(Move::Right), {1, 0}, "Hello"},
        {cut, {1, 0}, "Hello", false},
        {copy, {1, 0}, "Hello", false},
        {paste, {3, 0}, "H\U0001F600ello"}}},
  };
  auto field = std::make_shared<ui::TextField>(graphics::Rect(0, 0, 300, 30));
  auto bar = std::make_shared<ui::SearchBar>(graphics::Rect(0, 40, 300, 44));
  window_->addSubview(field);
  window_->addSubview(bar);
  for (bool inBar : {false, true}) {
    for (const Case& c : cases) {
      if (inBar && c.secure) continue;
      SCOPED_TRACE(std::string(inBar ? "search bar: " : "field: ") + c.name);
      field->setSecureTextEntry(c.secure);
      std::shared_ptr<ui::View> input = inBar ? std::shared_ptr<ui::View>(bar) : std::shared_ptr<ui::View>(field);
      ASSERT_TRUE(input->becomeFirstResponder());
      ASSERT_TRUE(KeyboardRouter::insertText(c.text));
      for (std::size_t i = 0; i < c.keys.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(c.keys[i].press(), c.keys[i].taken);
        const foundation::Range selected = inBar ? bar->selection().range() : field->selection().range();
        EXPECT_EQ(selected.location, c.keys[i].selected.location);
        EXPECT_EQ(selected.length, c.keys[i].selected.length);
        EXPECT_EQ(inBar ? bar->text() : field->text(), c.keys[i].text);
      }
      if (inBar) bar->setText(""); else field->setText("");
      input->resignFirstResponder();
    }
  }
  // A field that is not edited takes no arrows; the next editing starts with the caret at the end.
  field->setText("done");
  EXPECT_FALSE(KeyboardRouter::moveCaret(Move::Left, false));
  ASSERT_TRUE(field->becomeFirstResponder());
  EXPECT_EQ(field->selection().range().location, 4u);
}

// Ctrl+A in a one-line input (a form's field, the search field) selects its whole text: what is typed
// next replaces it, through the delegate's question about the whole range, and a backspace empties it.
// Any edit ends the selection, and so does the end of editing or a text set from code.
TEST_F(KeyboardRouterTest, SelectAllInAOneLineInputLetsTypingReplaceTheText) {
  struct Input {
    const char* what;
    std::shared_ptr<ui::View> view;
    std::function<const std::string&()> text;
    std::function<void(std::string)> setText;
  };
  auto field = std::make_shared<ui::TextField>(graphics::Rect(0, 0, 200, 30));
  auto bar = std::make_shared<ui::SearchBar>(graphics::Rect(0, 40, 300, 44));
  const Input inputs[] = {
      {"a text field", field, [&]() -> const std::string& { return field->text(); }, [&](std::string t) { field->setText(t); }},
      {"a search field", bar, [&]() -> const std::string& { return bar->text(); }, [&](std::string t) { bar->setText(t); }},
  };
  auto delegate = std::make_shared<NoMentions>();
  field->setDelegate(delegate);
  for (const Input& input : inputs) {
    SCOPED_TRACE(input.what);
    window_->addSubview(input.view);
    EXPECT_FALSE(KeyboardRouter::selectAll()) << "nothing is being edited";
    ASSERT_TRUE(input.view->becomeFirstResponder());
    const KeyStep steps[] = {
        {[] { return KeyboardRouter::insertText("zzqqxx"); }, true, "zzqqxx"},
        {[] { return KeyboardRouter::selectAll(); }, true, "zzqqxx"},
        {[] { return KeyboardRouter::insertText("coffee"); }, true, "coffee"},
        {[] { return KeyboardRouter::insertText(" tea"); }, true, "coffee tea"},
        {[] { return KeyboardRouter::selectAll(); }, true, "coffee tea"},
        {[] { return KeyboardRouter::deleteBackward(); }, true, ""},
        {[] { return KeyboardRouter::selectAll(); }, false, ""},
        {[] { return KeyboardRouter::insertText("milk"); }, true, "milk"},
        {[] { return KeyboardRouter::selectAll(); }, true, "milk"},
        {[&] {
           input.setText("set from code");
           return KeyboardRouter::insertText("!");
         },
         true, "set from code!"},
    };
    for (const auto& step : steps) {
      EXPECT_EQ(step.key(), step.taken);
      EXPECT_EQ(input.text(), step.text);
    }
    // A selection left behind ends with the editing.
    EXPECT_TRUE(KeyboardRouter::selectAll());
    ASSERT_TRUE(input.view->resignFirstResponder());
    ASSERT_TRUE(input.view->becomeFirstResponder());
    EXPECT_TRUE(KeyboardRouter::insertText("?"));
    EXPECT_EQ(input.text(), "set from code!?");
    input.view->resignFirstResponder();
  }
  // The delegate is asked about the whole text, and may refuse: the text and its selection stay.
  field->becomeFirstResponder();
  field->setText("kept");
  EXPECT_TRUE(KeyboardRouter::selectAll());
  EXPECT_FALSE(KeyboardRouter::insertText("@bob"));
  EXPECT_EQ(field->text(), "kept");
  EXPECT_TRUE(KeyboardRouter::insertText("new"));
  EXPECT_EQ(field->text(), "new");
}

// A screen with a field of its own and a form sheet over it with two fields, the screen's field editing.
class SheetUpTest : public KeyboardRouterTest {
 protected:
  void SetUp() override {
    KeyboardRouterTest::SetUp();
    ui::ViewController::setRootViewController(*window_, screen_);
    screen_->view()->addSubview(under_);
    ASSERT_TRUE(under_->becomeFirstResponder());
    sheet_->setModalPresentationStyle(ui::ViewController::FormSheet);
    sheet_->view()->addSubview(first_);
    sheet_->view()->addSubview(second_);
    screen_->presentModalViewController(sheet_, false);
  }
  static std::shared_ptr<ui::TextField> field(double y) {
    return std::make_shared<ui::TextField>(graphics::Rect(10, y, 200, 30));
  }
  std::shared_ptr<ui::ViewController> screen_ = std::make_shared<ui::ViewController>();
  std::shared_ptr<ui::ViewController> sheet_ = std::make_shared<ui::ViewController>();
  std::shared_ptr<ui::TextField> under_ = field(100), first_ = field(10), second_ = field(50);
};

TEST_F(SheetUpTest, NoKeyReachesTheFieldUnderTheSheet) {
  under_->setText("under");
  EXPECT_EQ(KeyboardRouter::keyScope(), sheet_->view().get());
  EXPECT_FALSE(KeyboardRouter::insertText("x"));
  EXPECT_FALSE(KeyboardRouter::deleteBackward());
  EXPECT_FALSE(KeyboardRouter::selectAll());
  EXPECT_FALSE(KeyboardRouter::cut());
  EXPECT_EQ(under_->text(), "under");
  // Once the sheet goes, the screen's field takes keys again.
  sheet_->dismissModalViewControllerAnimated(false);
  EXPECT_EQ(KeyboardRouter::keyScope(), nullptr);
  EXPECT_TRUE(KeyboardRouter::insertText("!"));
  EXPECT_EQ(under_->text(), "under!");
}

TEST_F(SheetUpTest, TabGoesRoundTheSheetsOwnFieldsOnly) {
  // Each Tab (or Shift+Tab) and the field that edits after it; hidden and disabled fields are passed by.
  auto hidden = field(70), disabled = field(90);
  hidden->setHidden(true);
  disabled->setEnabled(false);
  sheet_->view()->addSubview(hidden);
  sheet_->view()->addSubview(disabled);
  const std::pair<bool, ui::TextField*> steps[] = {
      {false, first_.get()}, {false, second_.get()}, {false, first_.get()},
      {true, second_.get()}, {true, first_.get()},  {true, second_.get()},
  };
  for (const auto& [backwards, expected] : steps) {
    EXPECT_EQ(KeyboardRouter::focusNext(backwards), nullptr);
    EXPECT_TRUE(expected->isFirstResponder());
    EXPECT_FALSE(under_->isFirstResponder());
  }
  EXPECT_TRUE(KeyboardRouter::insertText("in"));
  EXPECT_EQ(second_->text(), "in");
  EXPECT_EQ(under_->text(), "");
}

// A picker opened from the sheet in a popover: its search field and a field of its own.
class PopoverOverSheetTest : public SheetUpTest {
 protected:
  void SetUp() override {
    SheetUpTest::SetUp();
    ASSERT_TRUE(first_->becomeFirstResponder());
    first_->setText("sheet");
    picker_->view()->addSubview(bar_);
    picker_->view()->addSubview(note_);
    popover_->setPopoverContentSize({320, 480});
    popover_->presentPopoverFromRect(graphics::Rect(10, 10, 40, 30), sheet_->view().get(), ui::Popover::ArrowAny, false);
    ASSERT_TRUE(bar_->becomeFirstResponder());
  }
  std::shared_ptr<ui::ViewController> picker_ = std::make_shared<ui::ViewController>();
  std::shared_ptr<ui::Popover> popover_ = std::make_shared<ui::Popover>(picker_);
  std::shared_ptr<ui::SearchBar> bar_ = std::make_shared<ui::SearchBar>(graphics::Rect(0, 0, 320, 44));
  std::shared_ptr<ui::TextField> note_ = field(60);
};

TEST_F(PopoverOverSheetTest, ThePopoversFieldsTakeEveryEditingKey) {
  EXPECT_EQ(KeyboardRouter::keyScope(), popover_->containerView().get());
  const KeyStep steps[] = {
      {[] { return KeyboardRouter::insertText("anna"); }, true, "anna"},
      {[] { return KeyboardRouter::deleteBackward(); }, true, "ann"},
      {[] { return KeyboardRouter::copy(); }, false, "ann"},
      {[] { return KeyboardRouter::selectAll(); }, true, "ann"},
      {[] { return KeyboardRouter::cut(); }, true, ""},
      {[] { return KeyboardRouter::paste(); }, true, "ann"},
      {[] { return KeyboardRouter::paste(); }, true, "annann"},
  };
  for (const auto& step : steps) {
    EXPECT_EQ(step.key(), step.taken);
    EXPECT_EQ(bar_->text(), step.text);
  }
  // Return is the field's own search key, not a line for the sheet's text.
  EXPECT_TRUE(KeyboardRouter::pressReturn());
  EXPECT_EQ(first_->text(), "sheet");
  EXPECT_EQ(under_->text(), "");
}

TEST_F(PopoverOverSheetTest, TabWalksThePopoverAndThenTheSheetOnceItCloses) {
  const std::pair<bool, ui::Responder*> steps[] = {
      {false, note_.get()}, {false, bar_.get()}, {true, note_.get()}, {true, bar_.get()}, {false, note_.get()},
  };
  for (const auto& [backwards, expected] : steps) {
    KeyboardRouter::focusNext(backwards);
    EXPECT_TRUE(expected->isFirstResponder());
  }
  EXPECT_TRUE(KeyboardRouter::insertText("hi"));
  EXPECT_EQ(note_->text(), "hi");
  // Esc does not close a sheet with a popover over it; once the popover goes, its fields take nothing.
  EXPECT_FALSE(KeyboardRouter::closeSheet());
  popover_->dismissPopoverAnimated(false);
  EXPECT_EQ(KeyboardRouter::keyScope(), sheet_->view().get());
  EXPECT_FALSE(KeyboardRouter::insertText("lost"));
  EXPECT_EQ(note_->text(), "hi");
  KeyboardRouter::focusNext(false);
  EXPECT_TRUE(first_->isFirstResponder() || second_->isFirstResponder());
}

// Esc presses the cancel item the sheet's screen declares, while its bar shows it, whatever the titles of
// the items beside it: a titled Cancel beside a system Done that saves, a Close beside an editing Done.
TEST_F(SheetUpTest, EscClosesTheSheetThroughTheCancelItemItsScreenDeclares) {
  using System = ui::BarButtonItem::SystemItem;
  auto offTheBar = ui::BarButtonItem::withTitle("Close");
  struct Case {
    const char* what;
    std::vector<std::shared_ptr<ui::BarButtonItem>> items;  // left, right
    std::shared_ptr<ui::BarButtonItem> declared;
    int pressed;  // which of the items Esc presses; -1 for none
  };
  auto cancelBesideSave = std::vector{ui::BarButtonItem::withTitle("Cancel"), ui::BarButtonItem::withSystemItem(System::Done)};
  auto closeBesideDone = std::vector{ui::BarButtonItem::withTitle("Done"), ui::BarButtonItem::withTitle("Close")};
  auto undeclared = std::vector{ui::BarButtonItem::withTitle("Send"), ui::BarButtonItem::withTitle("Close")};
  auto hidden = std::vector{ui::BarButtonItem::withTitle("Send"), ui::BarButtonItem::withTitle("Save")};
  const Case cases[] = {
      {"a titled Cancel beside a system Done that saves", cancelBesideSave, cancelBesideSave[0], 0},
      {"a Close beside an editing Done", closeBesideDone, closeBesideDone[1], 1},
      {"a Close the screen does not declare", undeclared, nullptr, -1},
      {"a declared item the bar does not show", hidden, offTheBar, -1},
  };
  auto bar = std::make_shared<ui::NavigationBar>(graphics::Rect(0, 0, 540, 44));
  sheet_->view()->addSubview(bar);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int pressed = -1;
    for (std::size_t i = 0; i < c.items.size(); ++i)
      c.items[i]->setAction(std::weak_ptr<void>(), [&pressed, i](ui::BarButtonItem&) { pressed = int(i); });
    auto item = std::make_shared<ui::NavigationItem>("Sheet");
    item->setLeftBarButtonItem(c.items[0]);
    item->setRightBarButtonItem(c.items[1]);
    bar->pushNavigationItem(item);
    sheet_->setCancelItem(c.declared);
    EXPECT_EQ(KeyboardRouter::closeSheet(), c.pressed >= 0);
    EXPECT_EQ(pressed, c.pressed);
  }
  // No sheet: the window has nothing to close.
  sheet_->dismissModalViewControllerAnimated(false);
  EXPECT_FALSE(KeyboardRouter::closeSheet());
}

class ClickRecorder : public ui::AlertViewDelegate {
 public:
  void alertViewClickedButtonAtIndex(ui::AlertView&, int index) override { clicked.push_back(index); }
  std::vector<int> clicked;
};

// Return presses an alert's default button (its only one, or its last) and Esc its cancel button, but only
// a fresh key pressed once the alert had been seen half a second: one typed for something else as it
// appeared, or repeated by holding a key, answers nothing. Space presses nothing, as no key moves the
// focus among an alert's buttons; no key passes the alert to the field being edited under it.
TEST_F(SheetUpTest, AnAlertAnswersOnlyKeysPressedOnceItWasSeen) {
  using Press = display::PressedKey;
  struct Case {
    const char* what;
    std::string cancel;
    std::vector<std::string> others;
    std::function<bool(Press)> key;
    double seenFor;  // how long the alert has shown when the key is handled; negative: never drawn yet
    double pressedBefore;  // how long before it is handled the key was pressed
    bool repeated;
    std::vector<int> clicked;
  };
  auto ret = [](Press press) { return KeyboardRouter::pressReturn(press); };
  auto esc = [](Press press) { return KeyboardRouter::cancel(press); };
  auto space = [](Press) { return KeyboardRouter::insertText(" "); };
  auto letter = [](Press) { return KeyboardRouter::insertText("a"); };
  auto backspace = [](Press) { return KeyboardRouter::deleteBackward(); };
  const Case cases[] = {
      {"Return on the only button", "OK", {}, ret, 0.6, 0, false, {0}},
      {"Return on two buttons", "Cancel", {"Translate"}, ret, 0.6, 0, false, {1}},
      {"Return on three buttons", "Cancel", {"One", "Two"}, ret, 0.6, 0, false, {2}},
      {"Return with no cancel button", "", {"Yes", "No"}, ret, 0.6, 0, false, {1}},
      {"Return as the alert appears", "Cancel", {"Follow"}, ret, 0.2, 0, false, {}},
      {"Return before the alert was drawn", "Cancel", {"Follow"}, ret, -1, 0, false, {}},
      {"Return pressed as it appeared, handled late", "Cancel", {"Follow"}, ret, 2, 1.9, false, {}},
      {"Return held down", "Cancel", {"Follow"}, ret, 3, 0, true, {}},
      {"Esc on two buttons", "Cancel", {"Translate"}, esc, 0.6, 0, false, {0}},
      {"Esc on the only button", "OK", {}, esc, 0.6, 0, false, {0}},
      {"Esc as the alert appears", "Cancel", {"Translate"}, esc, 0.1, 0, false, {}},
      {"Esc with no cancel button", "", {"Yes", "No"}, esc, 0.6, 0, false, {}},
      {"Space", "Cancel", {"Follow"}, space, 1, 0, false, {}},
      {"Space as the alert appears", "Cancel", {"Follow"}, space, 0, 0, false, {}},
      {"a letter", "Cancel", {"Translate"}, letter, 1, 0, false, {}},
      {"Backspace", "Cancel", {"Translate"}, backspace, 1, 0, false, {}},
  };
  first_->becomeFirstResponder();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto recorder = std::make_shared<ClickRecorder>();
    auto alert = std::make_shared<ui::AlertView>("Follow", "Follow them?", recorder, c.cancel, c.others);
    alert->show();
    EXPECT_EQ(KeyboardRouter::keyScope(), alert.get());
    if (c.seenFor >= 0) {
      KeyboardRouter::screenDrawn(foundation::Clock::monotonic());
      clock_.advance(c.seenFor);
    }
    c.key(Press{foundation::Clock::monotonic() - c.pressedBefore, c.repeated});
    EXPECT_EQ(recorder->clicked, c.clicked);
    EXPECT_EQ(alert->isVisible(), c.clicked.empty());
    // Esc taken by an alert leaves the sheet under it.
    EXPECT_FALSE(KeyboardRouter::closeSheet());
    if (alert->isVisible()) alert->dismissWithClickedButtonIndex(0, false);
  }
  EXPECT_EQ(first_->text(), "");
  EXPECT_TRUE(first_->isFirstResponder());
}

// A screen whose text view is being edited (as the composer's), and every kind of view presented over it
// in turn: each takes only the keys that act on it, a popover with a field takes the typing from when it
// opens, and nothing reaches the text behind any of them.
class PresentedViewTest : public KeyboardRouterTest {
 protected:
  void SetUp() override {
    KeyboardRouterTest::SetUp();
    ui::ViewController::setRootViewController(*window_, screen_);
    screen_->view()->addSubview(behind_);
    ASSERT_TRUE(behind_->becomeFirstResponder());
    ASSERT_TRUE(KeyboardRouter::insertText("Behind"));
    sheet_->setModalPresentationStyle(ui::ViewController::FormSheet);
    sheet_->view()->addSubview(sheetField_);
  }
  std::shared_ptr<ui::Popover> popover(bool withField) {
    auto content = std::make_shared<ui::ViewController>();
    if (withField) content->view()->addSubview(popoverBar_);
    auto made = std::make_shared<ui::Popover>(content);
    made->setPopoverContentSize({320, 300});
    return made;
  }
  void present(ui::Popover& popover, ui::ViewController& over) {
    popover.presentPopoverFromRect(graphics::Rect(10, 10, 40, 30), over.view().get(), ui::Popover::ArrowAny, false);
  }
  std::shared_ptr<ui::ActionSheet> actionSheet() {
    return std::make_shared<ui::ActionSheet>("", std::weak_ptr<ui::ActionSheetDelegate>(), "Cancel", "Don't Save",
                                             std::vector<std::string>{"Save as Draft"});
  }
  std::shared_ptr<ui::ViewController> screen_ = std::make_shared<ui::ViewController>();
  std::shared_ptr<ui::TextView> behind_ = std::make_shared<ui::TextView>(graphics::Rect(10, 300, 400, 200));
  std::shared_ptr<ui::ViewController> sheet_ = std::make_shared<ui::ViewController>();
  std::shared_ptr<ui::TextField> sheetField_ = std::make_shared<ui::TextField>(graphics::Rect(10, 60, 200, 30));
  std::shared_ptr<ui::SearchBar> popoverBar_ = std::make_shared<ui::SearchBar>(graphics::Rect(0, 0, 320, 44));
};

TEST_F(PresentedViewTest, NoKeyReachesTheTextBehindAnyPresentedView) {
  struct Case {
    const char* what;
    std::function<std::function<void()>()> present;  // puts the view up; returns what takes it down
    std::string popoverText, sheetText;  // what the keys leave in the popover's and the sheet's field
  };
  const Case cases[] = {
      {"an alert", [&] {
         auto alert = std::make_shared<ui::AlertView>("Follow", "", std::weak_ptr<ui::AlertViewDelegate>(), "Cancel",
                                                      std::vector<std::string>{"Follow"});
         alert->show();
         return [alert] { alert->dismissWithClickedButtonIndex(0, false); };
       }, "", ""},
      {"an action sheet", [&] {
         auto sheet = actionSheet();
         sheet->showInView(screen_->view().get());
         return [sheet] { sheet->dismissWithClickedButtonIndex(-1, false); };
       }, "", ""},
      {"a popover with a field", [&] {
         auto shown = popover(true);
         present(*shown, *screen_);
         return [shown] { shown->dismissPopoverAnimated(false); };
       }, "y", ""},
      {"a popover without a field", [&] {
         auto shown = popover(false);
         present(*shown, *screen_);
         return [shown] { shown->dismissPopoverAnimated(false); };
       }, "", ""},
      {"a popover letting the text through, opened while it was edited", [&] {
         auto shown = popover(false);
         shown->setPassthroughViews({behind_});
         present(*shown, *screen_);
         return [shown] { shown->dismissPopoverAnimated(false); };
       }, "", ""},
      {"a hidden popover whose field was being edited", [&] {
         auto shown = popover(true);
         present(*shown, *screen_);
         EXPECT_TRUE(popoverBar_->becomeFirstResponder());
         shown->containerView()->setHidden(true);
         return [shown] { shown->dismissPopoverAnimated(false); };
       }, "", ""},
      {"a sheet", [&] {
         screen_->presentModalViewController(sheet_, false);
         return [&] { sheet_->dismissModalViewControllerAnimated(false); };
       }, "", ""},
      {"a popover over a sheet", [&] {
         screen_->presentModalViewController(sheet_, false);
         auto shown = popover(false);
         present(*shown, *sheet_);
         EXPECT_TRUE(sheetField_->becomeFirstResponder());
         return [this, shown] {
           shown->dismissPopoverAnimated(false);
           sheet_->dismissModalViewControllerAnimated(false);
         };
       }, "", ""},
      {"an action sheet over a sheet", [&] {
         screen_->presentModalViewController(sheet_, false);
         EXPECT_TRUE(sheetField_->becomeFirstResponder());
         auto sheet = actionSheet();
         sheet->showInView(sheet_->view().get());
         return [this, sheet] {
           sheet->dismissWithClickedButtonIndex(-1, false);
           sheet_->dismissModalViewControllerAnimated(false);
         };
       }, "", ""},
      {"a popover opened before a sheet, its field edited", [&] {
         auto shown = popover(true);
         present(*shown, *screen_);
         EXPECT_TRUE(popoverBar_->becomeFirstResponder());
         screen_->presentModalViewController(sheet_, false);
         return [this, shown] {
           sheet_->dismissModalViewControllerAnimated(false);
           shown->dismissPopoverAnimated(false);
         };
       }, "", ""},
  };
  const std::function<bool()> keys[] = {
      [] { return KeyboardRouter::insertText("x"); },
      [] { return KeyboardRouter::pressReturn(); },
      [] { return KeyboardRouter::deleteBackward(); },
      [] { return KeyboardRouter::moveCaret(ui::CaretMove::Left, false); },
      [] { return KeyboardRouter::insertText("y"); },
      [] { return KeyboardRouter::selectAll(); },
      [] { return KeyboardRouter::cut(); },
      [] { return KeyboardRouter::paste(); },
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui::Pasteboard::reset();
    auto takeDown = c.present();
    for (const auto& key : keys) key();
    EXPECT_EQ(popoverBar_->text(), c.popoverText);
    EXPECT_EQ(sheetField_->text(), c.sheetText);
    EXPECT_EQ(behind_->text(), "Behind");
    takeDown();
    popoverBar_->setText("");
    sheetField_->setText("");
    ASSERT_TRUE(behind_->becomeFirstResponder());
  }
}

// A field a popover lets through (a search field whose suggestions the popover shows) takes the keys once
// the person clicks it after the popover opened; the text edited when it opened stays out of reach.
TEST_F(PresentedViewTest, AFieldClickedBesideAPopoverThatLetsItThroughTakesTheKeys) {
  auto beside = std::make_shared<ui::SearchBar>(graphics::Rect(10, 200, 300, 44));
  screen_->view()->addSubview(beside);
  auto shown = popover(false);
  shown->setPassthroughViews({behind_, beside});
  present(*shown, *screen_);
  EXPECT_FALSE(KeyboardRouter::insertText("x"));
  ASSERT_TRUE(beside->becomeFirstResponder());
  EXPECT_TRUE(KeyboardRouter::insertText("coffee"));
  EXPECT_EQ(beside->text(), "coffee");
  EXPECT_EQ(behind_->text(), "Behind");
  shown->dismissPopoverAnimated(false);
}

class CancelCounter : public ui::SearchBarDelegate {
 public:
  void cancelButtonClicked(ui::SearchBar& bar) override {
    ++cancels;
    bar.setText("");
    bar.setShowsCancelButton(false);
    bar.resignFirstResponder();
  }
  int cancels = 0;
};

TEST_F(KeyboardRouterTest, EscCancelsASearchBarOnlyWhileItsCancelButtonShows) {
  auto bar = std::make_shared<ui::SearchBar>(graphics::Rect(0, 0, 300, 44));
  auto delegate = std::make_shared<CancelCounter>();
  bar->setDelegate(delegate);
  window_->addSubview(bar);
  ASSERT_TRUE(bar->becomeFirstResponder());
  ASSERT_TRUE(KeyboardRouter::insertText("word"));
  EXPECT_FALSE(KeyboardRouter::cancel());  // no Cancel button: Esc is the window's (a popover's close)
  bar->setShowsCancelButton(true);
  EXPECT_TRUE(KeyboardRouter::cancel());
  EXPECT_EQ(delegate->cancels, 1);
  EXPECT_EQ(bar->text(), "");
  EXPECT_FALSE(bar->isFirstResponder());
  EXPECT_FALSE(KeyboardRouter::cancel());
}

// Undo and redo in each kind of input a person types in: Ctrl+Z takes back one edit at a time, Ctrl+Shift+Z
// and Ctrl+Y take back one undo at a time and never undo; each step is told as the input tells an edit (a
// field's editing-changed, a search bar's text change, which Home's filter acts on), and an edit made after
// an undo leaves nothing to redo. Text set from code leaves nothing to undo.
TEST_F(KeyboardRouterTest, UndoAndRedoWalkTheEditsOfEveryKindOfInput) {
  struct Told : ui::SearchBarDelegate {
    std::vector<std::string> texts;
    void textDidChange(ui::SearchBar&, const std::string& text) override { texts.push_back(text); }
  };
  struct Input {
    const char* kind;
    std::shared_ptr<ui::View> view;
    std::function<std::string()> text;
    std::function<void(const std::string&)> setFromCode;
  };
  auto told = std::make_shared<Told>();
  auto field = std::make_shared<ui::TextField>(graphics::Rect(0, 0, 200, 30));
  auto view = std::make_shared<ui::TextView>(graphics::Rect(0, 40, 300, 200));
  auto bar = std::make_shared<ui::SearchBar>(graphics::Rect(0, 250, 300, 44));
  bar->setDelegate(told);
  field->addTarget(std::weak_ptr<void>(), [&](ui::Control&) { told->texts.push_back(field->text()); },
                   ui::Control::EditingChanged);
  const Input inputs[] = {
      {"field", field, [&] { return field->text(); }, [&](const std::string& t) { field->setText(t); }},
      {"text view", view, [&] { return view->text(); }, [&](const std::string& t) { view->setText(t); }},
      {"search bar", bar, [&] { return bar->text(); }, [&](const std::string& t) { bar->setText(t); }},
  };
  enum class Key { Type, Backspace, Undo, Redo };
  struct Step {
    const char* name;
    Key key;
    bool taken;
    const char* text;
  };
  const Step steps[] = {
      {"type 'one'", Key::Type, true, "one"},      {"type ' two'", Key::Type, true, "one two"},
      {"Backspace", Key::Backspace, true, "one tw"}, {"Ctrl+Z", Key::Undo, true, "one two"},
      {"Ctrl+Z", Key::Undo, true, "one"},          {"Ctrl+Shift+Z", Key::Redo, true, "one two"},
      {"Ctrl+Y", Key::Redo, true, "one tw"},        {"Ctrl+Y, nothing left", Key::Redo, false, "one tw"},
      {"Ctrl+Z", Key::Undo, true, "one two"},      {"type '!'", Key::Type, true, "one two!"},
      {"Ctrl+Y after an edit", Key::Redo, false, "one two!"},
      {"Ctrl+Z", Key::Undo, true, "one two"},      {"Ctrl+Z", Key::Undo, true, "one"},
      {"Ctrl+Z", Key::Undo, true, ""},             {"Ctrl+Z, nothing left", Key::Undo, false, ""},
  };
  for (const Input& input : inputs) {
    window_->addSubview(input.view);
    ASSERT_TRUE(input.view->becomeFirstResponder()) << input.kind;
    std::string typed[] = {"one", " two", "!"};
    int nextTyped = 0;
    for (const Step& step : steps) {
      SCOPED_TRACE(std::string(input.kind) + ", " + step.name);
      told->texts.clear();
      bool taken = false;
      switch (step.key) {
        case Key::Type: taken = KeyboardRouter::insertText(typed[nextTyped++]); break;
        case Key::Backspace: taken = KeyboardRouter::deleteBackward(); break;
        case Key::Undo: taken = KeyboardRouter::undo(); break;
        case Key::Redo: taken = KeyboardRouter::redo(); break;
      }
      EXPECT_EQ(taken, step.taken);
      EXPECT_EQ(input.text(), step.text);
      if (input.view != view && step.taken) {
        EXPECT_EQ(told->texts, std::vector<std::string>{step.text});
      }
    }
    // Text from code: nothing to undo or redo.
    ASSERT_TRUE(KeyboardRouter::insertText("typed"));
    input.setFromCode("from code");
    EXPECT_FALSE(KeyboardRouter::undo()) << input.kind;
    EXPECT_FALSE(KeyboardRouter::redo()) << input.kind;
    EXPECT_EQ(input.text(), "from code") << input.kind;
    input.view->resignFirstResponder();
    input.view->removeFromSuperview();
  }
}

// Esc on a screen pushed inside a popover (a settings choice) goes back one screen, as its back button does;
// on the popover's first screen it closes the popover, as a tap outside does.
TEST_F(KeyboardRouterTest, EscGoesBackOneScreenInAPopoverThenClosesIt) {
  auto screen = std::make_shared<ui::ViewController>();
  ui::ViewController::setRootViewController(*window_, screen);
  auto first = std::make_shared<ui::ViewController>();
  first->setTitle("Settings");
  auto stack = std::make_shared<ui::NavigationController>(first);
  auto popover = std::make_shared<ui::Popover>(stack);
  popover->setPopoverContentSize({320, 480});
  popover->presentPopoverFromRect(graphics::Rect(10, 10, 40, 30), screen->view().get(), ui::Popover::ArrowAny, false);
  for (const char* pushed : {"About", "Theme"}) {
    auto choice = std::make_shared<ui::ViewController>();
    choice->setTitle(pushed);
    stack->pushViewController(choice, false);
  }
  clock_.advance(1);
  display::TouchTranslator touches;
  for (const char* shown : {"About", "Settings"}) {
    ASSERT_TRUE(KeyboardRouter::escape({}, touches));
    clock_.advance(1);
    EXPECT_TRUE(popover->isPopoverVisible()) << "Esc back to " << shown;
    EXPECT_EQ(stack->topViewController()->title(), shown);
  }
  ASSERT_TRUE(KeyboardRouter::escape({}, touches));
  clock_.advance(1);
  EXPECT_FALSE(popover->isPopoverVisible());
}

}  // namespace
