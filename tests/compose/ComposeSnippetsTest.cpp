// Snippet expansion in the composer with the snippets the program ships: prose typed a key at a time keeps
// every word, and only the abbreviations turn into their snippets.
#include <gtest/gtest.h>

#include "Classes/compose/ComposeView.h"
#include "Classes/snippets/SXSnippetsController.h"
#include "FakeComposeApp.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextView.h"
#include "support/TempHome.h"
#include "support/VirtualClock.h"
#include "support/controls/ScreenWindow.h"

namespace veltrin::testing {
namespace {

class ComposeSnippetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    forgetSnippets();
    app.username = "me";
    app.snippets = 1;
  }
  void TearDown() override { forgetSnippets(); }
  // No shared settings and nothing loaded: the expander reads the bundled set.
  static void forgetSnippets() {
    platform::ui::Pasteboard::reset();
    auto& store = SXSnippetsController::snippetsController();
    store.setFilteredSnippetGroups({});
    store.clearSettings();
  }

  TempHome home;
  VirtualClock clock;
  FakeComposeApp app;
};

TEST_F(ComposeSnippetsTest, TypedProseKeepsItsWordsAndOnlyTheAbbreviationsExpand) {
  auto composer = ComposeView::initWithDelegate({});
  composer->view();
  composer->viewWillAppear(false);
  composer->viewDidAppear(false);
  ScreenWindow shown(composer);
  ASSERT_NE(composer->snippetExpander(), nullptr);
  auto& text = *composer->TweetText();

  // Words that begin as the snippets' names did before they took their leading mark.
  const std::string prose =
      "typically the signal typed at dawn signs the day; tying signatures, ddated tmrws and ttimes, ty and sig "
      "alone stay as typed. Typos too. ";
  ASSERT_TRUE(platform::ui::TestDriver::type(text, prose));
  EXPECT_EQ(text.text(), prose);

  // The last key of an abbreviation does not go in as itself: the snippet replaces what was typed.
  platform::ui::TestDriver::type(text, "So ;ty");
  EXPECT_EQ(text.text(), prose + "So thank you");
  platform::ui::TestDriver::type(text, " for reading ;sig");
  ASSERT_TRUE(platform::ui::TestDriver::type(text, "Ann"));
  EXPECT_EQ(text.text(), prose + "So thank you for reading best regards,\nAnn");
}

}  // namespace
}  // namespace veltrin::testing
