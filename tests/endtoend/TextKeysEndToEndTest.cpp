// Keys from a real keyboard in the composer's wrapped text, with openbox framing the window and with no window
// manager: a long status quoted, End stops at the end of the first line as drawn, Ctrl+End reaches the end
// of the whole text, Ctrl+Backspace takes a typed word back as the composer counts, and " nice" typed there is
// what the stand-in service stores at the end of the post.
#include <cstdio>

#include "Classes/api/JSONCategories.h"
#include "EndToEndFixture.h"
#include "StoredDrafts.h"
#include "support/WindowManagerFixture.h"

namespace veltrin::endtoend {
namespace {

enum class Manager { None, Openbox };

class TextKeysEndToEndTest : public WindowedEndToEndFixture, public ::testing::WithParamInterface<Manager> {
 protected:
  void TearDown() override {
    manager_.stop();
    WindowedEndToEndFixture::TearDown();
  }
  testing::WindowManagerFixture manager_;
};

TEST_P(TextKeysEndToEndTest, EndStopsAtTheDrawnLineAndCtrlEndReachesTheEndOfAQuote) {
  std::string error;
  if (GetParam() == Manager::Openbox) {
    ASSERT_TRUE(manager_.start(&error)) << error;
  }
  // Long enough that the quote takes several lines of the composer; short enough to send.
  const std::string status = "A status long enough that quoting it wraps the text onto lines below the first one";
  post(1, status);
  const std::string quoted = status + " 1";
  auto child = startChild("quote-keys-by-hand", "tweetsToLoad=20,split=1", windowedChild());
  EXPECT_EQ(expectLine(*child, "window"), "");
  EXPECT_EQ(expectLine(*child, "quoting "), quoted);
  // "line 1 of N at its end shown 1": End left the caret after the first drawn line's last letter, and the
  // X screen shows it there.
  const std::string end = expectLine(*child, "End ");
  int lines = 0;
  char atItsEnd[64] = "";
  EXPECT_EQ(std::sscanf(end.c_str(), "line 1 of %d %63[^\n]", &lines, atItsEnd), 2) << end;
  EXPECT_GT(lines, 1) << "the quote is not wrapped: " << end;
  EXPECT_STREQ(atItsEnd, "at its end shown 1") << end;
  const std::string last = std::to_string(lines);
  EXPECT_EQ(expectLine(*child, "ctrl+End "), "line " + last + " of " + last + " at its end shown 1");
  const std::string quote = "RT @" + service_.demoAccounts().at(1).screenName + ": " + quoted + " ";
  // Ctrl+Backspace took "nice" back as typing would have, and the count of what is left followed it.
  EXPECT_EQ(expectLine(*child, "ctrl+BackSpace "), "left " + std::to_string(140 - int(quote.size())) + " text " + quote);
  const std::string sent = quote + "nice";
  EXPECT_EQ(expectLine(*child, "typed "), sent);
  EXPECT_EQ(expectLine(*child, "sent"), "");
  expectCleanExit(*child);

  // What the service stored: the account's newest status is the quote, " nice" at its end.
  const auto newest = serviceHome(1);
  ASSERT_EQ(newest.size(), 1u);
  auto shown = JSONValue(fetch("http://" + service_.host() + "/1/statuses/show/" + std::to_string(newest[0]) + ".json"));
  ASSERT_TRUE(shown && shown->isDictionary());
  EXPECT_EQ((*shown)["text"].stringValue(), sent);
  EXPECT_EQ((*shown)["user"]["screen_name"].stringValue(), screenName());
}

INSTANTIATE_TEST_SUITE_P(UnderEachDesktop, TextKeysEndToEndTest, ::testing::Values(Manager::None, Manager::Openbox),
                         [](const auto& info) { return info.param == Manager::None ? "NoWindowManager" : "Openbox"; });

}  // namespace
}  // namespace veltrin::endtoend
