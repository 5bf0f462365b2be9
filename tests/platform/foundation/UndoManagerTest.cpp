#include "platform/foundation/UndoManager.h"

#include <gtest/gtest.h>

#include <string>

using platform::foundation::UndoManager;

namespace {

// A text with an undoable replace, the way an editor registers its inverse.
struct Document {
  UndoManager undo;
  std::string text;

  void setText(const std::string& value, const std::string& actionName = {}) {
    std::string old = text;
    undo.registerUndo(this, [this, old] { setText(old, "restore"); });
    if (!actionName.empty() && !undo.isUndoing() && !undo.isRedoing()) undo.setActionName(actionName);
    text = value;
  }
};

}  // namespace

TEST(UndoManager, UndoAndRedoWalkTheStepsWithTheirNames) {
  Document doc;
  doc.setText("a", "Typing");
  doc.setText("ab", "SnippetExpansion");
  EXPECT_TRUE(doc.undo.canUndo());
  EXPECT_FALSE(doc.undo.canRedo());
  EXPECT_EQ(doc.undo.undoActionName(), "SnippetExpansion");

  doc.undo.undo();
  EXPECT_EQ(doc.text, "a");
  EXPECT_EQ(doc.undo.redoActionName(), "SnippetExpansion");
  EXPECT_EQ(doc.undo.undoActionName(), "Typing");
  doc.undo.undo();
  EXPECT_EQ(doc.text, "");
  EXPECT_FALSE(doc.undo.canUndo());

  doc.undo.redo();
  doc.undo.redo();
  EXPECT_EQ(doc.text, "ab");
  EXPECT_EQ(doc.undo.undoActionName(), "SnippetExpansion");
  EXPECT_FALSE(doc.undo.canRedo());
  doc.undo.undo();
  // A new change after an undo drops what could have been redone.
  doc.setText("ax");
  EXPECT_FALSE(doc.undo.canRedo());
  doc.undo.undo();
  EXPECT_EQ(doc.text, "a");
}

TEST(UndoManager, DisabledRegistrationRecordsNothingAndNests) {
  Document doc;
  doc.setText("one");
  doc.undo.disableUndoRegistration();
  doc.undo.disableUndoRegistration();
  doc.setText("two");
  doc.undo.enableUndoRegistration();
  EXPECT_FALSE(doc.undo.isUndoRegistrationEnabled());
  doc.setText("three");
  doc.undo.enableUndoRegistration();
  EXPECT_TRUE(doc.undo.isUndoRegistrationEnabled());
  doc.undo.undo();
  EXPECT_EQ(doc.text, "");
  EXPECT_FALSE(doc.undo.canUndo());
}

// The expansion pattern: register the inverse, then set the text with registration suspended.
TEST(UndoManager, InverseRegisteredWhileUndoingBecomesTheRedo) {
  UndoManager undo;
  std::string text = "ty";
  std::function<void(std::string, std::string)> replace = [&](std::string from, std::string to) {
    undo.registerUndo([&, from, to] { replace(to, from); });
    undo.setActionName("SnippetExpansion");
    undo.disableUndoRegistration();
    text = to;
    undo.registerUndo([] { FAIL() << "registered while disabled"; });
    undo.enableUndoRegistration();
  };
  replace("ty", "thank you");
  undo.undo();
  EXPECT_EQ(text, "ty");
  EXPECT_EQ(undo.redoActionName(), "SnippetExpansion");
  undo.redo();
  EXPECT_EQ(text, "thank you");
  undo.undo();
  EXPECT_EQ(text, "ty");
}

TEST(UndoManager, GroupsUndoAsOneStepInReverseOrder) {
  UndoManager undo;
  std::string log;
  undo.beginUndoGrouping();
  undo.registerUndo([&] { log += "1"; });
  undo.beginUndoGrouping();
  undo.registerUndo([&] { log += "2"; });
  undo.endUndoGrouping();
  undo.registerUndo([&] { log += "3"; });
  undo.setActionName("Paste");
  undo.endUndoGrouping();
  undo.beginUndoGrouping();
  undo.endUndoGrouping();  // an empty group is no step
  EXPECT_EQ(undo.undoActionName(), "Paste");
  undo.undo();
  EXPECT_EQ(log, "321");
  EXPECT_FALSE(undo.canUndo());

  // undo() closes an open outermost group first.
  undo.beginUndoGrouping();
  undo.registerUndo([&] { log += "A"; });
  undo.registerUndo([&] { log += "B"; });
  undo.undo();
  EXPECT_EQ(log, "321BA");
  EXPECT_EQ(undo.groupingLevel(), 0);
}

TEST(UndoManager, LevelsAndRemoval) {
  UndoManager undo;
  undo.setLevelsOfUndo(2);
  std::string log;
  int keep = 0, drop = 0;
  undo.registerUndo(&keep, [&] { log += "a"; });
  undo.registerUndo(&drop, [&] { log += "b"; });
  undo.registerUndo(&keep, [&] { log += "c"; });
  undo.undo();
  undo.undo();
  undo.undo();  // the oldest step was dropped
  EXPECT_EQ(log, "cb");

  undo.removeAllActions();
  undo.registerUndo(&keep, [&] { log += "k"; });
  undo.registerUndo(&drop, [&] { log += "d"; });
  undo.removeAllActions(&drop);
  undo.undo();
  EXPECT_EQ(log, "cbk");
  EXPECT_FALSE(undo.canUndo());

  undo.registerUndo([&] { log += "x"; });
  undo.disableUndoRegistration();
  undo.removeAllActions();
  EXPECT_FALSE(undo.canUndo());
  EXPECT_TRUE(undo.isUndoRegistrationEnabled());
}
