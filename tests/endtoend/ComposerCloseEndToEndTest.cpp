// Esc or a click on Close of a composer whose post is out, the stand-in holding the post's reply: the
// composer waits for the post with its "Processing" up and Send unusable; once the post is stored it closes
// as after a send, and once it is refused the failure shows while Close's question asks. Close lies under
// the shade the send puts up, so a click there reaches nothing: a refused post leaves the composer
// editing, with the failure shown. Stored once, or not at all.
#include "EndToEndFixture.h"
#include "support/BoundedWait.h"

namespace veltrin::endtoend {
namespace {

class ComposerCloseEndToEndTest : public WindowedEndToEndFixture {};

TEST_F(ComposerCloseEndToEndTest, EscOrCloseDuringThePostWaitsForItAndClosesOrAsks) {
  std::string error;
  const std::string path = "/1/statuses/update.json";
  const std::string& me = service_.demoAccounts().at(0).userId;
  for (const std::string how : {"Esc", "Close"}) {
    for (const std::string when : {"at once", "after 1.5 s"}) {
      for (const bool stored : {true, false}) {
        const std::string name = how + " " + when + (stored ? ", stored" : ", refused");
        SCOPED_TRACE(name);
        std::vector<std::string> rules = {"--slow", path + "=600000"};
        if (!stored) rules.insert(rules.end(), {"--fail", path + "=503"});
        ASSERT_TRUE(service_.restart(&error, rules)) << error;
        const std::string text = "Closed " + name;
        auto environment = windowedChild();
        environment.insert(environment.end(),
                           {{"VELTRIN_E2E_TEXT", text}, {"VELTRIN_E2E_HOW", how}, {"VELTRIN_E2E_WHEN", when}});
        auto child = startChild("close-composer-during-post", kPagesOf50, environment);
        EXPECT_EQ(expectLine(*child, "sending"), "");
        EXPECT_EQ(expectLine(*child, "after " + how + " "), "sheet none notice Processing send off text " + text);
        EXPECT_TRUE(testing::waitUntil([&] { return service_.printed("HOLDING " + path); }, 60))
            << "the stand-in never held the post; the child said:\n" << child->transcript();
        service_.releaseHeld();
        const std::string refusal = "notice service unavailable send on text " + text;
        if (stored) {
          EXPECT_EQ(expectLine(*child, "then "), "closed");
        } else if (how == "Close") {
          EXPECT_EQ(expectLine(*child, "then editing "), "sheet none " + refusal);
        } else {
          EXPECT_EQ(expectLine(*child, "then asked "),
                    "drawn sheet Save as Draft|Don't Save|Cancel " + refusal);
          EXPECT_EQ(expectLine(*child, "answered"), "");
        }
        expectCleanExit(*child);
        const std::string query = "select text from statuses where user_id = " + me + " and text = '" + text + "'";
        EXPECT_EQ(column(service_.dataFolder() + "/data/service.db", query).size(), stored ? 1u : 0u) << query;
      }
    }
  }
}

}  // namespace
}  // namespace veltrin::endtoend
