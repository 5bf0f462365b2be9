// kill -9 while "Save as Draft" stores a draft with its photo: the program is started again and again,
// each time writing a draft of its own, and killed at a random moment between the start of the save and
// twice the time a whole save takes. Before every relaunch both files are whole, a draft reported saved
// is there with its text and its photo, and every other draft is whole or absent; each relaunch finds no
// attachment without its draft. A quit (no kill) right after the choice waits for the save instead.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <random>
#include <thread>

#include "ComposePictures.h"
#include "EndToEndFixture.h"
#include "StoredDrafts.h"

namespace veltrin::endtoend {
namespace {

constexpr int kTrialsPerCase = 10;

class DraftKillTest : public EndToEndFixture, public ::testing::WithParamInterface<int> {
 protected:
  struct Written {
    std::string text;
    platform::graphics::Image picture;  // as attached
  };

  // A draft of its own for each run: its text and the file its picture is picked from.
  std::vector<std::pair<std::string, std::string>> nextDraft(const std::string& name) {
    const unsigned seed = static_cast<unsigned>(written_.size() + 1) * 101u + static_cast<unsigned>(GetParam());
    const std::string path = parentHome_.path() + "/draft-" + std::to_string(written_.size()) + ".jpg";
    EXPECT_TRUE(writeJPEG(makePicture(640, 480, seed), path));
    written_.push_back({"draft " + name, attachedFormOf(path)});
    return {{"VELTRIN_E2E_TEXT", written_.back().text}, {"VELTRIN_E2E_PICTURE", path}};
  }
  const Written* writtenAs(const std::string& text) const {
    for (const auto& draft : written_)
      if (draft.text == text) return &draft;
    return nullptr;
  }
  // Every stored draft is one that was written, whole: its text, its account and exactly its picture.
  std::vector<StoredDraft> expectEveryDraftWhole() {
    auto drafts = storedDrafts(accountsPath(), cachePath());
    for (const auto& draft : drafts) {
      const Written* written = writtenAs(draft.text);
      EXPECT_NE(written, nullptr) << "a draft nobody wrote: \"" << draft.text << "\"";
      EXPECT_EQ(draft.account, screenName()) << draft.text;
      EXPECT_EQ(draft.videos, 0) << draft.text;
      EXPECT_EQ(draft.images.size(), 1u) << draft.text;
      if (written && draft.images.size() == 1) {
        EXPECT_TRUE(samePixels(draft.images[0], written->picture)) << draft.text << ": not the picture attached";
      }
    }
    return drafts;
  }
  static bool holds(const std::vector<StoredDraft>& drafts, const std::string& text) {
    return std::any_of(drafts.begin(), drafts.end(), [&](const StoredDraft& draft) { return draft.text == text; });
  }
  static void drain(ChildProcess& child) {
    std::string line;
    while (child.nextLine(&line, 30)) {
    }
  }
  static bool said(const ChildProcess& child, const std::string& line) {
    return std::find(child.lines().begin(), child.lines().end(), line) != child.lines().end();
  }

  std::vector<Written> written_;
};

TEST_P(DraftKillTest, ADraftIsWholeOrAbsentAfterAKillDuringItsSave) {
  startService();
  // One save left to finish: how long a whole save takes here and now.
  auto measured = startChild("watched-draft-save", kPagesOf50, nextDraft("measured"));
  EXPECT_EQ(expectLine(*measured, "orphans "), "0");
  ASSERT_EQ(expectLine(*measured, "save begins"), "");
  auto began = std::chrono::steady_clock::now();
  ASSERT_EQ(expectLine(*measured, "save committed"), "");
  const double saveSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  EXPECT_EQ(expectLine(*measured, "saved"), "");
  expectCleanExit(*measured);
  expectFilesWhole();
  ASSERT_TRUE(holds(expectEveryDraftWhole(), "draft measured"));

  std::mt19937 random(34200u + static_cast<unsigned>(GetParam()));
  std::uniform_real_distribution<double> moment(0, 2 * saveSeconds);
  for (int trial = 0; trial < kTrialsPerCase; ++trial) {
    const std::string name = "trial " + std::to_string(GetParam()) + "." + std::to_string(trial);
    auto child = startChild("watched-draft-save", kPagesOf50, nextDraft(name));
    // The launch has removed what a kill left of an unfinished save.
    EXPECT_EQ(expectLine(*child, "orphans "), "0") << name;
    ASSERT_EQ(expectLine(*child, "save begins"), "") << name;
    const double delay = moment(random);
    std::this_thread::sleep_for(std::chrono::duration<double>(delay));  // the moment of the crash
    child->kill();
    drain(*child);

    const bool committed = said(*child, "save committed");
    SCOPED_TRACE(name + ", killed " + std::to_string(delay) + " s after the save began" + (committed ? " (committed)" : ""));
    expectFilesWhole(name);
    auto drafts = expectEveryDraftWhole();
    if (committed) {
      EXPECT_TRUE(holds(drafts, "draft " + name));
    }
    // What a draft without its row left behind can only be this save's photo.
    EXPECT_LE(orphanAttachmentIDs(accountsPath(), cachePath()).size(), holds(drafts, "draft " + name) ? 0u : 1u);
  }

  // The last relaunch cleans up and lists every draft that was kept.
  auto last = startChild("watched-draft-save", kPagesOf50, nextDraft("last"));
  EXPECT_EQ(expectLine(*last, "orphans "), "0");
  EXPECT_EQ(expectLine(*last, "saved"), "");
  expectCleanExit(*last);
  expectFilesWhole("after the last run");
  EXPECT_TRUE(holds(expectEveryDraftWhole(), "draft last"));
  EXPECT_TRUE(orphanAttachmentIDs(accountsPath(), cachePath()).empty());
}

// What a kill between the two writes leaves (the photo's row, no draft row) is gone after the next launch,
// and the drafts that are whole stay.
class DraftCleanUpTest : public DraftKillTest {};

TEST_P(DraftCleanUpTest, AttachmentsWithoutTheirDraftAreRemovedAtLaunch) {
  startService();
  auto saver = startChild("watched-draft-save", kPagesOf50, nextDraft("kept"));
  EXPECT_EQ(expectLine(*saver, "saved"), "");
  expectCleanExit(*saver);
  auto kept = expectEveryDraftWhole();
  ASSERT_EQ(kept.size(), 1u);

  sqlite3* cache = nullptr;
  ASSERT_EQ(sqlite3_open(cachePath().c_str(), &cache), SQLITE_OK);
  for (long long id : {kept[0].id + 1, kept[0].id + 7}) {
    const std::string insert = "INSERT INTO ImageAttachments (dID, image) VALUES (" + std::to_string(id) + ", x'00');"
                               "INSERT INTO VideoAttachments (dID, videoUrl) VALUES (" + std::to_string(id) + ", '/tmp/v.mov');";
    EXPECT_EQ(sqlite3_exec(cache, insert.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  }
  sqlite3_close(cache);
  EXPECT_EQ(orphanAttachmentIDs(accountsPath(), cachePath()).size(), 4u);

  auto relaunched = startChild("watched-draft-save", kPagesOf50, nextDraft("after"));
  EXPECT_EQ(expectLine(*relaunched, "orphans "), "0");
  EXPECT_EQ(expectLine(*relaunched, "saved"), "");
  expectCleanExit(*relaunched);
  expectFilesWhole();
  EXPECT_TRUE(orphanAttachmentIDs(accountsPath(), cachePath()).empty());
  auto drafts = expectEveryDraftWhole();
  EXPECT_EQ(drafts.size(), 2u);
  EXPECT_TRUE(holds(drafts, "draft kept"));
  EXPECT_TRUE(holds(drafts, "draft after"));
}

INSTANTIATE_TEST_SUITE_P(Once, DraftCleanUpTest, ::testing::Values(0));

// Quitting right after "Save as Draft", while the save still encodes its photos: the program waits for
// it, so the draft is kept with every photo, and it ends cleanly.
class DraftQuitTest : public DraftKillTest {};

TEST_P(DraftQuitTest, QuittingDuringASaveKeepsTheDraftAndEndsCleanly) {
  startService();
  constexpr int kPictures = 6;
  std::string paths;
  std::vector<platform::graphics::Image> attached;
  for (int i = 0; i < kPictures; ++i) {
    const std::string path = parentHome_.path() + "/quit-" + std::to_string(i) + ".jpg";
    ASSERT_TRUE(writeJPEG(makePicture(800, 600, 700u + static_cast<unsigned>(i)), path));
    paths += (paths.empty() ? "" : ";") + path;
    attached.push_back(attachedFormOf(path));
  }
  auto child = startChild("quit-during-draft-save", kPagesOf50,
                          {{"VELTRIN_E2E_TEXT", "draft saved at quit"}, {"VELTRIN_E2E_PICTURES", paths}});
  EXPECT_EQ(expectLine(*child, "attached "), std::to_string(kPictures));
  EXPECT_EQ(expectLine(*child, "saving "), "open") << "the composer waits for the store's answer";
  expectCleanExit(*child);

  expectFilesWhole();
  auto drafts = storedDrafts(accountsPath(), cachePath());
  ASSERT_EQ(drafts.size(), 1u) << child->transcript();
  EXPECT_EQ(drafts[0].text, "draft saved at quit");
  ASSERT_EQ(drafts[0].images.size(), attached.size());
  for (std::size_t i = 0; i < attached.size(); ++i) EXPECT_TRUE(samePixels(drafts[0].images[i], attached[i])) << i;
  EXPECT_TRUE(orphanAttachmentIDs(accountsPath(), cachePath()).empty());
}

// Quitting while the save waits for the accounts file, which another process holds for writing: the
// save gives up within the quit's wait and the program ends cleanly, with nothing of the draft stored and
// both files whole.
TEST_P(DraftQuitTest, QuittingWhileTheSaveWaitsForALockEndsWithinTheWait) {
  startService();
  const std::string picture = parentHome_.path() + "/locked.jpg";
  ASSERT_TRUE(writeJPEG(makePicture(800, 600, 901u), picture));
  const std::string go = parentHome_.path() + "/go";
  auto child = startChild("quit-during-draft-save", kPagesOf50,
                          {{"VELTRIN_E2E_TEXT", "draft at a locked quit"}, {"VELTRIN_E2E_PICTURES", picture},
                           {"VELTRIN_E2E_GO", go}});
  EXPECT_EQ(expectLine(*child, "attached "), "1");
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(accountsPath().c_str(), &holder), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  std::ofstream(go) << "go";
  EXPECT_EQ(expectLine(*child, "saving "), "open");
  expectCleanExit(*child);
  sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(holder);

  expectFilesWhole();
  EXPECT_TRUE(storedDrafts(accountsPath(), cachePath()).empty()) << child->transcript();
  EXPECT_TRUE(orphanAttachmentIDs(accountsPath(), cachePath()).empty());
}

INSTANTIATE_TEST_SUITE_P(Once, DraftQuitTest, ::testing::Values(0));

// Ten cases of ten trials each, so each stays well under CTest's limit even in a sanitized build.
INSTANTIATE_TEST_SUITE_P(Trials, DraftKillTest, ::testing::Range(0, 10));

}  // namespace
}  // namespace veltrin::endtoend
