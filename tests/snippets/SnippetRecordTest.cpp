/*
 * Checks one snippet record at a time: built by fromPlist() or create(), changed through its
 * setters and written out by plist(). Some getters compute an answer while a "stored" counterpart
 * gives the raw field, and the cases compare the two. Abbreviation errors also involve the shared
 * store, because an abbreviation is judged against the groups held there. The fixture stops the
 * clock at kFixedNow, so dates can be compared exactly.
 */
#include <gtest/gtest.h>

#include "SnippetTestSupport.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"

namespace veltrin::testing {
namespace {

using platform::foundation::Data;
using platform::foundation::Dictionary;
using platform::foundation::Value;

using SnippetRecordTest = SnippetEngineTest;

// An explicit snippetType wins, even 0 over flags 2. Without it, the 2 bit of flags gives type 3
// and takes precedence over the 1 bit, which gives 2, so flags 3 still gives 3. Formatted text
// without flags gives 1, plain text alone 0.
TEST_F(SnippetRecordTest, TypeIsDerivedFromFlagsAndFormattedText) {
  struct Case {
    Dictionary record;
    unsigned type;
  } cases[] = {
      {{{"flags", Value(2)}}, 3},
      {{{"flags", Value(3)}}, 3},
      {{{"flags", Value(1)}}, 2},
      {{{"richText", Value(Data{1, 2})}}, 1},
      {{{"plainText", Value("x")}}, 0},
      {{{"flags", Value(2)}, {"snippetType", Value(0)}}, 0},
  };
  for (const auto& c : cases) {
    auto s = SXSnippet::fromPlist(c.record);
    EXPECT_EQ(s->storedSnippetType(), c.type) << Value(c.record).description();
    EXPECT_EQ(s->snippetType(), 0u);
  }
}

// The expansion form loses a closing "%+" or "%-" but keeps its white space. The simplified form
// keeps the mark, trims the ends and turns the inner tab into a blank. A lone "%" is no mark and
// survives both.
TEST_F(SnippetRecordTest, TextForExpansionAndSimplifiedText) {
  struct Case {
    std::string text;
    std::string expansion;
    std::string simplified;
  } cases[] = {
      {"Hello%+", "Hello", "Hello%+"},
      {"Bye%-", "Bye", "Bye%-"},
      {"a\tb\n", "a\tb\n", "a b"},
      {"  \r\n x \t", "  \r\n x \t", "x"},
      {"", "", ""},
      {"%", "%", "%"},
  };
  for (const auto& c : cases) {
    auto s = SXSnippet::create();
    s->setPlainSnippetReplacement(c.text);
    EXPECT_EQ(s->plainSnippetReplacementWithSimplifications(false), c.expansion) << c.text;
    EXPECT_EQ(s->plainSnippetReplacementWithSimplifications(true), c.simplified) << c.text;
  }
}

TEST_F(SnippetRecordTest, ZeroCharactersAreRemovedWithTheirMark) {
  // The explicit length 5 is needed: built from the literal alone, the string would end at the
  // zero character, after "a".
  auto s = SXSnippet::fromPlist({{"plainText", Value(std::string("a\0b%+", 5))}});
  s->clearZeroCharacters();
  EXPECT_EQ(*s->plainText(), "ab");
}

TEST_F(SnippetRecordTest, GlobalIgnoreCaseAnswersModeOneWithoutChangingTheField) {
  auto s = SXSnippet::create();
  s->setAbbreviationMode(2);
  // The switch is static and outlives this snippet, so it is turned off again below. It overrides
  // the getter's answer, while the written record keeps 2.
  SXSnippet::setGlobalAbbreviationModeIgnoresCase(true);
  EXPECT_EQ(s->abbreviationMode(), 1);
  EXPECT_EQ(s->storedAbbreviationMode(), 2);
  EXPECT_EQ(s->plist().get("abbreviationMode")->intValue(), 2);
  SXSnippet::setGlobalAbbreviationModeIgnoresCase(false);
  EXPECT_EQ(s->abbreviationMode(), 2);
}

// A title runs from "%title:" to the next "%"; without that closing sign the whole text becomes
// the label. Line breaks turn into blanks, so the label stays on one line.
TEST_F(SnippetRecordTest, DefaultLabel) {
  struct Case {
    std::string text;
    std::string label;
  } cases[] = {
      {"%title:Greeting%Hello", "Greeting"},
      {"%title:no end", "%title:no end"},
      {"   ", "(White Space)"},
      {"line one\nline two", "line one line two"},
  };
  for (const auto& c : cases) {
    auto s = SXSnippet::create();
    s->setPlainSnippetReplacement(c.text);
    EXPECT_EQ(s->defaultLabel(), c.label) << c.text;
  }
}

// In mode 0 an abbreviation that begins another interferes with it, as "ab" does with "abc"; in
// mode 1 that pair is accepted. Letter case stops counting when either side has mode 1 or 2, so
// "AB" in mode 2 clashes with "ab" in mode 0, while the two coexist when both are 0.
TEST_F(SnippetRecordTest, AbbreviationsInterfereByExpanderModeAndCase) {
  const std::string inUse = "Error: The abbreviation \"ab\" is already in use!";
  struct Case {
    int expanderMode;
    std::string existing;
    int existingMode;
    std::string candidate;
    int candidateMode;
    std::string error;  // "" for none
  } cases[] = {
      {0, "abc", 0, "ab", 0, "Error: The abbreviations \"ab\" and \"abc\" interfere with each other!"},
      {1, "abc", 0, "ab", 0, ""},
      {0, "ab", 0, "ab", 0, inUse},
      {1, "ab", 0, "ab", 0, inUse},
      {1, "AB", 0, "ab", 1, "Error: The abbreviations \"ab\" and \"AB\" interfere with each other!"},
      {1, "AB", 2, "ab", 0, "Error: The abbreviations \"ab\" and \"AB\" interfere with each other!"},
      {1, "AB", 0, "ab", 0, ""},
      {0, "ABC", 1, "ab", 0, "Error: The abbreviations \"ab\" and \"ABC\" interfere with each other!"},
  };
  for (const auto& c : cases) {
    useSettings({{"Expander Mode", Value(c.expanderMode)}});
    store().setFilteredSnippetGroups({});
    addGroup({{c.existing, "x", c.existingMode}});
    auto error = SXSnippet::teSnippetErrorForAbbreviation(c.candidate, c.candidateMode, nullptr);
    EXPECT_EQ(error.value_or(""), c.error) << c.existing << " / " << c.candidate << " in mode " << c.expanderMode;
  }
}

TEST_F(SnippetRecordTest, WarningIsCachedUntilAnAbbreviationChanges) {
  auto group = addGroup({{"ab", "x"}, {"abc", "y"}});
  auto first = group->snippets()[0];
  EXPECT_FALSE(first->teHasValidSnippetAbbreviation());
  EXPECT_NE(first->teSnippetAbbreviationError(), "");
  // Asking the second snippet fills its own cached warning, and the edit below relies on that to
  // clear the first one's.
  auto second = group->snippets()[1];
  EXPECT_NE(second->teSnippetAbbreviationError(), "");
  second->setAbbreviation("zz");  // its own cached warning makes the store clear every warning
  EXPECT_TRUE(first->teHasValidSnippetAbbreviation());
}

// Values up to 2147483647 are kept. 2147483648 is bit 31 alone, and -1 has it set among the
// others, so both become 0 rather than being cut down to 32 bits.
TEST_F(SnippetRecordTest, FlagsWithBitThirtyOneAreStoredAsZero) {
  struct Case {
    long long flags;
    std::uint32_t stored;
  } cases[] = {{1, 1}, {2, 2}, {2147483647, 2147483647}, {2147483648LL, 0}, {4294967295LL, 0}, {-1, 0}};
  for (const auto& c : cases) {
    auto s = SXSnippet::create();
    s->setFlags(c.flags);
    EXPECT_EQ(s->flags(), c.stored) << c.flags;
  }
}

// Python's plistlib serves as the independent reader. The joined keys also pin the order in which
// fields are written, and the date shows the fixed instant in UTC, not in the fixture's zone.
TEST_F(SnippetRecordTest, RecordsReadBackByAnotherPropertyListReader) {
  auto s = SXSnippet::create();
  s->setAbbreviation("sig");
  s->setPlainSnippetReplacement("Best <regards> & \"caf\xC3\xA9\"");
  s->setLabel("Signature");
  s->setAbbreviationMode(2);
  s->setFlags(1);
  std::string path = writeFile("record.plist", xml(Value(s->plist())));
  std::string out = run("python3 -c \"import plistlib,sys;d=plistlib.load(open(sys.argv[1],'rb'));"
                        "print('|'.join([','.join(d.keys()),d['abbreviation'],d['plainText'],str(d['abbreviationMode']),"
                        "str(d['flags']),d['creationDate'].isoformat()]))\" " + path);
  EXPECT_EQ(out,
            "abbreviation,plainText,label,creationDate,modificationDate,abbreviationMode,uuidString,flags,useCount|"
            "sig|Best <regards> & \"caf\xC3\xA9\"|2|1|2026-03-14T15:09:26");
  auto back = SXSnippet::fromPlist(*platform::foundation::PropertyList::readFile(path)->asDictionary());
  EXPECT_EQ(back->plist(), s->plist());
}

TEST_F(SnippetRecordTest, CopiesKeepOrRenewTheIdentity) {
  auto group = addGroup({{"ab", "x"}});
  auto s = group->snippets()[0];
  auto same = s->copy();
  auto fresh = s->mutableCopy();
  EXPECT_EQ(same->uuidString(), s->uuidString());
  EXPECT_TRUE(same->isEqual(s.get()));
  EXPECT_EQ(same->group(), group);
  EXPECT_NE(fresh->uuidString(), s->uuidString());
  EXPECT_FALSE(fresh->isEqual(s.get()));
  EXPECT_EQ(fresh->abbreviation(), "ab");
}

TEST_F(SnippetRecordTest, ObservedEditsStampTheModificationDate) {
  auto s = SXSnippet::create();
  auto created = s->modificationDate();
  clock_->advance(60);
  s->setLabel("unobserved");
  EXPECT_EQ(s->modificationDate(), created);
  // The label change above came 60 seconds after creation and left the date alone; edits stamp it
  // only once the snippet is observed.
  s->observe();
  s->setPlainSnippetReplacement("changed");
  EXPECT_EQ(s->modificationDate().timeIntervalSince1970(), kFixedNow + 60);
}

TEST_F(SnippetRecordTest, DroppingTheFormattedTextTellsTheSettingsPane) {
  auto s = SXSnippet::fromPlist({{"richText", Value(Data{1})}, {"plainText", Value("x")}});
  int posted = 0;
  auto& center = platform::foundation::NotificationCenter::defaultCenter();
  // The handler holds a reference to the local counter and sits in the shared center, so it has to
  // be removed before the case ends.
  auto token = center.addObserver("SXPreferencePaneUpdateSnippetContent", s.get(),
                                  [&posted](const platform::foundation::Notification&) { ++posted; });
  s->setIsFormattedSnippet(true);
  EXPECT_TRUE(s->isFormattedSnippet());
  EXPECT_EQ(posted, 0);
  s->setIsFormattedSnippet(false);
  EXPECT_FALSE(s->isFormattedSnippet());
  EXPECT_EQ(*s->plainText(), "x");
  EXPECT_EQ(posted, 1);
  center.removeObserver(token);
}

// Each value of the wrong type is passed over on its own, and its field keeps what a new record
// has: here the current time and a generated identifier of 36 characters.
TEST_F(SnippetRecordTest, WrongValueTypesLeaveFieldsAsTheyWere) {
  auto s = SXSnippet::fromPlist({{"abbreviation", Value(12)},
                                 {"plainText", Value(Dictionary{{"x", Value(1)}})},
                                 {"abbreviationMode", Value("two")},
                                 {"creationDate", Value("yesterday")},
                                 {"uuidString", Value(5)}});
  EXPECT_EQ(s->abbreviation(), "");
  EXPECT_FALSE(s->plainText().has_value());
  EXPECT_EQ(s->storedAbbreviationMode(), 0);
  EXPECT_EQ(s->creationDate().timeIntervalSince1970(), kFixedNow);
  EXPECT_EQ(s->uuidString().size(), 36u);
}

}  // namespace
}  // namespace veltrin::testing
