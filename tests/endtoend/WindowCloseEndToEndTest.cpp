// Closing the window from the desktop while the composer holds text: the program asks what the composer's
// own Close asks, on the screen where Close shows it, carries the answer out and only then ends; Cancel
// keeps the program and the text. What was saved is there at the next start, and nothing else is. A close
// while a send is under way waits for it: the program ends once the post is stored, or asks once the send
// failed; with two composers open each is asked, the topmost first.
#include <set>

#include "ComposePictures.h"
#include "EndToEndFixture.h"
#include "StoredDrafts.h"
#include "support/BoundedWait.h"
#include "support/WindowManagerFixture.h"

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

// Under a window manager, its close asked for while the stand-in holds the reply of a send's step: for each
// kind of send, a send that lands and one that fails, with the sending composer alone or under a second one
// handed over by another start. Each row is one start of the program: it ends when the close is carried out.
TEST_F(WindowCloseEndToEndTest, ACloseDuringASendWaitsForItAndAsksEveryComposer) {
  std::string error;
  testing::WindowManagerFixture manager;
  ASSERT_TRUE(manager.start(&error)) << error;
  const std::string& me = service_.demoAccounts().at(0).userId;
  const std::string friendName = service_.demoAccounts().at(1).screenName;
  const std::string picture = parentHome_.path() + "/picture.jpg";
  ASSERT_TRUE(writeJPEG(makePicture(320, 240, 3), picture));

  struct Kind {
    std::string name;
    std::string heldPath;  // the step whose reply the stand-in holds
    std::string stored;    // the store's rows of the demo account's sends
    std::string failure;   // the notice of that step's failure
  };
  const std::string statuses = "select text from statuses where user_id = " + me;
  const std::vector<Kind> kinds = {
      {"status", "/1/statuses/update.json", statuses, "service unavailable"},
      {"reply", "/1/statuses/update.json",
       statuses + " and in_reply_to_screen_name = '" + friendName + "'", "service unavailable"},
      {"photo", "/yfrog/api/xauth_upload", statuses, "YFROG Error"},
      {"long", "/twitlonger/api_post", statuses, "TwitLonger Error: 503"},
      {"dm", "/1/direct_messages/new.json", "select text from messages where sender_id = " + me, "service unavailable"},
  };
  struct Row {
    std::string kind;
    bool lands;
    bool stacked;
    std::vector<std::string> answers;  // the upper composer's first, then the sending one's
  };
  const std::vector<Row> rows = {
      {"status", true, false, {}},   {"status", false, false, {"Cancel", "Don't Save"}},
      {"status", true, true, {"Save as Draft"}}, {"status", false, true, {"Don't Save", "Save as Draft"}},
      {"reply", true, false, {}},    {"reply", false, false, {"Save as Draft"}},
      {"reply", true, true, {"Don't Save"}},     {"reply", false, true, {"Save as Draft", "Don't Save"}},
      {"photo", true, false, {}},    {"photo", false, false, {"Don't Save"}},
      {"photo", true, true, {"Don't Save"}},     {"photo", false, true, {"Don't Save", "Save as Draft"}},
      {"long", true, false, {}},     {"long", false, false, {"Save as Draft"}},
      {"long", true, true, {"Save as Draft"}},   {"long", false, true, {"Don't Save", "Don't Save"}},
      {"dm", true, false, {}},       {"dm", false, false, {"Cancel", "Save as Draft"}},
      {"dm", true, true, {"Don't Save"}},        {"dm", false, true, {"Save as Draft", "Don't Save"}},
  };
  // The replies and direct messages go to the friend's newest status, which every start lists; the friend
  // follows back.
  post(1, "Answer me");
  const std::string asked = "Save as Draft|Don't Save|Cancel";
  std::multiset<std::string> drafts;  // the words of every text saved as a draft
  for (const Row& row : rows) {
    const Kind& kind = *std::find_if(kinds.begin(), kinds.end(), [&](const Kind& k) { return k.name == row.kind; });
    const std::string name = row.kind + (row.lands ? " landing" : " failing") + (row.stacked ? " under another" : " alone");
    SCOPED_TRACE(name);
    std::vector<std::string> rules = {"--slow", kind.heldPath + "=600000"};
    if (!row.lands) rules.insert(rules.end(), {"--fail", kind.heldPath + "=503"});
    ASSERT_TRUE(service_.restart(&error, rules)) << error;

    std::string text = "Sent " + name;
    if (row.kind == "long") text += " " + std::string(140, 'w');
    const std::string upperText = "Over " + name;
    auto environment = windowedChild();
    std::string answers;
    for (const auto& answer : row.answers) answers += (answers.empty() ? "" : ";") + answer;
    environment.insert(environment.end(), {{"VELTRIN_E2E_KIND", row.kind},
                                           {"VELTRIN_E2E_TEXT", text},
                                           {"VELTRIN_E2E_STACK", row.stacked ? "two" : "one"},
                                           {"VELTRIN_E2E_ANSWERS", answers},
                                           {"VELTRIN_E2E_AUTHOR", friendName},
                                           {"VELTRIN_E2E_PICTURE", picture}});
    auto child = startChild("close-window-during-send", std::string(kPagesOf50) + ",split=1", environment);
    EXPECT_EQ(expectLine(*child, "sending"), "");
    std::size_t answer = 0;
    if (row.stacked) {
      std::string url = "veltrincompose://" + upperText;
      for (std::size_t at = 0; (at = url.find(' ', at)) != std::string::npos;) url.replace(at, 1, "%20");
      handOver(url);
      EXPECT_EQ(expectLine(*child, "stacked "), upperText);
    }
    // The topmost composer asks at once; the sending one waits, and a second close changes nothing.
    const std::string waiting = std::string(row.stacked ? "asked " : "") + "sending | end waits";
    EXPECT_EQ(expectLine(*child, "first close "), waiting);
    EXPECT_EQ(expectLine(*child, "second close "), waiting);
    if (row.stacked) {
      const std::string& upper = row.answers.at(answer++);
      EXPECT_EQ(expectLine(*child, "upper answered "), upper + " of " + asked + "; sending | end waits");
      if (upper == "Save as Draft") drafts.insert(upperText);
    }
    EXPECT_EQ(expectLine(*child, "held "), "sending | end waits");
    ASSERT_TRUE(testing::waitUntil([&] { return service_.printed("HOLDING " + kind.heldPath); }, 60))
        << "the stand-in never held " << kind.heldPath << "; the child said:\n" << child->transcript();
    const std::string query = kind.stored + " and text like '%" + text.substr(0, 40) + "%'";
    EXPECT_TRUE(column(service_.dataFolder() + "/data/service.db", query).empty()) << "posted before its reply";
    service_.releaseHeld();

    if (!row.lands) {
      // The failure stays shown while the sending composer asks what its Close asks.
      EXPECT_EQ(expectLine(*child, "asked after the send "), "drawn " + asked + " notice " + kind.failure);
      while (answer < row.answers.size()) {
        const std::string& choice = row.answers[answer++];
        EXPECT_EQ(expectLine(*child, "sender answered ").substr(0, choice.size()), choice);
        if (choice == "Save as Draft") drafts.insert(text);
        if (choice != "Cancel") break;
        EXPECT_NE(expectLine(*child, "kept ").find(text), std::string::npos);
        EXPECT_EQ(expectLine(*child, "asked after the send "), "drawn " + asked + " notice ");
      }
    }
    EXPECT_EQ(expectLine(*child, "ended"), "");
    expectCleanExit(*child);
    // One post for a send that landed, none for one that failed, and no second one after the answers.
    EXPECT_EQ(column(service_.dataFolder() + "/data/service.db", query).size(), row.lands ? 1u : 0u) << query;
  }
  ASSERT_TRUE(service_.restart(&error, {})) << error;

  // The next start lists every draft saved at a close.
  auto reopener = startChild("reopen-draft", kPagesOf50, {{"VELTRIN_E2E_PICTURE", picture}});
  EXPECT_EQ(expectLine(*reopener, "drafts title "), "Drafts & Snippets rows " + std::to_string(drafts.size()));
  std::multiset<std::string> listed;
  for (std::size_t i = 0; i < drafts.size(); ++i) {
    std::string line = expectLine(*reopener, "draft ");
    std::string shown = line.substr(line.rfind('|') + 1);
    // A reply's text starts with its recipient; each draft is known by what was typed.
    auto typed = std::find_if(drafts.begin(), drafts.end(), [&](const std::string& d) { return shown.find(d) != std::string::npos; });
    listed.insert(typed == drafts.end() ? shown : *typed);
  }
  EXPECT_EQ(listed, drafts);
  expectCleanExit(*reopener);
}

// Under a window manager, a composer handed over onto one whose send the stand-in holds, and the window closed:
// the upper composer asks, and the lower send lands or fails while its question is up. The lower composer
// closes alone; the upper one keeps its text and its question, drawn; the program ends once every composer
// has answered, and a close after Cancel is answered. One start of the program a row.
TEST_F(WindowCloseEndToEndTest, ALowerSendEndingWhileTheUpperComposerAsksTakesOnlyItsOwnComposer) {
  std::string error;
  testing::WindowManagerFixture manager;
  ASSERT_TRUE(manager.start(&error)) << error;
  const std::string& me = service_.demoAccounts().at(0).userId;
  const std::string path = "/1/statuses/update.json";
  struct Row {
    bool lands;
    std::vector<std::string> answers;  // the upper composer's, then whoever asks next
  };
  const std::vector<Row> rows = {
      {true, {"Save as Draft"}},
      {true, {"Cancel", "Don't Save"}},
      {false, {"Don't Save", "Save as Draft"}},
  };
  std::multiset<std::string> drafts;
  for (const auto& stored : storedDrafts(accountsPath(), cachePath())) drafts.insert(stored.text);
  for (std::size_t index = 0; index < rows.size(); ++index) {
    const Row& row = rows[index];
    const std::string name = std::string(row.lands ? "lands" : "fails") + " while asked, " + row.answers.front();
    SCOPED_TRACE(name);
    std::vector<std::string> rules = {"--slow", path + "=600000"};
    if (!row.lands) rules.insert(rules.end(), {"--fail", path + "=503"});
    ASSERT_TRUE(service_.restart(&error, rules)) << error;
    const std::string text = "Lower send " + std::to_string(index);
    const std::string upperText = "Upper text " + std::to_string(index);
    auto environment = windowedChild();
    std::string answers;
    for (const auto& answer : row.answers) answers += (answers.empty() ? "" : ";") + answer;
    environment.insert(environment.end(), {{"VELTRIN_E2E_KIND", "status"},
                                           {"VELTRIN_E2E_TEXT", text},
                                           {"VELTRIN_E2E_STACK", "two"},
                                           {"VELTRIN_E2E_LOWER_ENDS", "while asked"},
                                           {"VELTRIN_E2E_ANSWERS", answers}});
    auto child = startChild("close-window-during-send", std::string(kPagesOf50) + ",split=1", environment);
    EXPECT_EQ(expectLine(*child, "sending"), "");
    std::string url = "veltrincompose://" + upperText;
    for (std::size_t at = 0; (at = url.find(' ', at)) != std::string::npos;) url.replace(at, 1, "%20");
    handOver(url);
    EXPECT_EQ(expectLine(*child, "stacked "), upperText);
    EXPECT_EQ(expectLine(*child, "first close "), "asked sending | end waits");
    EXPECT_EQ(expectLine(*child, "second close "), "asked sending | end waits");
    EXPECT_EQ(expectLine(*child, "held while asked "), "asked sending | end waits");
    ASSERT_TRUE(testing::waitUntil([&] { return service_.printed("HOLDING " + path); }, 60))
        << "the stand-in never held the post; the child said:\n" << child->transcript();
    service_.releaseHeld();
    const std::string kept = "upper holds " + upperText + " asked drawn; ";
    EXPECT_EQ(expectLine(*child, "lower ended "),
              row.lands ? "lower closed, " + kept + "asked | end waits" : "lower open, " + kept + "asked editing | end waits");
    for (std::size_t answer = 0; answer < row.answers.size(); ++answer) {
      const std::string& choice = row.answers[answer];
      const std::string line = expectLine(*child, "then answered ");
      EXPECT_EQ(line.substr(0, choice.size()), choice) << line;
      // The first answer is the upper composer's; a failed send's composer answers next.
      if (choice == "Save as Draft") drafts.insert(answer == 0 || row.lands ? upperText : text);
      if (choice == "Cancel") {
        EXPECT_EQ(expectLine(*child, "closed again "), "asked | end waits");
      }
    }
    EXPECT_EQ(expectLine(*child, "ended"), "");
    expectCleanExit(*child);
    const std::string query = "select text from statuses where user_id = " + me + " and text = '" + text + "'";
    EXPECT_EQ(column(service_.dataFolder() + "/data/service.db", query).size(), row.lands ? 1u : 0u) << query;
  }
  ASSERT_TRUE(service_.restart(&error, {})) << error;
  std::multiset<std::string> stored;
  for (const auto& draft : storedDrafts(accountsPath(), cachePath())) stored.insert(draft.text);
  EXPECT_EQ(stored, drafts);
}

}  // namespace
}  // namespace veltrin::endtoend
