// Keys from a real keyboard on a real window, at xdotool's fastest: they land in the field clicked just
// before them (Home's filter bar, the account form, the Search tab's field, the composer), Esc in Home's filter bar does what its Cancel does, and while the composer's sheet is up
// Tab moves only among its own fields, so nothing typed or selected reaches the screen under it; nor under
// any other presented view. Ctrl+R turns the device from every kind of page as from the drawn screen, once a
// press however long it is held.
#include <httplib.h>

#include <algorithm>
#include <cstdio>

#include "Classes/api/ConsumerKeys.h"
#include "Classes/shell/OAuth.h"
#include "Classes/shell/TwitterLoginPopup.h"
#include "EndToEndFixture.h"
#include "support/BoundedWait.h"
#include "support/LoopbackServer.h"
#include "support/WindowManagerFixture.h"

namespace veltrin::endtoend {
namespace {

// The kinds of page the children open in turn (KeysInPagesByHand's), as they name them in their reports.
constexpr const char* kPageKinds[] = {"the browser", "Home's status pane", "a long text in the pane", "a status's screen",
                                      "the sign-in page"};

class KeyboardEndToEndTest : public WindowedEndToEndFixture {
 protected:
  // The child `scenario`, which opens every kind of page, the browser's served by `page`.
  std::unique_ptr<ChildProcess> startInEveryKindOfPage(const std::string& scenario, testing::LoopbackServer& page) {
    page.server().Get("/outside", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("<html><body style=\"margin: 0; height: 100%\"><p>An outside page</p></body></html>", "text/html");
    });
    page.start();
    auto environment = windowedChild();
    environment.emplace_back("VELTRIN_BROWSER_PAGE", page.url("/outside"));
    return startChild(scenario, "tweetsToLoad=20,split=1", environment);
  }
};

TEST_F(KeyboardEndToEndTest, KeysLandInTheFieldClickedAndStayInsideAPresentedSheet) {
  auto child = startChild("keys-by-hand", "tweetsToLoad=20,split=1",
                          {{"VELTRIN_E2E_WINDOWED", "1"},
                           {"WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1"},
                           {"WEBKIT_DISABLE_COMPOSITING_MODE", "1"},
                           {"LIBGL_ALWAYS_SOFTWARE", "1"}});
  EXPECT_EQ(expectLine(*child, "window"), "");
  EXPECT_EQ(expectLine(*child, "filter text "), "quickfilter on 1 cancel 1");
  EXPECT_EQ(expectLine(*child, "escape text "), "'' on 0 cancel 0 editing 0");
  EXPECT_EQ(expectLine(*child, "account form "), "veltrin_quick|s3cret-words");
  EXPECT_EQ(expectLine(*child, "search text "), "quick search");
  EXPECT_EQ(expectLine(*child, "composer text "), "typed at full speed");
  const std::string all = "typed at full speed and more";
  EXPECT_EQ(expectLine(*child, "tabbed text "),
            all + " selected " + std::to_string(all.size()) + " responder in the sheet");
  EXPECT_EQ(expectLine(*child, "under "), "filter '' selection '' keyboard not in the page");
  expectCleanExit(*child);
}

// An alert a person has read takes Return for its last button and Esc for its cancel button; Space presses
// none of its buttons.
TEST_F(KeyboardEndToEndTest, AnAlertAnswersReturnAndEscButNotSpace) {
  auto child = startChild("alert-keys-by-hand", "tweetsToLoad=20,split=1", windowedChild());
  EXPECT_EQ(expectLine(*child, "window"), "");
  EXPECT_EQ(expectLine(*child, "alert Return "), "pressed Translate");
  EXPECT_EQ(expectLine(*child, "alert Escape "), "pressed Cancel");
  EXPECT_EQ(expectLine(*child, "alert space "), "pressed Cancel");
  expectCleanExit(*child);
}

// A key pressed before an alert came up never answers it, however long the window held it back after the
// alert was seen (behind a Tab into a page too busy to answer, behind a click made while such a page owed a
// key) or however long it was held down as the alert took the keyboard from a page. A page's answer to a Tab
// that comes after the window gave the move up leaves the keyboard where it was.
TEST_F(KeyboardEndToEndTest, KeysPressedBeforeAnAlertCameUpNeverAnswerIt) {
  auto child = startChild("held-keys-by-hand", "tweetsToLoad=20,split=1", windowedChild());
  EXPECT_EQ(expectLine(*child, "window"), "");
  for (const char* held : {"behind a Tab into a busy page", "behind a click on a page owing a key",
                           "held down as the keyboard leaves the page"})
    EXPECT_EQ(expectLine(*child, std::string("key ") + held + " "), "left it up") << held;
  EXPECT_EQ(expectLine(*child, "late answer to a Tab leaves the keyboard "), "where it was");
  expectCleanExit(*child);
}

// Arabic letters typed at full speed on an Arabic layout arrive whole and in order wherever they are typed, and
// so do the Latin letters after them, which the layout lacks (put on spare keys of their own beforehand): each
// letter is the one its key holds, however late the window reads the press.
TEST_F(KeyboardEndToEndTest, RightToLeftLettersArriveWholeInEveryField) {
  auto child = startChild("rtl-keys-by-hand", "tweetsToLoad=20,split=1", windowedChild());
  const std::string words = "مرحبا بكم في الشبكة hello";
  EXPECT_EQ(expectLine(*child, "window"), "");
  EXPECT_EQ(expectLine(*child, "rtl filter "), words);
  EXPECT_EQ(expectLine(*child, "rtl field "), words);
  EXPECT_EQ(expectLine(*child, "rtl composer "), words);
  expectCleanExit(*child);
}

// The composer's pickers open popovers over its sheet: their search fields take typing, Backspace, Ctrl+A,
// Ctrl+X and Ctrl+V, Tab and Return stay in them, the lists filter, and a pick lands in the composer's text.
TEST_F(KeyboardEndToEndTest, ThePickersOverTheComposerTakeKeysAndHandTheirPickToIt) {
  auto child = startChild("pickers-by-hand", "tweetsToLoad=20,split=1", windowedChild());
  EXPECT_EQ(expectLine(*child, "window"), "");
  EXPECT_EQ(expectLine(*child, "loading alert "), "closed by Return");
  std::string friends = expectLine(*child, "friends field ");
  EXPECT_NE(friends.find(" filters composer not editing text 'Hello '"), std::string::npos) << friends;
  EXPECT_EQ(expectLine(*child, "friend picked "), "lands in the text");
  EXPECT_EQ(expectLine(*child, "escape "), "closed the picker, the composer stays");
  EXPECT_EQ(expectLine(*child, "hashtag field "), "pe rows 2");
  std::string text = expectLine(*child, "composer text ");
  EXPECT_EQ(text.rfind("Hello @", 0), 0u) << text;
  EXPECT_NE(text.find(" #pear "), std::string::npos) << text;
  expectCleanExit(*child);
}

// Whatever opens over the composer's text (a picker typed into, the close sheet) and closes again, by Esc, a
// choice or a click outside, gives the keyboard back to the text: a word and Return typed next land in it.
TEST_F(KeyboardEndToEndTest, TypingLandsInTheComposerAfterWhateverWasOverItCloses) {
  auto child = startChild("typing-after-closing-by-hand", "tweetsToLoad=20,split=1", windowedChild());
  EXPECT_EQ(expectLine(*child, "window"), "");
  struct Row {
    const char* what;
    const char* line;  // how the word's line ends
  };
  const Row rows[] = {
      {"the hashtag picker by Esc", "alpha"},
      {"the hashtag picker by a choice", "#pe bravo"},
      {"the hashtag picker by a click outside", "charlie"},
      {"the friends picker by Esc", "delta"},
      {"the friends picker by a click outside", "echo"},
      {"the close sheet by Esc", "foxtrot"},
      {"the close sheet by Cancel", "golf"},
      {"the close sheet by a click outside", "hotel"},
  };
  // The line ends with the word typed (a row before that went wrong leaves its own mark before it).
  for (const Row& row : rows) {
    const std::string said = expectLine(*child, std::string("after ") + row.what + ": ");
    const std::string ending = std::string(row.line) + "' then a new line";
    EXPECT_TRUE(said.size() >= ending.size() && said.compare(said.size() - ending.size(), ending.size(), ending) == 0)
        << row.what << ": " << said;
  }
  expectCleanExit(*child);
}

// Whatever is presented over a field being edited takes only the keys that act on it: letters, Return,
// Backspace, arrows and Tab typed at a popover without a field, an alert, a sheet or an action sheet reach
// nothing under it, Esc closes it, and a picker's search field takes the typing from when it opens. Keys
// pressed with the click that brings an alert up answer nothing; Return once it has been read presses its
// default button.
TEST_F(KeyboardEndToEndTest, KeysReachOnlyWhatIsPresentedOnTop) {
  auto child = startChild("presented-keys-by-hand", "tweetsToLoad=20,split=1", windowedChild());
  EXPECT_EQ(expectLine(*child, "window"), "");
  EXPECT_EQ(expectLine(*child, "settings popover "), "closed filter 'behind'");
  EXPECT_EQ(expectLine(*child, "clear cache keys before it shows "), "left it up, Return once read pressed Yes");
  EXPECT_EQ(expectLine(*child, "composer sheet "), "filter 'behind'");
  EXPECT_EQ(expectLine(*child, "close sheet "), "closed, composer up text 'Keyboard test'");
  EXPECT_EQ(expectLine(*child, "picker search "), "'el' text 'Keyboard test'");
  expectCleanExit(*child);
}

// A click where a page's name field will be, made before the page shows, and "hello world" typed straight
// after it at a person's paces, on each page that takes keys: once the page shows, the click lands in that
// field and every letter follows it, in order and once.
TEST_F(KeyboardEndToEndTest, AClickAndTypingMadeBeforeAPageShowsLandInItsFieldOnceItShows) {
  // The service holds each page back until the child has done what comes before it shows.
  const std::string path = "/oauth/authorize";
  std::string error;
  ASSERT_TRUE(service_.restart(&error, {"--slow", path + "=600000"})) << error;
  std::size_t released = 0;
  auto letThePageShow = [&](const std::string& page) {
    ASSERT_TRUE(testing::waitUntil([&] { return service_.timesPrinted("HOLDING " + path) > released; }, 60))
        << "the service never held the " << page;
    service_.releaseHeld();
    ++released;
    // The next hold is told apart from this one once this one is let go.
    ASSERT_TRUE(testing::waitUntil([&] { return service_.timesPrinted("RELEASED " + path) >= released; }, 30))
        << "the service never let the " << page << " go";
  };
  // The browser's page: the service's own form, on a request token of its own.
  OAConsumer consumer = ConsumerKeys::applicationConsumer();
  OAuth client(consumer.key(), consumer.secret());
  client.forget();
  client.synchronousRequestTwitterTokenWithCallbackUrl(std::string(TwitterLoginPopup::kCallbackURL));
  ASSERT_FALSE(client.oauth_token().empty());
  const std::string formPage =
      "https://" + service_.tlsHost() + "/oauth/authorize?force_login=true&oauth_token=" + client.oauth_token();
  auto environment = windowedChild();
  environment.emplace_back("VELTRIN_E2E_FORM_PAGE", formPage);
  auto child = startChild("early-page-keys-by-hand", "tweetsToLoad=20,split=1", environment);
  EXPECT_EQ(expectLine(*child, "window"), "");
  for (const std::string page : {"sign-in sheet", "browser"}) {
    expectLine(*child, "loading " + page);
    letThePageShow(page);
    for (int pace : {0, 40, 120}) {
      const std::string row = page + " at " + std::to_string(pace) + " ms";
      expectLine(*child, "typed " + row);
      letThePageShow(page);
      EXPECT_EQ(expectLine(*child, "early " + row + " "), "typed before it showed, field 'hello world'") << row << " a key";
    }
  }
  expectCleanExit(*child);
}

// While a page holds the keyboard (the browser's, Home's pane, a long text in it, a status's screen, the
// sign-in page with its name field being edited), Ctrl+R turns the device under a Latin layout and under one
// whose R key types a Cyrillic letter, and the sign-in page's field still takes the words typed after it.
TEST_F(KeyboardEndToEndTest, ControlRTurnsTheDeviceFromEveryKindOfPageUnderEveryScript) {
  testing::LoopbackServer page;
  auto child = startInEveryKindOfPage("turn-in-pages-by-hand", page);
  EXPECT_EQ(expectLine(*child, "window"), "");
  for (const char* kind : kPageKinds)
    for (const char* layout : {"us", "ru"})
      EXPECT_EQ(expectLine(*child, std::string("turn in ") + kind + " under " + layout + ": "), "turned")
          << kind << " under " << layout;
  expectCleanExit(*child);
}

// While each kind of page holds the keyboard, two of the window's keys pressed 20, 50 and 100 ms apart act once
// each, whether the second comes before or after the page's engine hands back the first: Ctrl+R turns the
// device once a press, and Esc closes one presented screen a press (none where none is presented).
TEST_F(KeyboardEndToEndTest, TwoQuickKeysInEveryKindOfPageActOnceEach) {
  testing::LoopbackServer page;
  auto child = startInEveryKindOfPage("quick-pairs-in-pages-by-hand", page);
  EXPECT_EQ(expectLine(*child, "window"), "");
  struct Pair {
    const char* keys;
    int turns, escapes;
  };
  const Pair pairs[] = {{"ctrl+r ctrl+r", 2, 0}, {"Escape Escape", 0, 2}, {"ctrl+r Escape", 1, 1}};
  for (const char* kind : kPageKinds)
    for (const Pair& pair : pairs)
      for (int gap : {20, 50, 100}) {
        const std::string line =
            expectLine(*child, std::string(pair.keys) + " " + std::to_string(gap) + " ms apart in " + kind + ": ");
        int turned = -1, closed = -1, presented = -1;
        std::sscanf(line.c_str(), "turned %d closed %d of %d", &turned, &closed, &presented);
        EXPECT_EQ(turned, pair.turns) << pair.keys << " " << gap << " ms apart in " << kind << ": " << line;
        EXPECT_EQ(closed, std::min(pair.escapes, presented)) << pair.keys << " " << gap << " ms apart in " << kind << ": " << line;
      }
  expectCleanExit(*child);
}

enum class Manager { None, Openbox };

class HeldKeyEndToEndTest : public KeyboardEndToEndTest, public ::testing::WithParamInterface<Manager> {
 protected:
  void TearDown() override {
    manager_.stop();
    KeyboardEndToEndTest::TearDown();
  }
  testing::WindowManagerFixture manager_;
};

// While each kind of page holds the keyboard, Ctrl+R held down for two seconds turns the device once, with a
// window manager framing the window and with none: the X server's repeats of the R are no new presses.
TEST_P(HeldKeyEndToEndTest, ControlRHeldInEveryKindOfPageTurnsTheDeviceOnce) {
  std::string error;
  if (GetParam() == Manager::Openbox) {
    ASSERT_TRUE(manager_.start(&error)) << error;
  }
  testing::LoopbackServer page;
  auto child = startInEveryKindOfPage("held-turn-in-pages-by-hand", page);
  EXPECT_EQ(expectLine(*child, "window"), "");
  for (const char* kind : kPageKinds)
    EXPECT_EQ(expectLine(*child, std::string("held in ") + kind + ": "), "turned 1") << kind;
  expectCleanExit(*child);
}

INSTANTIATE_TEST_SUITE_P(UnderEachDesktop, HeldKeyEndToEndTest, ::testing::Values(Manager::None, Manager::Openbox),
                         [](const auto& info) { return info.param == Manager::None ? "NoWindowManager" : "Openbox"; });

}  // namespace
}  // namespace veltrin::endtoend
