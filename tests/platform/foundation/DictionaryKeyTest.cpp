#include "platform/foundation/DictionaryKey.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Value.h"

using namespace platform::foundation;

namespace {

// Short keys are made once for the program; longer ones and those past the table's end are counted.
const std::vector<std::string> kTexts = {"", "id", "profile_sidebar_border_color", std::string(65, 'k'),
                                         std::string(300, 'z') + "\xc3\xa9"};

}  // namespace

TEST(DictionaryKey, ReadsAsItsTextAndComparesByIt) {
  for (const std::string& text : kTexts) {
    DictionaryKey key(text);
    DictionaryKey again(std::string_view{text});
    EXPECT_EQ(key, again) << text;
    EXPECT_EQ(key.hash(), DictionaryKey::hashOf(text));
    EXPECT_EQ(key, text);
    EXPECT_EQ(key.str(), text);
    const std::string& asString = key;
    std::string_view asView = key;
    EXPECT_EQ(asString, text);
    EXPECT_EQ(asView, text);
    EXPECT_EQ(key.size(), text.size());
    EXPECT_EQ(key + "!", text + "!");
    EXPECT_EQ("<" + key, "<" + text);
    std::ostringstream printed;
    printed << key;
    EXPECT_EQ(printed.str(), text);
    EXPECT_NE(key, DictionaryKey(text + "x"));
  }
}

// Copies, moves and assignments in every direction between kept and counted keys; the sanitized run
// reports a count that goes wrong.
TEST(DictionaryKey, CopiesMovesAndAssignmentsKeepEachTextAlive) {
  for (const std::string& from : kTexts) {
    for (const std::string& to : kTexts) {
      DictionaryKey source(from);
      DictionaryKey target(to);
      DictionaryKey copy = source;
      target = copy;
      EXPECT_EQ(target, from);
      DictionaryKey moved = std::move(copy);
      EXPECT_EQ(moved, from);
      EXPECT_EQ(copy, "");  // a moved-from key is empty and still usable
      copy = DictionaryKey(to);
      EXPECT_EQ(copy, to);
      target = std::move(moved);
      EXPECT_EQ(target, from);
      target = target;
      EXPECT_EQ(target, from);
    }
  }
}

// Threads share long (counted) keys through copies of one dictionary while each drops its own.
TEST(DictionaryKey, CountedKeysSharedAcrossThreadsAreFreedOnce) {
  Dictionary shared;
  for (int i = 0; i < 50; ++i) shared.set(std::string(80, 'a') + std::to_string(i), i);
  std::vector<std::thread> threads;
  std::vector<int> wrong(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&shared, &wrong, t] {
      for (int round = 0; round < 200; ++round) {
        Dictionary mine = shared;
        mine.set("own", round);  // a copy of its own, holding the same keys
        std::vector<DictionaryKey> held;
        for (const auto& [key, value] : mine) held.push_back(key);
        if (held.size() != 51 || mine.get(held[7])->intValue() != 7) ++wrong[static_cast<std::size_t>(t)];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(4, 0));
  EXPECT_EQ(shared.size(), 50u);
}

// More distinct keys than the program keeps, made on threads that have ended, stay whole and findable.
TEST(DictionaryKey, KeysOutliveTheirThreadsAndTheTablesEnd) {
  std::vector<Dictionary> made(4);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&made, t] {
      for (int i = 0; i < 5000; ++i) made[static_cast<std::size_t>(t)].set("k" + std::to_string(t * 5000 + i), i);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < 4; ++t) {
    const Dictionary& dictionary = made[static_cast<std::size_t>(t)];
    ASSERT_EQ(dictionary.size(), 5000u);
    for (int i = 0; i < 5000; i += 97) {
      const Value* value = dictionary.get("k" + std::to_string(t * 5000 + i));
      ASSERT_NE(value, nullptr) << t << " " << i;
      EXPECT_EQ(value->intValue(), i);
    }
  }
}
