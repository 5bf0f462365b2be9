// The search screens' age tables, the position check and the recent-searches store.
#include <gtest/gtest.h>

#include "Classes/search/RecentSearchesStore.h"
#include "Classes/search/SearchAgeText.h"
#include "Classes/search/SearchPosition.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "support/ResetDefaults.h"
#include "support/TempHome.h"
#include "support/VirtualClock.h"

namespace veltrin::testing {
namespace {

using platform::foundation::UserDefaults;

// One age and the three ways it is written: cell ends in a blank, compact does not, and words
// spells out the unit with its singular and plural.
struct AgeCase {
  long long seconds;
  const char* cell;
  const char* compact;
  const char* words;
};

TEST(SearchAgeText, EachScreenHasItsOwnTable) {
  // The cases stand on both sides of the unit changes. Ages are cut, not rounded: 90 s is 1 m, and
  // 2419199 s is one second short of four weeks and so 3 w. From 4 x 604800 = 2419200 s on, all
  // three tables say "months", here without the cell's blank. A negative age counts as 0.
  const AgeCase cases[] = {
      {-5, "0 s ", "0 s", "0 seconds ago"},
      {1, "1 s ", "1 s", "1 second ago"},
      {59, "59 s ", "59 s", "59 seconds ago"},
      {90, "1 m ", "1 m", "1 minute ago"},
      {150, "2 m ", "2 m", "2 minutes ago"},
      {3599, "59 m ", "59 m", "59 minutes ago"},
      {3600, "1 h ", "1 h", "1 hour ago"},
      {86399, "23 h ", "23 h", "23 hours ago"},
      {86400, "1 d ", "1 d", "1 day ago"},
      {604800, "1 w ", "1 w", "1 week ago"},
      {2419199, "3 w ", "3 w", "3 weeks ago"},
      {2419200, "months", "months", "months"},
  };
  for (const AgeCase& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(SearchAgeText::cell(c.seconds), c.cell);
    EXPECT_EQ(SearchAgeText::compact(c.seconds), c.compact);
    EXPECT_EQ(SearchAgeText::words(c.seconds), c.words);
  }
}

TEST(SearchAgeText, TimeStampsReadWithTheirOffsetWhateverTheZone) {
  VirtualClock clock{1265104800 + 150};  // 150 s after Tue, 02 Feb 2010 10:00:00 GMT
  // 150 s cut to whole minutes is 2.
  EXPECT_EQ(SearchAgeText::cellForSearchTime("Tue, 02 Feb 2010 10:00:00 +0000"), "2 m ");
  EXPECT_EQ(SearchAgeText::compactForSearchTime("Tue, 02 Feb 2010 10:00:00 +0000"), "2 m");
  // This stamp is 150 s after 10:00:00, exactly the clock's present.
  EXPECT_EQ(SearchAgeText::wordsForSearchTime("Tue, 02 Feb 2010 10:02:30 +0000"), "0 seconds ago");
  // In the future and unreadable.
  EXPECT_EQ(SearchAgeText::wordsForSearchTime("Tue, 02 Feb 2010 11:00:00 +0000"), "0 seconds ago");
  // A stamp that cannot be read gets the oldest wording, not an age of 0.
  EXPECT_EQ(SearchAgeText::cellForSearchTime("yesterday"), "months");
}

struct PositionCase {
  const char* lat;
  const char* longt;
  bool valid;
};

// "Whole" means that the complete text is one number, not that it is an integer: "51.5" passes and
// "12.5x" does not. Plain decimals count, with a leading blank allowed; hexadecimal, exponents,
// nan and inf are refused. The limits of 90 and 180 degrees belong to the range.
TEST(SearchPosition, OnlyWholeNumbersOnEarthArePlaces) {
  const PositionCase cases[] = {
      {"51.5", "-0.1", true},   {" 12.5", "-3.25", true}, {"90", "180", true},      {"-90", "-180", true},
      {"90.01", "0", false},    {"0", "180.5", false},    {"12.5x", "1", false},    {"", "1", false},
      {"nan", "1", false},      {"1", "inf", false},      {"0x10", "1", false},     {"1e2", "1", false},
      {"12.5,3", "1", false},   {"1", " ", false},
  };
  for (const PositionCase& c : cases) {
    // The bar between the two makes an empty or blank value visible in a failure.
    SCOPED_TRACE(std::string(c.lat) + "|" + c.longt);
    // Compares whether a position was read, not its numbers.
    EXPECT_EQ(SearchPosition::read(c.lat, c.longt).has_value(), c.valid);
  }
}

// The list lives in the user defaults, so each test gets a home of its own and begins without the
// key.
class RecentSearchesStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    veltrin::testing::followDataHome();
  }
  void TearDown() override {
    veltrin::testing::followDataHome();
  }
  // Reads the defaults directly, because RecentSearchesStore::load() writes an empty list when the
  // key is missing and would change what is being checked. The entries must be strings, as each is
  // dereferenced.
  std::vector<std::string> stored() {
    std::vector<std::string> out;
    for (const auto& v : UserDefaults::standardUserDefaults().arrayForKey("recentsearches")) out.push_back(*v.asString());
    return out;
  }
  TempHome home;
};

TEST_F(RecentSearchesStoreTest, TermsAreAddedOnceInOrderAndCaseApart) {
  EXPECT_TRUE(UserDefaults::standardUserDefaults().objectForKey("recentsearches").isNull());
  EXPECT_TRUE(RecentSearchesStore::load().empty());
  // The load above has created the key with an empty array.
  EXPECT_TRUE(UserDefaults::standardUserDefaults().objectForKey("recentsearches").isArray());
  // Seven adds leave five entries: the second "Tag" and the second empty term are dropped, while
  // "tag" differs by case and stays. The store itself accepts an empty term, so keeping blank
  // searches out is left to the screens.
  for (const char* term : {"Tag", "tag", "Tag", "", "", "☕️ coffee", "%"}) RecentSearchesStore::add(term);
  EXPECT_EQ(stored(), (std::vector<std::string>{"Tag", "tag", "", "☕️ coffee", "%"}));
  // A term of 2,000 characters is kept whole.
  const std::string longTerm(2000, 'x');
  // add() returns the list as it is after the write, with the new term last.
  EXPECT_EQ(RecentSearchesStore::add(longTerm).back(), longTerm);
}

TEST_F(RecentSearchesStoreTest, InterleavedWritersNeitherLoseNorReviveEntries) {
  // Three writers each read the list when they opened; each write reads the store again.
  auto tabCopy = RecentSearchesStore::load();
  auto pickerCopy = RecentSearchesStore::load();
  RecentSearchesStore::add("from tab");
  RecentSearchesStore::add("from picker");
  // Written past the store, as a writer the other two know nothing of.
  UserDefaults::standardUserDefaults().setObject(
      platform::foundation::Value(platform::foundation::Array{platform::foundation::Value(std::string("from tab")),
                                                               platform::foundation::Value(std::string("from picker")),
                                                               platform::foundation::Value(std::string("from composer"))}),
      "recentsearches");
  // tabCopy was empty until now. Had add() written from such a copy, the three entries stored
  // meanwhile would be lost.
  tabCopy = RecentSearchesStore::add("again from tab");
  EXPECT_EQ(stored(), (std::vector<std::string>{"from tab", "from picker", "from composer", "again from tab"}));
  // True because there was a list to remove.
  EXPECT_TRUE(RecentSearchesStore::clear());
  // A writer holding an old copy does not bring the cleared entries back.
  pickerCopy = RecentSearchesStore::add("after clear");
  EXPECT_EQ(stored(), (std::vector<std::string>{"after clear"}));
}

TEST_F(RecentSearchesStoreTest, ClearWithoutTheKeyWritesNothing) {
  // False tells that there was nothing to clear; unlike load(), clear() does not create the key.
  EXPECT_FALSE(RecentSearchesStore::clear());
  EXPECT_TRUE(UserDefaults::standardUserDefaults().objectForKey("recentsearches").isNull());
}

// Case and diacritics are ignored on both sides, so "rock" finds "Röck" and "RÖCK" finds
// "rockets". The matches keep the order of the entries.
TEST(RecentSearchesFilter, MatchesAnywhereIgnoringCaseAndDiacritics) {
  const std::vector<std::string> entries = {"Rock music", "jazz", "rockets", "Röck", "paper"};
  EXPECT_EQ(RecentSearchesStore::filter(entries, "rock"), (std::vector<std::string>{"Rock music", "rockets", "Röck"}));
  EXPECT_EQ(RecentSearchesStore::filter(entries, "RÖCK"), (std::vector<std::string>{"Rock music", "rockets", "Röck"}));
  // An empty text matches nothing here, although it is contained in every string.
  EXPECT_TRUE(RecentSearchesStore::filter(entries, "").empty());
  // The percent sign is an ordinary character, not a wildcard, and no entry holds one.
  EXPECT_TRUE(RecentSearchesStore::filter(entries, "%").empty());
}

}  // namespace
}  // namespace veltrin::testing
