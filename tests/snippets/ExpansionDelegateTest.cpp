/*
 * Drives simulated keystrokes, pastes and caret moves through a text view and a text field that
 * share one delegate, the controller, and checks the resulting text, caret, sound and undo state.
 * The controller watches the run of typed characters, swaps a finished abbreviation for its text
 * and passes messages on to a second delegate that records them. Tests load the snippets first and
 * type afterwards. Because the run outlives a text change made from code, a test that needs a
 * fresh start gives up focus or installs a new controller before it types again.
 */
#include <gtest/gtest.h>

#include <set>

#include "SXDelegateController.h"
#include "SXLogging.h"
#include "SnippetTestSupport.h"
#include "platform/ui/SystemSound.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

namespace veltrin::testing {
namespace {

using platform::foundation::Dictionary;
using platform::foundation::Range;
using platform::foundation::Value;
using platform::ui::SystemSound;
using platform::ui::TestDriver;
using platform::ui::TextField;
using platform::ui::TextView;
using Msg = SXDelegateMessage;

// The composer's side: answers what it declares, records what reaches it.
class RecordingDelegate : public SXNextDelegate {
 public:
  // Open to the tests so that they can add a message halfway through. The should-change question
  // is left out at first, so expansions go ahead without asking this delegate.
  std::set<Msg> implemented{Msg::TextViewDidChange, Msg::TextViewDidBeginEditing};
  bool declineExpansions = false;
  std::vector<std::string> calls;

  bool respondsTo(Msg m) const override { return implemented.count(m) > 0; }
  // Declines texts longer than one byte, so single keystrokes still pass while a replacement such
  // as "thank you" is refused.
  bool shouldChangeTextInRange(TextView&, Range range, const std::string& text) override {
    calls.push_back("change " + std::to_string(range.location) + "," + std::to_string(range.length) + " " + text);
    return !(declineExpansions && text.size() > 1);
  }
  void textViewDidChange(TextView& view) override { calls.push_back("didChange " + view.text()); }
  void textViewDidBeginEditing(TextView&) override { calls.push_back("didBegin"); }
  void scrollViewDidZoom(platform::ui::ScrollView&) override { calls.push_back("zoom"); }
};

class ExpansionDelegateTest : public SnippetEngineTest {
 protected:
  // The base set-up has to run first. The next delegate hangs behind the controller, not on the
  // views, so whatever it records has come through the controller.
  void SetUp() override {
    SnippetEngineTest::SetUp();
    view_ = std::make_shared<TextView>(platform::ui::Rect(0, 0, 320, 200));
    field_ = std::make_shared<TextField>(platform::ui::Rect(0, 0, 320, 30));
    controller_ = std::make_shared<SXDelegateController>();
    next_ = std::make_shared<RecordingDelegate>();
    view_->setDelegate(controller_);
    field_->setDelegate(controller_);
    controller_->setNextDelegate(next_);
  }
  // Focus is given up while the controller and the next delegate still exist, and before the base
  // fixture takes its own state down.
  void TearDown() override {
    view_->resignFirstResponder();
    field_->resignFirstResponder();
    SnippetEngineTest::TearDown();
  }
  // The extra dictionary carries switches such as PlaySound or ExpandImmediately next to the
  // snippets.
  void snippets(const std::vector<SnippetSpec>& specs, Dictionary extra = {}) {
    useSettings(snippetSettings(specs, std::move(extra)));
  }
  // Types each character as a keystroke; "\b" deletes backward.
  void keys(const std::string& script) {
    // Scripts may be split over several calls, so asking for focus again while the view has it
    // must not disturb the run.
    view_->becomeFirstResponder();
    // Sends one byte per keystroke, so scripts have to be ASCII; a character of several bytes
    // would arrive in pieces.
    for (char c : script) {
      if (c == '\b') view_->deleteBackward();
      else view_->insertText(std::string(1, c));
    }
  }

  std::shared_ptr<TextView> view_;
  std::shared_ptr<TextField> field_;
  std::shared_ptr<SXDelegateController> controller_;
  // This pointer keeps the recorder alive. The controller does not own it, so resetting it here
  // makes the next delegate disappear for the controller too.
  std::shared_ptr<RecordingDelegate> next_;
};

TEST_F(ExpansionDelegateTest, KeystrokeScripts) {
  struct Case {
    const char* name;
    // With ExpandImmediately off, a blank completes the abbreviation and is swallowed: "ty " ends
    // as nine characters, not ten. "tyx " stays, because the run before the blank is then "tyx".
    Dictionary settings;
    // Deletions shorten the run instead of ending it: "tx\by" goes t, tx, t, ty and expands on the
    // last key.
    std::string script;
    std::string text;
    // Expected caret with nothing selected. For "Dear %|," it is 5, where the mark stood after
    // "Dear "; for "ok ty" it is 12, the end of "ok thank you".
    std::size_t caret;
    bool sound;
  } cases[] = {
      {"expands at once", {}, "ty", "thank you", 9, true},
      {"inside a sentence", {}, "ok ty", "ok thank you", 12, true},
      {"not after a letter", {}, "xty", "xty", 3, false},
      {"waits for the blank", {{"ExpandImmediately", Value(false)}}, "ty", "ty", 2, false},
      {"blank goes too", {{"ExpandImmediately", Value(false)}}, "ty ", "thank you", 9, true},
      {"other key after it", {{"ExpandImmediately", Value(false)}}, "tyx ", "tyx ", 4, false},
      {"deletion keeps the run", {}, "t\bty", "thank you", 9, true},
      {"deleting inside the abbreviation", {}, "tx\by", "thank you", 9, true},
      {"cursor mark", {}, "dr", "Dear ,", 5, true},
      {"case adapted", {}, "Ty", "Thank you", 9, true},
      {"all capitals", {}, "TY", "THANK YOU", 9, true},
      {"silent", {{"PlaySound", Value(false)}}, "ty", "thank you", 9, false},
      {"empty text never expands", {}, "ee", "ee", 2, false},
  };
  for (const auto& c : cases) {
    // Mode 2 on "ty" is what lets "Ty" give "Thank you" and "TY" give "THANK YOU".
    snippets({{"ty", "thank you", 2}, {"dr", "Dear %|,"}, {"ee", ""}}, c.settings);
    // A new controller per case, so that characters left in the last run cannot join the next
    // script. It has to be wired to the next delegate and the view again.
    controller_ = std::make_shared<SXDelegateController>();
    controller_->setNextDelegate(next_);
    view_->resignFirstResponder();
    view_->setDelegate(controller_);
    view_->setText("");
    // Played sounds are kept in one shared list, so a sound from an earlier case would otherwise
    // count for this one.
    SystemSound::clearPlayedSounds();
    keys(c.script);
    EXPECT_EQ(view_->text(), c.text) << c.name;
    EXPECT_EQ(view_->selectedRange(), (Range{c.caret, 0})) << c.name;
    EXPECT_EQ(!SystemSound::playedSounds().empty(), c.sound) << c.name;
  }
}

// The controller has already put the whole replacement in when it answers no to the "y"; a yes
// would let the view insert the "y" as well.
TEST_F(ExpansionDelegateTest, TheExpandingKeystrokeIsAnsweredNo) {
  snippets({{"ty", "thank you"}});
  view_->becomeFirstResponder();
  EXPECT_TRUE(view_->insertText("t"));
  EXPECT_FALSE(view_->insertText("y"));
  EXPECT_EQ(view_->text(), "thank you");
  ASSERT_EQ(SystemSound::playedSounds().size(), 1u);
  EXPECT_EQ(controller_->snippetCount(), 1u);
  // Nine characters of "thank you" less the two typed make 7.
  EXPECT_EQ(controller_->charactersSaved(), 7u);
}

TEST_F(ExpansionDelegateTest, MovingTheCaretEndsTheRun) {
  snippets({{"ty", "thank you"}});
  keys("t");
  // The caret goes to 0 and back to 1, where it already was. The "y" therefore lands right behind
  // the "t", and the caret move alone explains why nothing expands.
  view_->userSelectRange({0, 0});
  view_->userSelectRange({1, 0});
  keys("y");
  EXPECT_EQ(view_->text(), "ty");
}

TEST_F(ExpansionDelegateTest, PastesOfTwentyCharactersAreNotLookedAt) {
  snippets({{"ty", "thank you"}});
  // The first paste has 17 x, a blank and "ty", 20 characters, and stays as it is. The second is
  // one shorter, 19, and expands. The third shows that a whole abbreviation may arrive in one
  // piece.
  struct Case {
    std::string paste;
    std::string text;
  } cases[] = {
      {"xxxxxxxxxxxxxxxxx ty", "xxxxxxxxxxxxxxxxx ty"},
      {"xxxxxxxxxxxxxxxx ty", "xxxxxxxxxxxxxxxx thank you"},
      {"ty", "thank you"},
  };
  for (const auto& c : cases) {
    // Losing and regaining focus starts a new run; setting the text from code would not do that.
    view_->resignFirstResponder();
    view_->setText("");
    view_->becomeFirstResponder();
    view_->insertText(c.paste);
    EXPECT_EQ(view_->text(), c.text) << c.paste.size();
  }
}

TEST_F(ExpansionDelegateTest, UndoRestoresTheAbbreviationAndRedoExpandsAgain) {
  snippets({{"ty", "thank you"}});
  keys("ok ty");
  ASSERT_EQ(view_->text(), "ok thank you");
  auto* undo = view_->undoManager();
  ASSERT_TRUE(undo->canUndo());
  EXPECT_EQ(undo->undoActionName(), "SnippetExpansion");
  undo->undo();
  EXPECT_EQ(view_->text(), "ok ty");
  ASSERT_TRUE(undo->canRedo());
  undo->redo();
  EXPECT_EQ(view_->text(), "ok thank you");
  // A second undo after the redo shows that redoing registers its own way back.
  undo->undo();
  EXPECT_EQ(view_->text(), "ok ty");

  // The undo just above has taken back the earlier expansion, so the last check sees what the new
  // typing leaves on the undo stack: nothing.
  controller_->setProvideUndoSupport(false);
  view_->setText("");
  view_->resignFirstResponder();
  keys("ty");
  EXPECT_EQ(view_->text(), "thank you");
  EXPECT_FALSE(undo->canUndo());
}

TEST_F(ExpansionDelegateTest, NextDelegateMayDeclineTheExpansion) {
  snippets({{"ty", "thank you"}});
  // Until this message is declared, the recorder is not asked and could not decline.
  next_->implemented.insert(Msg::TextViewShouldChangeText);
  next_->declineExpansions = true;
  keys("ty");
  EXPECT_EQ(view_->text(), "ty");
  EXPECT_TRUE(SystemSound::playedSounds().empty());
  // The question covers the whole abbreviation, location 0 and length 2, including the "y" just
  // typed. After a refusal the typed letters stay and no sound is played.
  EXPECT_EQ(next_->calls.back(), "change 0,2 thank you");

  next_->declineExpansions = false;
  next_->calls.clear();
  view_->resignFirstResponder();
  view_->setText("");
  keys("ty");
  EXPECT_EQ(view_->text(), "thank you");
  // The order matters here: the "y" is not asked about on its own, and no didChange follows the
  // replacement.
  EXPECT_EQ(next_->calls, (std::vector<std::string>{"didBegin", "change 0,0 t", "didChange t", "change 0,2 thank you"}));
}

TEST_F(ExpansionDelegateTest, MessagesReachTheNextDelegate) {
  snippets({{"ty", "thank you"}});
  keys("a");
  // No "change" entry, since the recorder has not declared that message yet.
  EXPECT_EQ(next_->calls, (std::vector<std::string>{"didBegin", "didChange a"}));
  // The controller answers this one for itself, as it needs it to see keystrokes. For zooming it
  // follows the next delegate, and asks afresh each time, so a message declared later counts at
  // once.
  EXPECT_TRUE(controller_->respondsTo(Msg::TextViewShouldChangeText));
  EXPECT_FALSE(controller_->respondsTo(Msg::ScrollViewDidZoom));
  next_->implemented.insert(Msg::ScrollViewDidZoom);
  EXPECT_TRUE(controller_->respondsTo(Msg::ScrollViewDidZoom));
  controller_->scrollViewDidZoom(*view_);
  EXPECT_EQ(next_->calls.back(), "zoom");
  // The recorder does not declare this question, and the answer without it is yes.
  EXPECT_TRUE(controller_->scrollViewShouldScrollToTop(*view_));
  next_.reset();
  keys("b");  // a next delegate that is gone is skipped
  EXPECT_EQ(view_->text(), "ab");
}

TEST_F(ExpansionDelegateTest, LogLinesWhenLoggingIsOn) {
  snippets({{"ty", "thank you"}});
  // Switched on after the snippets are loaded and before the capture starts, so the group list
  // found below is written while the view takes focus and the key is handled.
  SXLogging::logger().setLoggingEnabled(true);
  ::testing::internal::CaptureStderr();
  keys("t");
  std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("groups: (\n    SXSnippetGroup ("), std::string::npos) << log;
  EXPECT_NE(log.find("textView:shouldChangeTextInRange: {0, 0} {9223372036854775807, 0}"), std::string::npos) << log;
}

TEST_F(ExpansionDelegateTest, TextFieldPath) {
  snippets({{"ty", "thank you"}, {"dr", "Dear %|,"}});
  TestDriver::type(*field_, "ty");
  EXPECT_EQ(field_->text(), "thank you");
  EXPECT_EQ(SystemSound::playedSounds().size(), 1u);
  // The leading blank separates "dr" from "you"; directly after a letter an abbreviation does not
  // expand.
  TestDriver::type(*field_, " dr");
  EXPECT_EQ(field_->text(), "thank you Dear ,");
  field_->setText("");
  TestDriver::type(*field_, "t");
  field_->deleteBackward();
  TestDriver::type(*field_, "ty");
  EXPECT_EQ(field_->text(), "thank you");
  field_->setText("");
  TestDriver::type(*field_, "t");
  // Return ends the run without adding to the text, so the "t" before it and the "y" after it
  // stand together as "ty" but do not expand.
  EXPECT_TRUE(field_->pressReturn());
  TestDriver::type(*field_, "y");
  EXPECT_EQ(field_->text(), "ty");
}

TEST_F(ExpansionDelegateTest, TextSetFromCodeDoesNotBreakTheReplacement) {
  // Four characters long on purpose: the run can reach "tyty" while the view holds just the last
  // two, so a replacement length taken from the abbreviation would reach past the start of the
  // text.
  snippets({{"tyty", "thank you"}});
  keys("ty");
  view_->setText("");  // no notice: the run still holds "ty"
  view_->setSelectedRange({0, 0});
  keys("ty");
  // An upper bound, so both the two typed letters and the nine of the expansion pass; leftovers
  // beside the expansion do not.
  EXPECT_LE(view_->text().size(), std::string("thank you").size());
}

}  // namespace
}  // namespace veltrin::testing
