/*
 * Checks the calls that turn matches into dictionaries by pairing the caller's keys with capture
 * numbers. One call gives a dictionary for the first match, the other a list with one dictionary
 * per match. Pairs can be given as a list or, for the single dictionary, as two parallel arrays
 * with a count, and the two forms treat a missing key differently: the list ends there, the arrays
 * raise.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/store/RegexLayer.h"

namespace veltrin::rx {
namespace {

using Dictionaries = std::vector<CaptureDictionary>;

// Capture 1 is the name and capture 2 the age; the (?: ) group takes no number. As \\d* may match
// nothing, "age=" gives an empty capture, which is not the same as an age that took no part.
const char* const kPairs = "name=(\\w+)(?: age=(\\d*))?";

TEST(RegexDictionaryTest, EveryMatchBecomesADictionaryOfItsNamedGroups) {
  // Capture 0 is the whole match. For "cy" the age group matched an empty text, so its key stays
  // with the value "".
  EXPECT_EQ(arrayOfDictionariesByMatchingRegex("name=bob age=3; name=al; name=cy age=", kPairs,
                                               {{"name", 1}, {"age", 2}, {"all", 0}}),
            (Dictionaries{{{"name", "bob"}, {"age", "3"}, {"all", "name=bob age=3"}},
                          {{"name", "al"}, {"all", "name=al"}},  // age took no part: left out
                          {{"name", "cy"}, {"age", ""}, {"all", "name=cy age="}}}));
  EXPECT_EQ(dictionaryByMatchingRegex("x name=al name=bo", kPairs, {{"who", 1}}),
            (CaptureDictionary{{"who", "al"}}));
  // The range covers units 8 to 16 and so begins at the "l" of "name=al". The first whole match
  // inside it is "name=bo" at 10.
  EXPECT_EQ(dictionaryByMatchingRegex("a name=al name=bo", kPairs, Range{8, 9}, {{"who", 1}}),
            (CaptureDictionary{{"who", "bo"}}));
}

TEST(RegexDictionaryTest, NoMatchGivesEmptyResults) {
  EXPECT_EQ(dictionaryByMatchingRegex("nothing", kPairs, {{"name", 1}}), CaptureDictionary{});
  EXPECT_EQ(arrayOfDictionariesByMatchingRegex("nothing", kPairs, {{"name", 1}}), Dictionaries{});
  // A pattern that does not compile gives no dictionary at all, while a search without a match
  // gives an empty one.
  EXPECT_EQ(dictionaryByMatchingRegex("nothing", "(", {{"name", 1}}), std::nullopt);
}

TEST(RegexDictionaryTest, TheListEndsAtTheFirstMissingKey) {
  // A default string_view has a null data pointer and counts as missing. Here it comes first, so
  // the two matches still give two dictionaries, both empty.
  EXPECT_EQ(arrayOfDictionariesByMatchingRegex("name=a name=b", kPairs, {{std::string_view(), 1}, {"name", 1}}),
            (Dictionaries{{}, {}}));
  EXPECT_EQ(dictionaryByMatchingRegex("name=a", kPairs, {{"name", 1}, {std::string_view(), 0}, {"all", 0}}),
            (CaptureDictionary{{"name", "a"}}));
}

TEST(RegexDictionaryTest, KeysAreComparedByTheirText) {
  // Two keys with the same text from different strings are one key; the later pair wins.
  const std::string first = "k";
  const std::string second = std::string("k");
  // Makes sure the two keys lie at different addresses, so that comparing pointers could not pass
  // for comparing text.
  ASSERT_NE(first.data(), second.data());
  const std::string_view keys[] = {first, second};
  const int captures[] = {1, 0};
  // "k" is paired with capture 1 ("al") and then with capture 0 ("name=al"); the second value
  // replaces the first.
  auto result = dictionaryByMatchingRegex("name=al", kPairs, 0, RXWholeRange, nullptr, keys, captures, 2);
  ASSERT_TRUE(result);
  EXPECT_EQ(*result, (CaptureDictionary{{"k", "name=al"}}));
  // And any string with that text finds the value.
  EXPECT_EQ(result->at(std::string("k")), "name=al");
}

TEST(RegexDictionaryTest, BadKeysAndCapturesRaise) {
  const std::string_view keys[] = {"name", "age"};
  const std::string_view withMissing[] = {"name", std::string_view()};
  // kPairs has captures 0 to 2, so 5 is out of range. The message counts the pairs from 1:
  // "capture 2 of 2".
  const int captures[] = {1, 5};
  const int good[] = {1, 2};
  // Returns the reason of the exception so that each case can be compared as one string; a call
  // that raises nothing gives a text that matches no expected reason.
  auto reasonOf = [](auto call) -> std::string {
    try {
      call();
    } catch (const RegexException& e) {
      EXPECT_EQ(e.name(), RXInvalidArgumentException);
      return e.reason();
    }
    return "nothing raised";
  };
  const std::string prefix = "*** -[RegexLayer dictionaryByMatchingRegex:options:range:error:withKeys:forCaptures:count:]: ";
  EXPECT_EQ(reasonOf([&] { dictionaryByMatchingRegex("name=a", kPairs, 0, RXWholeRange, nullptr, keys, captures, 2); }),
            prefix + "The capture argument 5 (capture 2 of 2) for key 'age' is not valid.");
  EXPECT_EQ(reasonOf([&] { dictionaryByMatchingRegex("name=a", kPairs, 0, RXWholeRange, nullptr, withMissing, good, 2); }),
            prefix + "The capture key (key 2 of 2) is NULL.");
  EXPECT_EQ(reasonOf([&] { dictionaryByMatchingRegex("name=a", kPairs, 0, RXWholeRange, nullptr, nullptr, good, 2); }),
            prefix + "The keys argument is NULL.");
  EXPECT_EQ(reasonOf([&] { dictionaryByMatchingRegex("name=a", kPairs, 0, RXWholeRange, nullptr, keys, nullptr, 2); }),
            prefix + "The captures argument is NULL.");
  // The list form names its own method in the reason, not the array form's.
  EXPECT_EQ(reasonOf([&] { arrayOfDictionariesByMatchingRegex("name=a", kPairs, {{"x", -1}}); }),
            "*** -[RegexLayer arrayOfDictionariesByMatchingRegex:withKeysAndCaptures:]: "
            "The capture argument -1 (capture 1 of 1) for key 'x' is not valid.");
}

}  // namespace
}  // namespace veltrin::rx
