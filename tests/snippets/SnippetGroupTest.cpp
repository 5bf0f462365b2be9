/*
 * Checks that a group, its snippets and the store stay in step while snippets are added, edited,
 * copied, filtered and removed. Lookups go through the store with the typed text, and each group
 * answers from two tables, one for exact spelling and one that ignores case, so an edit made on a
 * snippet has to reach the tables of its group. Further tests send groups and snippets through
 * export files, sync records, archives and plists, and check which of identity, members and write
 * permission survive each route. A group has to be in the store before the lookups can find its
 * snippets.
 */
#include <gtest/gtest.h>

#include "SnippetTestSupport.h"
#include "platform/foundation/Text.h"

namespace veltrin::testing {
namespace {

using platform::foundation::Value;
namespace text = platform::foundation::text;

using SnippetGroupTest = SnippetEngineTest;

// Takes the text before the caret, which may be longer than the abbreviation: "a mail" can find
// "mail". Gives the abbreviation of the first match, or "-" when there is none.
std::string found(SXSnippetsController& store, const std::string& typed) {
  auto list = store.snippetsForAbbreviation(std::string_view(typed));
  return list.empty() ? "-" : list.front()->abbreviation();
}

TEST_F(SnippetGroupTest, ExpandAfterRuleDecidesWhatMayStandBeforeTheAbbreviation) {
  struct Case {
    // Mode 0 wants white space or the start of the text before the abbreviation, mode 1 also takes
    // punctuation but no letter or digit, and mode 2 takes anything. So "a.mail" fails in mode 0
    // and matches in mode 1, and an accented letter counts as a letter.
    unsigned expandAfter;
    std::string typed;
    std::string answer;
  } cases[] = {
      {0, "xmail", "-"},  {1, "xmail", "-"},  {2, "xmail", "mail"}, {0, "mail", "mail"}, {1, "mail", "mail"},
      {2, "mail", "mail"}, {0, "a mail", "mail"}, {1, "a.mail", "mail"}, {0, "a.mail", "-"}, {1, "1mail", "-"},
      {0, "a\nmail", "mail"}, {1, "\xC3\xA9mail", "-"},
  };
  for (const auto& c : cases) {
    // Groups from earlier rows have to go, or one with a looser rule would answer for the current
    // one.
    store().setFilteredSnippetGroups({});
    addGroup({{"mail", "x", 1}}, c.expandAfter);
    EXPECT_EQ(found(store(), c.typed), c.answer) << c.typed << " in mode " << c.expandAfter;
  }
}

TEST_F(SnippetGroupTest, CaseInsensitiveMatchWinsWithinAGroup) {
  // Mode 2 lets "ab" match behind the "x", so for "xab" both snippets qualify. The one that
  // ignores case wins although the other is longer.
  addGroup({{"ab", "x", 1}, {"xab", "y", 0}}, 2);
  EXPECT_EQ(found(store(), "xab"), "ab");
  EXPECT_EQ(found(store(), "XAB"), "ab");
}

TEST_F(SnippetGroupTest, ModeChangeMovesTheSnippetBetweenTables) {
  auto group = addGroup({{"Hi", "hello", 0}});
  auto s = group->snippets()[0];
  // This table is keyed by the exact spelling. The other one uses the lower-case form as key,
  // while the snippet itself keeps "Hi".
  EXPECT_EQ(group->sensitiveAbbrevs().count("Hi"), 1u);
  EXPECT_EQ(found(store(), "hi"), "-");
  // The change is made on the snippet alone; the entry has to leave one table and enter the other,
  // or the abbreviation would be found under both rules.
  s->setAbbreviationMode(1);
  EXPECT_EQ(group->sensitiveAbbrevs().size(), 0u);
  EXPECT_EQ(group->agnosticAbbrevs().count("hi"), 1u);
  EXPECT_EQ(found(store(), "hi"), "Hi");
  s->setAbbreviation("Yo");
  EXPECT_EQ(found(store(), "hi"), "-");
  EXPECT_EQ(found(store(), "YO"), "Yo");
}

TEST_F(SnippetGroupTest, AddedSnippetKeepsTheTablesInStepWhenEdited) {
  // Starts empty, so the snippet comes in through addSnippet, which has to set the link back to
  // the group. Without that link the later edit could not reach the tables.
  auto group = addGroup({});
  auto s = SXSnippet::create();
  s->setAbbreviation("brb");
  s->setPlainSnippetReplacement("be right back");
  group->addSnippet(s);
  EXPECT_EQ(s->group(), group);
  EXPECT_EQ(s->groupUUIDString(), group->uuidString());
  s->setAbbreviation("brb2");
  // The old key must be gone and not merely joined by the new one.
  EXPECT_EQ(found(store(), "brb"), "-");
  EXPECT_EQ(found(store(), "brb2"), "brb2");
  group->deleteSnippet(s);
  EXPECT_EQ(found(store(), "brb2"), "-");
}

TEST_F(SnippetGroupTest, MutableCopyIsANewWritableGroupWithNewSnippetIdentities) {
  auto group = addGroup({{"ab", "x"}, {"cd", "y", 1}}, 1, "Work");
  // The original is made read-only and given a source, so the checks below can tell that the copy
  // takes over neither.
  group->setWritable(false);
  group->setSource("https://example.com/work.snippetset");
  auto copy = group->mutableCopy();
  EXPECT_EQ(copy->name(), "Work copy");
  EXPECT_NE(copy->uuidString(), group->uuidString());
  EXPECT_TRUE(copy->writable());
  EXPECT_FALSE(copy->source().has_value());
  EXPECT_EQ(copy->expandAfterMode(), 1u);
  ASSERT_EQ(copy->snippets().size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_NE(copy->snippets()[i]->uuidString(), group->snippets()[i]->uuidString());
    EXPECT_EQ(copy->snippets()[i]->group(), copy);
    // The list of UUIDs has to follow the members in the same order, with the new identities and
    // not those of the original.
    EXPECT_EQ(copy->snippetUUIDs()[i], copy->snippets()[i]->uuidString());
  }
  EXPECT_EQ(copy->agnosticAbbrevs().count("cd"), 1u);
  EXPECT_EQ(copy->sensitiveAbbrevs().count("ab"), 1u);
}

TEST_F(SnippetGroupTest, ExportFileReadsBackElsewhereAndIntoTheStore) {
  auto group = addGroup({{"ty", "thank you"}, {"sig", "Best regards%|"}}, 2, "Export me");
  std::string path = home_->path() + "/export.snippetset";
  ASSERT_TRUE(group->exportTo(path));
  // Python's own plist reader is used, so the export is checked without this program's reading
  // code. The path goes to the shell without quotes and must not contain blanks.
  EXPECT_EQ(run("python3 -c \"import plistlib,sys;d=plistlib.load(open(sys.argv[1],'rb'));"
                "print(d['groupInfo']['groupName'],d['groupInfo']['expandAfterMode'],"
                "[s['abbreviation'] for s in d['snippetsTE2']])\" " + path),
            "Export me 2 ['ty', 'sig']");
  EXPECT_FALSE(group->exportTo(home_->path() + "/missing/folder/x.snippetset"));
  ASSERT_TRUE(store().appendSnippetsFromFile(path, 0, false));
  auto back = store().snippetGroups().back();
  EXPECT_EQ(back->name(), "Export me");
  EXPECT_EQ(back->expandAfterMode(), 2u);
  ASSERT_EQ(back->snippets().size(), 2u);
  EXPECT_EQ(back->snippets()[1]->plainText().value_or(""), "Best regards%|");
  // Importing the file gives the snippets new identities, so they do not clash with the originals
  // that are still in this store. The imported group is read-only.
  EXPECT_NE(back->snippets()[0]->uuidString(), group->snippets()[0]->uuidString());
  EXPECT_FALSE(back->writable());
}

TEST_F(SnippetGroupTest, DisplayFilterIgnoresCaseAndAccents) {
  auto group = addGroup({{"cafe", "a coffee"}, {"tea", "Caf\xC3\xA9 au lait"}, {"x", "y"}, {"", "no abbreviation"}});
  // The third snippet has the word in neither abbreviation nor text, so it can be found through
  // its label alone. The fourth has no abbreviation and is missing from the list even when the
  // filter is empty.
  group->snippets()[2]->setLabel("CAFÉ menu");
  struct Case {
    std::string filter;
    std::vector<std::string> abbreviations;
  } cases[] = {
      {"", {"cafe", "tea", "x"}},
      {"caf\xC3\xA9", {"cafe", "tea", "x"}},
      {"COFFEE", {"cafe"}},
      {"lait", {"tea"}},
      {"nothing", {}},
  };
  for (const auto& c : cases) {
    store().setFilter(c.filter);
    std::vector<std::string> got;
    for (const auto& s : group->filteredSnippets()) got.push_back(s->abbreviation());
    EXPECT_EQ(got, c.abbreviations) << c.filter;
  }
}

TEST_F(SnippetGroupTest, RemovalThroughTheStoreClearsTheTables) {
  auto group = addGroup({{"ab", "x"}, {"cd", "y", 1}});
  // Index 1 is the snippet in mode 1, so its removal is checked against the table that ignores
  // case; deleting the group covers the other one.
  std::string uuid = group->snippets()[1]->uuidString();
  EXPECT_EQ(store().snippetByUUID(uuid), group->snippets()[1]);
  // One call has to clear three places: the member list, the abbreviation table and the lookup by
  // UUID.
  store().removeSnippetWithUUID(uuid);
  EXPECT_EQ(group->snippets().size(), 1u);
  EXPECT_EQ(found(store(), "cd"), "-");
  EXPECT_EQ(store().snippetByUUID(uuid), nullptr);
  store().deleteGroup(group);
  EXPECT_TRUE(store().snippetGroups().empty());
  EXPECT_EQ(found(store(), "ab"), "-");
}

TEST_F(SnippetGroupTest, SyncRecordsCarryTheMembership) {
  auto group = addGroup({{"ab", "x"}}, 0, "Synced");
  auto s = group->snippets()[0];
  auto record = s->syncRecord();
  EXPECT_EQ(record.get("com.apple.syncservices.RecordEntityName")->stringValue(), "com.veltrin.snippets.snippet");
  // Membership is written on the snippet's side, as a list whose first element is the UUID of the
  // group.
  EXPECT_EQ((*record.get("group"))[std::size_t(0)].stringValue(), group->uuidString());
  auto back = SXSnippet::createWithSyncRecord(record);
  EXPECT_EQ(back->uuidString(), s->uuidString());
  EXPECT_EQ(back->abbreviation(), "ab");
  // Creating a snippet from a record does not join it to a group, even though the record names
  // one; that takes the update below.
  EXPECT_EQ(back->group(), nullptr);
  // Until here it has the same UUID and abbreviation as the snippet already in the group; both are
  // changed before the update.
  back->setUUIDString("00000000-0000-4000-8000-0000000000AA");
  back->setAbbreviation("zz");
  back->updateFromDictionary(record);  // joins the group named by the record
  EXPECT_EQ(back->group(), group);
  EXPECT_EQ(found(store(), "ab"), "ab");

  auto groupRecord = group->syncRecord();
  EXPECT_EQ(groupRecord.get("name")->stringValue(), "Synced");
  auto copy = SXSnippetGroup::createWithSyncRecord(groupRecord);
  EXPECT_EQ(copy->uuidString(), group->uuidString());
  copy->updateFromDictionary(groupRecord);
  // The group's record brings no members with it, since each snippet's own record names its group.
  EXPECT_EQ(copy->snippetUUIDs().size(), 0u);
}

// A new abbreviation through the group: the old one finds nothing, the new one finds the snippet in the
// table of its mode, the display list shows it and the settings hold it.
TEST_F(SnippetGroupTest, ChangingAnAbbreviationThroughTheGroup) {
  auto group = addGroup({{"ab", "x", 1}, {"cd", "y"}});
  auto s = group->snippets()[0];
  // Reading the display list before the edit matters: a list that has been built once must still
  // show the new abbreviation afterwards.
  ASSERT_EQ(group->filteredSnippets().size(), 2u);
  group->changeSnippet(s, "Zed");
  EXPECT_EQ(s->abbreviation(), "Zed");
  EXPECT_EQ(found(store(), "ab"), "-");
  EXPECT_EQ(found(store(), "ZED"), "Zed");
  // One entry in each table means that "Zed" has replaced "ab" instead of being added beside it.
  EXPECT_EQ(group->agnosticAbbrevs().size(), 1u);
  EXPECT_EQ(group->sensitiveAbbrevs().size(), 1u);
  std::vector<std::string> shown;
  for (const auto& member : group->filteredSnippets()) shown.push_back(member->abbreviation());
  EXPECT_NE(std::find(shown.begin(), shown.end(), "Zed"), shown.end());
  const auto* records = store().settings().get("snippetsTE2");
  // Stops the test here if the settings hold no list, since the next line would otherwise follow a
  // null pointer.
  ASSERT_TRUE(records && records->asArray());
  EXPECT_EQ((*records)[std::size_t(0)]["abbreviation"].stringValue(), "Zed");
}

// Archives restore what they hold and nothing more: no fresh identity or dates, no members or tables.
TEST_F(SnippetGroupTest, ArchivesRestoreOnlyWhatTheyHold) {
  auto group = addGroup({{"ab", "x"}}, 2, "Archived");
  auto snippet = group->snippets()[0];
  auto snippetBack = SXSnippet::createWithCoder(snippet->encodeWithCoder());
  EXPECT_EQ(snippetBack->uuidString(), snippet->uuidString());
  EXPECT_EQ(snippetBack->abbreviation(), "ab");
  EXPECT_EQ(snippetBack->plainText().value_or(""), "x");
  EXPECT_EQ(snippetBack->creationDate(), snippet->creationDate());
  // An empty archive gives an empty UUID, not a newly made one.
  EXPECT_TRUE(SXSnippet::createWithCoder({})->uuidString().empty());

  auto groupBack = SXSnippetGroup::createWithCoder(group->encodeWithCoder());
  EXPECT_EQ(groupBack->uuidString(), group->uuidString());
  EXPECT_EQ(groupBack->name(), "Archived");
  EXPECT_EQ(groupBack->expandAfterMode(), 2u);
  // The group remembers which snippets belong to it by UUID, but the snippets themselves are not
  // in the archive, so both the member list and the table are empty.
  EXPECT_EQ(groupBack->snippetUUIDs(), std::vector<std::string>{snippet->uuidString()});
  EXPECT_TRUE(groupBack->snippets().empty());
  EXPECT_TRUE(groupBack->sensitiveAbbrevs().empty());
}

TEST_F(SnippetGroupTest, RecordKeepsItsKeysInOrder) {
  auto group = addGroup({{"ab", "x"}});
  auto record = group->plist();
  // The comparison is by position, so adding or moving a key in the record breaks this test on
  // purpose.
  EXPECT_EQ(record.keys(), (std::vector<std::string>{"name", "snippetUUIDs", "uuidString", "writable",
                                                     "updateFrequency", "expanderExceptionsMode", "expandAfterMode",
                                                     "suggestAbbreviations"}));
  auto back = SXSnippetGroup::fromPlist(record);
  EXPECT_EQ(back->uuidString(), group->uuidString());
  // As with the archive, the record carries the UUIDs of the members, not the members.
  EXPECT_EQ(back->snippetUUIDs(), std::vector<std::string>{group->snippets()[0]->uuidString()});
}

}  // namespace
}  // namespace veltrin::testing
