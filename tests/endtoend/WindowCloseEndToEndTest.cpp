// Closing the window from the desktop while the composer holds text: the program asks what the composer's
// own Close asks, on the screen where Close shows it, carries the answer out and only then ends; Cancel
// keeps the program and the text. What was saved is there at the next start, and nothing else is.
#include "EndToEndFixture.h"
#include "StoredDrafts.h"

namespace veltrin::endtoend {
namespace {

class WindowCloseEndToEndTest : public WindowedEndToEndFixture {};

TEST_F(WindowCloseEndToEndTest, AClosedWindowAsksWhatCloseAsksAndEndsOnceTheAnswerIsCarriedOut) {
  const std::string text = "Written before closing";
  struct Case {
    std::string choice;
    std::string outcome;  // the line after the answer
    std::size_t draftsAfter;
  };
  // Cancel comes last: the script then ends the program as a signal does, with the composer up.
  const std::vector<Case> cases = {
      {"Don't Save", "ended", 0},
      {"Save as Draft", "ended", 1},
      {"Cancel", "kept " + text + " still here", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    auto more = windowedChild();
    more.insert(more.end(), {{"VELTRIN_E2E_CHOICE", c.choice}, {"VELTRIN_E2E_TEXT", text}});
    auto child = startChild("close-window-with-text", kPagesOf50, more);
    EXPECT_EQ(expectLine(*child, "composer at start "), "none");
    EXPECT_EQ(expectLine(*child, "asked "), "Save as Draft|Don't Save|Cancel as Close asks");
    const std::size_t space = c.outcome.find(' ');
    const std::string prefix = space == std::string::npos ? c.outcome : c.outcome.substr(0, space + 1);
    EXPECT_EQ(prefix + expectLine(*child, prefix), c.outcome);
    expectCleanExit(*child);
    expectFilesWhole(c.choice);
    auto drafts = storedDrafts(accountsPath(), cachePath());
    ASSERT_EQ(drafts.size(), c.draftsAfter) << child->transcript();
    if (!drafts.empty()) {
      EXPECT_EQ(drafts[0].text, text);
    }
  }
  // The next start lists the draft saved at the close.
  auto reopener = startChild("reopen-draft", kPagesOf50, {{"VELTRIN_E2E_TEXT", text}});
  EXPECT_EQ(expectLine(*reopener, "drafts title "), "Drafts & Snippets rows 1");
  EXPECT_EQ(expectLine(*reopener, "draft "), "New Tweet||" + text);
  expectCleanExit(*reopener);
}

}  // namespace
}  // namespace veltrin::endtoend
