/*
 * Drives text entry through TextView, TextField and SearchBar and checks what their delegates are
 * asked and told. Typed strings go in one character at a time, so a delegate can accept the start
 * of a string and refuse the rest. Each test builds its own control and delegate, acts as a user
 * would, then compares the recorded events or counters with the resulting text. Text set in code
 * is the contrast: it changes the content but raises no change notice.
 */
#include "platform/ui/TextView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/SearchBar.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextViewDelegateForwarder.h"

namespace platform::ui {
namespace {

// Refuses any edit that would type a digit; records what it hears.
struct NoDigits : TextViewDelegate {
  std::vector<std::string> events;
  bool shouldChangeTextInRange(TextView&, foundation::Range range, const std::string& text) override {
    // Logged before the verdict, so refused edits show up too. The form is location+length and the
    // new text: typing y after two characters gives "should 2+0 'y'".
    events.push_back("should " + std::to_string(range.location) + "+" + std::to_string(range.length) + " '" + text + "'");
    // Empty text holds no digit, so a pure deletion passes.
    return text.find_first_of("0123456789") == std::string::npos;
  }
  void textViewDidChange(TextView& view) override { events.push_back("changed " + view.text()); }
  void textViewDidChangeSelection(TextView&) override { events.push_back("selection"); }
};

class TextInputTest : public ::testing::Test {
 protected:
  // Runs even when an ASSERT ends a test early, so driver state does not reach the next test.
  void TearDown() override { TestDriver::reset(); }
};

TEST_F(TextInputTest, TextViewEditsOnlyWhatTheDelegateAllows) {
  auto view = std::make_shared<TextView>(Rect(0, 0, 300, 200));
  auto delegate = std::make_shared<NoDigits>();
  view->setDelegate(delegate);

  view->setText("hé");
  EXPECT_TRUE(delegate->events.empty());  // no notice for text set in code
  // Ranges count UTF-16 units, not bytes: é takes two bytes in UTF-8 but one unit, so the caret
  // after "hé" is at 2.
  EXPECT_EQ(view->selectedRange(), (foundation::Range{2, 0}));

  EXPECT_FALSE(TestDriver::type(*view, "1"));
  EXPECT_EQ(view->text(), "hé");
  EXPECT_TRUE(TestDriver::type(*view, "y"));
  EXPECT_EQ(view->text(), "héy");
  // The refused 1 leaves only its question. The accepted y is followed by the selection notice
  // first and the change notice second, and the comparison fixes that order.
  EXPECT_EQ(delegate->events,
            (std::vector<std::string>{"should 2+0 '1'", "should 2+0 'y'", "selection", "changed héy"}));

  // An emoji is two UTF-16 units; a backspace takes both.
  view->userSelectRange({1, 0});
  EXPECT_TRUE(view->insertText("\xF0\x9F\x98\x80"));
  EXPECT_EQ(view->selectedRange(), (foundation::Range{3, 0}));
  EXPECT_TRUE(view->deleteBackward());
  EXPECT_EQ(view->text(), "héy");

  // Undo walks back the accepted edits.
  ASSERT_TRUE(view->undoManager()->canUndo());
  view->undoManager()->undo();
  // One undo reverts only the latest edit, the backspace, so the emoji returns while the typed y
  // stays.
  EXPECT_EQ(view->text(), "h\xF0\x9F\x98\x80" "éy");

  EXPECT_TRUE(TestDriver::clear(*view));
  EXPECT_EQ(view->text(), "");
}

TEST_F(TextInputTest, ForwardingProxyInFrontOfTheDelegate) {
  struct Expander : TextViewDelegateForwarder {
    using TextViewDelegateForwarder::TextViewDelegateForwarder;
    bool shouldChangeTextInRange(TextView& view, foundation::Range range, const std::string& text) override {
      // The rewrite already ends in a space, so the typed one is refused; accepting it would add a
      // second.
      if (text == " " && view.text() == "brb") {
        view.setText("be right back ");
        return false;
      }
      return TextViewDelegateForwarder::shouldChangeTextInRange(view, range, text);
    }
  };
  auto view = std::make_shared<TextView>(Rect(0, 0, 300, 200));
  auto original = std::make_shared<NoDigits>();
  auto proxy = std::make_shared<Expander>(original);
  view->setDelegate(proxy);
  EXPECT_TRUE(TestDriver::type(*view, "brb"));
  EXPECT_FALSE(TestDriver::type(*view, " "));
  EXPECT_EQ(view->text(), "be right back ");
  EXPECT_FALSE(view->insertText("7"));  // the original still decides the rest
  // The caret follows the replaced text to its end: "be right back " is 14 units long.
  EXPECT_EQ(original->events.back(), "should 14+0 '7'");
}

TEST_F(TextInputTest, TextFieldDelegateAndEvents) {
  struct Form : TextFieldDelegate {
    int returns = 0;
    bool allowClear = false;
    bool shouldChangeCharactersInRange(TextField& field, foundation::Range, const std::string& text) override {
      // Typing f after "abcde" gives 5 + 1 = 6, which is over the limit, so the field stays at
      // five letters and EditingChanged fires five times.
      return field.text().size() + text.size() <= 5;  // a length limit
    }
    bool textFieldShouldClear(TextField&) override { return allowClear; }
    bool textFieldShouldReturn(TextField&) override {
      ++returns;
      return true;
    }
  };
  auto field = std::make_shared<TextField>(Rect(0, 0, 200, 30));
  auto form = std::make_shared<Form>();
  field->setDelegate(form);
  int changed = 0, exits = 0;
  field->addTarget(std::weak_ptr<void>(), [&](Control&) { ++changed; }, Control::EditingChanged);
  field->addTarget(std::weak_ptr<void>(), [&](Control&) { ++exits; }, Control::EditingDidEndOnExit);

  EXPECT_FALSE(TestDriver::type(*field, "abcdefg"));
  EXPECT_EQ(field->text(), "abcde");
  EXPECT_EQ(changed, 5);
  EXPECT_TRUE(field->isEditing());
  // A refused clear must leave the text and the change count alone; the total of 6 below depends
  // on it.
  EXPECT_FALSE(TestDriver::clear(*field));
  form->allowClear = true;
  EXPECT_TRUE(TestDriver::clear(*field));
  EXPECT_EQ(field->text(), "");
  EXPECT_TRUE(TestDriver::pressReturn(*field));
  EXPECT_EQ(form->returns, 1);
  EXPECT_EQ(exits, 1);
  field->setText("set in code");
  EXPECT_EQ(changed, 6);  // the clear counted, the code did not
}

TEST_F(TextInputTest, SearchBarEvents) {
  struct Search : SearchBarDelegate {
    std::vector<std::string> events;
    void textDidChange(SearchBar&, const std::string& text) override { events.push_back("text " + text); }
    void searchButtonClicked(SearchBar&) override { events.push_back("search"); }
    void cancelButtonClicked(SearchBar&) override { events.push_back("cancel"); }
  };
  auto bar = std::make_shared<SearchBar>();
  auto delegate = std::make_shared<Search>();
  bar->setDelegate(delegate);
  TestDriver::type(*bar, "ab");
  bar->tapSearchButton();
  EXPECT_FALSE(bar->tapCancelButton());  // not shown
  bar->setShowsCancelButton(true);
  EXPECT_TRUE(bar->tapCancelButton());
  // One "cancel" for two taps: the tap made while the button was hidden never reached the
  // delegate.
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"text a", "text ab", "search", "cancel"}));
}

}  // namespace
}  // namespace platform::ui
