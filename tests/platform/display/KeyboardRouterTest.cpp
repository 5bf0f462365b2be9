// Keys reach the first responder through its own edits: delegates are asked first, Return and Backspace
// do what each input does with them, and copy, cut, paste and undo go through the pasteboard and the
// responder's undo manager.
#include <gtest/gtest.h>

#include "platform/display/KeyboardRouter.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/TextView.h"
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
  struct Step {
    std::function<bool()> key;
    bool taken;
    std::string text;
  };
  const Step steps[] = {
      {[] { return KeyboardRouter::insertText("Grüße "); }, true, "Grüße "},
      {[] { return KeyboardRouter::insertText("@"); }, false, "Grüße "},
      {[] { return KeyboardRouter::insertText("bob"); }, true, "Grüße bob"},
      {[] { return KeyboardRouter::deleteBackward(); }, true, "Grüße bo"},
      {[] { return KeyboardRouter::copy(); }, true, "Grüße bo"},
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

}  // namespace
