#include "platform/foundation/UserDefaults.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "platform/foundation/BlockOperation.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/PropertyList.h"
#include "support/ResetDefaults.h"
#include "support/TempHome.h"

using namespace platform::foundation;
namespace fs = std::filesystem;

namespace {

class UserDefaultsTest : public ::testing::Test {
 protected:
  void SetUp() override { veltrin::testing::resetStandardUserDefaults(); }
  void TearDown() override { veltrin::testing::resetStandardUserDefaults(); }

  // Drops the shared store and opens it again from its file, as a new launch does.
  UserDefaults& reopen() {
    veltrin::testing::resetStandardUserDefaults();
    return UserDefaults::standardUserDefaults();
  }

  std::string file() const { return home_.path() + "/" + UserDefaults::kFileName; }

  std::vector<std::string> filesStartingWith(const std::string& prefix) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(home_.path())) {
      std::string name = entry.path().filename().string();
      if (name.rfind(prefix, 0) == 0) names.push_back(name);
    }
    return names;
  }

  static std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  static void write(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
  }

  veltrin::testing::TempHome home_;
};

TEST_F(UserDefaultsTest, ValuesSurviveAReopenWithTheirTypes) {
  UserDefaults& defaults = UserDefaults::standardUserDefaults();
  EXPECT_EQ(defaults.path(), file());
  defaults.setInteger(18, "fontsize");
  defaults.setFloat(123.5f, "lmvalice");
  defaults.setBool(true, "flag");
  defaults.setDouble(-0.25, "offset");
  EXPECT_TRUE(defaults.setObject("#FF", "followfriday"));
  EXPECT_TRUE(defaults.setObject(Array{"one", "two"}, "recentsearches"));
  EXPECT_TRUE(defaults.setObject(Dictionary{{"alice", 1}}, "accUnver"));
  EXPECT_TRUE(defaults.setObject(Value(-1LL), "next_cursor_alice"));
  ASSERT_TRUE(defaults.synchronize());

  UserDefaults& again = reopen();
  EXPECT_EQ(again.integerForKey("fontsize"), 18);
  EXPECT_FLOAT_EQ(again.floatForKey("lmvalice"), 123.5f);
  EXPECT_TRUE(again.boolForKey("flag"));
  EXPECT_DOUBLE_EQ(again.doubleForKey("offset"), -0.25);
  EXPECT_EQ(again.stringForKey("followfriday"), "#FF");
  EXPECT_EQ(again.arrayForKey("recentsearches"), (Array{"one", "two"}));
  EXPECT_EQ(again.dictionaryForKey("accUnver").get("alice")->longLongValue(), 1);
  EXPECT_EQ(again.integerForKey("next_cursor_alice"), -1);

  struct stat st {};
  ASSERT_EQ(::stat(file().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(UserDefaultsTest, AbsentKeysReadAsZeroOrEmptyAndTypesConvert) {
  UserDefaults& defaults = UserDefaults::standardUserDefaults();
  EXPECT_EQ(defaults.integerForKey("missing"), 0);
  EXPECT_EQ(defaults.floatForKey("missing"), 0.0f);
  EXPECT_FALSE(defaults.boolForKey("missing"));
  EXPECT_EQ(defaults.stringForKey("missing"), "");
  EXPECT_TRUE(defaults.arrayForKey("missing").empty());
  EXPECT_TRUE(defaults.objectForKey("missing").isNull());

  defaults.setObject("42", "text");
  defaults.setObject("YES", "yes");
  defaults.setInteger(7, "number");
  defaults.setObject(Array{1}, "list");
  EXPECT_EQ(defaults.integerForKey("text"), 42);
  EXPECT_TRUE(defaults.boolForKey("yes"));
  EXPECT_EQ(defaults.stringForKey("number"), "7");
  EXPECT_EQ(defaults.stringForKey("list"), "");
  EXPECT_TRUE(defaults.dictionaryForKey("list").empty());

  defaults.removeObjectForKey("number");
  EXPECT_TRUE(defaults.objectForKey("number").isNull());
  defaults.setObject(Value(), "text");  // null removes
  EXPECT_TRUE(defaults.objectForKey("text").isNull());
}

TEST_F(UserDefaultsTest, RegisteredDefaultsAnswerAbsentKeysAndAreNotSaved) {
  UserDefaults& defaults = UserDefaults::standardUserDefaults();
  defaults.registerDefaults(Dictionary{{"refreshMode", 1}, {"theme", 0}});
  defaults.registerDefaults(Dictionary{{"theme", 1}});
  EXPECT_EQ(defaults.integerForKey("refreshMode"), 1);
  EXPECT_EQ(defaults.integerForKey("theme"), 1);
  defaults.setInteger(5, "refreshMode");
  EXPECT_EQ(defaults.integerForKey("refreshMode"), 5);
  Dictionary all = defaults.dictionaryRepresentation();
  EXPECT_EQ(*all.get("refreshMode"), Value(5));
  EXPECT_EQ(*all.get("theme"), Value(1));
  defaults.removeObjectForKey("refreshMode");
  EXPECT_EQ(defaults.integerForKey("refreshMode"), 1);
  defaults.setInteger(2, "stored");
  ASSERT_TRUE(defaults.synchronize());

  UserDefaults& again = reopen();
  EXPECT_TRUE(again.objectForKey("theme").isNull());
  EXPECT_EQ(again.integerForKey("stored"), 2);
}

// A crash after the temporary file was written but before the rename leaves the old file in force.
TEST_F(UserDefaultsTest, ACrashBeforeTheRenameKeepsTheOldFile) {
  UserDefaults& defaults = UserDefaults::standardUserDefaults();
  defaults.setInteger(1, "savedAccount");
  ASSERT_TRUE(defaults.synchronize());
  std::string old = contents(file());
  write(file() + ".tmp-a1b2c3", *PropertyList::write(Value(Dictionary{{"savedAccount", 2}})));
  write(file() + ".tmp-d4e5f6", "<?xml version=\"1.0\"?><plist><dict><key>savedAcc");

  UserDefaults& again = reopen();
  EXPECT_EQ(again.integerForKey("savedAccount"), 1);
  EXPECT_EQ(contents(file()), old);
  EXPECT_TRUE(filesStartingWith(std::string(UserDefaults::kFileName) + ".tmp-").empty());
  EXPECT_TRUE(filesStartingWith(std::string(UserDefaults::kFileName) + ".corrupt-").empty());
}

TEST_F(UserDefaultsTest, AnUnreadableFileIsKeptAsideAndAFreshStoreStarts) {
  const std::string bad[] = {
      "garbage that is not a property list",
      "<?xml version=\"1.0\"?><plist><dict><key>fontsize</key><integer>18</inte",
      *PropertyList::write(Value(Array{"not", "a", "dictionary"})),
      "",
  };
  std::vector<std::string> kept;
  for (const std::string& text : bad) {
    write(file(), text);
    UserDefaults& defaults = reopen();
    EXPECT_TRUE(defaults.dictionaryRepresentation().empty());
    std::vector<std::string> aside = filesStartingWith(std::string(UserDefaults::kFileName) + ".corrupt-");
    ASSERT_EQ(aside.size(), kept.size() + 1) << text;
    for (const std::string& name : aside) {
      if (std::find(kept.begin(), kept.end(), name) == kept.end()) {
        EXPECT_EQ(contents(home_.path() + "/" + name), text);
        kept.push_back(name);
      }
    }
    defaults.setInteger(18, "fontsize");
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_EQ(reopen().integerForKey("fontsize"), 18);
  }
}

TEST_F(UserDefaultsTest, ValuesAPropertyListCannotHoldAreRefused) {
  UserDefaults& defaults = UserDefaults::standardUserDefaults();
  defaults.setObject("kept", "text");
  EXPECT_FALSE(defaults.setObject(Value("bad \xC3"), "text"));
  EXPECT_FALSE(defaults.setObject(Array{Value()}, "list"));
  EXPECT_EQ(defaults.stringForKey("text"), "kept");
  EXPECT_TRUE(defaults.objectForKey("list").isNull());
  EXPECT_TRUE(defaults.synchronize());
  EXPECT_EQ(reopen().stringForKey("text"), "kept");
}

TEST_F(UserDefaultsTest, ChangesNotSynchronisedAreWrittenWhenTheStoreCloses) {
  UserDefaults::standardUserDefaults().setInteger(120, "lastTVisited_alice");
  EXPECT_EQ(reopen().integerForKey("lastTVisited_alice"), 120);
}

// A store handed in answers as the shared one, and the store it stands in for is the data home's as before.
TEST_F(UserDefaultsTest, AStoreHandedInIsTheSharedOneUntilItIsTakenBack) {
  UserDefaults& before = UserDefaults::standardUserDefaults();
  before.setInteger(18, "fontsize");
  const std::string elsewhere = home_.path() + "/Elsewhere.plist";
  {
    UserDefaults handed(elsewhere);
    UserDefaults::setStandardUserDefaults(&handed);
    EXPECT_EQ(&UserDefaults::standardUserDefaults(), &handed);
    EXPECT_EQ(UserDefaults::standardUserDefaults().integerForKey("fontsize"), 0);
    UserDefaults::standardUserDefaults().setInteger(3, "fontsize");
    UserDefaults::setStandardUserDefaults(&before);
  }
  EXPECT_EQ(UserDefaults(elsewhere).integerForKey("fontsize"), 3);
  EXPECT_EQ(&UserDefaults::standardUserDefaults(), &before);
  EXPECT_EQ(UserDefaults::standardUserDefaults().integerForKey("fontsize"), 18);
}

// A test's reset of the store waits for work its closed screens left running (a sign-in's exchange on a
// released queue), which reads the store it was handed: the store does not go from under it.
TEST_F(UserDefaultsTest, TheTestsResetWaitsForAReleasedQueuesOperationStillReadingTheStore) {
  UserDefaults::standardUserDefaults().setObject(Value("127.0.0.1:8443"), "ServiceAPISecureHost");
  std::promise<void> resetBegins;
  std::atomic<bool> started{false}, readDone{false};
  std::string read;
  {
    OperationQueue queue;
    auto begins = resetBegins.get_future().share();
    queue.addOperation(std::make_shared<BlockOperation>([begins, &started, &read, &readDone] {
      UserDefaults& store = UserDefaults::standardUserDefaults();
      started = true;
      begins.wait();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      read = store.stringForKey("ServiceAPISecureHost");
      readDone = true;
    }));
    while (!started) std::this_thread::yield();
  }
  resetBegins.set_value();
  veltrin::testing::resetStandardUserDefaults();
  EXPECT_TRUE(readDone) << "the store went while a released operation still read it";
  EXPECT_EQ(read, "127.0.0.1:8443");
}

TEST_F(UserDefaultsTest, SynchroniseReportsAFailedWrite) {
  std::string folder = home_.path() + "/gone";
  fs::create_directory(folder);
  {
    UserDefaults defaults(folder + "/Preferences.plist");
    defaults.setInteger(1, "x");
    fs::remove_all(folder);
    EXPECT_FALSE(defaults.synchronize());
    fs::create_directory(folder);
    EXPECT_TRUE(defaults.synchronize());
  }
  EXPECT_EQ(UserDefaults(folder + "/Preferences.plist").integerForKey("x"), 1);
}

}  // namespace
