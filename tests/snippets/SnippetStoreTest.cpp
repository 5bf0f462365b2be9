/*
 * Follows the settings from their source into the store and back. The store fills its settings on
 * first use, from the pasteboard or else from the bundled default, and load() then builds groups
 * and snippets from them, converting the legacy layout where needed. Cases either put text on the
 * pasteboard and let the store find it, or hand over a dictionary with useSettings(), and call
 * load() before looking at groups. Others add groups directly and test lookup or the writing back
 * of edits.
 */
#include <gtest/gtest.h>

#include "SXLogging.h"
#include "SnippetTestSupport.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/Pasteboard.h"
#include "support/env/BuildFolders.h"

namespace veltrin::testing {
namespace {

using platform::foundation::Array;
using platform::foundation::Dictionary;
using platform::foundation::Value;
using platform::ui::Pasteboard;

class SnippetStoreTest : public SnippetEngineTest {
 protected:
  // The held settings have to be dropped, because the store looks at the pasteboard again only
  // when it has none.
  void fromPasteboard(const std::string& text) {
    store().clearSettings();
    Pasteboard::pasteboardWithName("com.veltrin.snippets.settings", true)->setString(text);
  }
};

// Text that cannot be parsed logs an error before the default is used. An empty pasteboard, or a
// valid list whose top level is an array, leads to the default silently. A dictionary is taken
// whole and not merged with the default, which is why "groupsTE2" is absent in the first case and
// marks the default in the others.
TEST_F(SnippetStoreTest, SettingsComeFromThePasteboardElseTheBundledDefault) {
  SXLogging::logger().setLoggingEnabled(true);
  struct Case {
    std::string pasteboard;
    std::string source;  // "pasteboard", "default"
    bool logsError;
  } cases[] = {
      {xml(Value(Dictionary{{"PlaySound", Value(false)}})), "pasteboard", false},
      {"", "default", false},
      {"this is not a property list", "default", true},
      {xml(Value(Array{Value(1)})), "default", false},
      {std::string(300, '<'), "default", true},
  };
  for (const auto& c : cases) {
    fromPasteboard(c.pasteboard);
    ::testing::internal::CaptureStderr();
    // The reading happens inside this call, so the capture of the error stream has to surround it.
    auto& settings = store().settings();
    std::string log = ::testing::internal::GetCapturedStderr();
    if (c.source == "pasteboard") {
      EXPECT_FALSE(settings.get("PlaySound")->boolValue());
      EXPECT_FALSE(settings.contains("groupsTE2"));
    } else {
      EXPECT_TRUE(settings.contains("groupsTE2")) << c.pasteboard.substr(0, 40);
    }
    EXPECT_EQ(log.find("Error creating settings dictionary from pasteboard") != std::string::npos, c.logsError)
        << c.pasteboard.substr(0, 40);
  }
}

// The text is well formed, with 300 dictionaries opened and closed around one string, so it is the
// depth that gets it refused. The five snippets counted at the end are those of the bundled
// default.
TEST_F(SnippetStoreTest, DeeplyNestedPasteboardTextIsRefused) {
  std::string nested;
  for (int i = 0; i < 300; ++i) nested += "<dict><key>k</key>";
  nested += "<string>x</string>";
  for (int i = 0; i < 300; ++i) nested += "</dict>";
  fromPasteboard("<?xml version=\"1.0\"?><plist version=\"1.0\">" + nested + "</plist>");
  SXLogging::logger().setLoggingEnabled(true);
  ::testing::internal::CaptureStderr();
  const auto& settings = store().settings();
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("Error creating settings dictionary from pasteboard"),
            std::string::npos);
  EXPECT_FALSE(settings.contains("k"));
  EXPECT_TRUE(settings.contains("groupsTE2"));  // the bundled default instead
  store().load();
  EXPECT_EQ(store().totalNumberOfSnippets(), 5u);
}

// Pointing the resources folder at the temporary home leaves no default to be found, and the
// fixture has emptied the pasteboard. The variable belongs to the whole process, so the last line
// puts it back for later cases.
TEST_F(SnippetStoreTest, WithoutPasteboardOrDefaultTheSettingsAreEmpty) {
  ::setenv("VELTRIN_RESOURCES", home_->path().c_str(), 1);
  store().clearSettings();
  EXPECT_TRUE(store().settings().empty());
  store().load();
  EXPECT_TRUE(store().snippetGroups().empty());
  ::setenv("VELTRIN_RESOURCES", buildResources().c_str(), 1);
}

TEST_F(SnippetStoreTest, BundledDefaultLoadsItsSnippets) {
  fromPasteboard("");
  store().load();
  ASSERT_EQ(store().snippetGroups().size(), 1u);
  for (const char* abbreviation : {";ty", ";date", ";tmrw", ";time", ";sig"})
    EXPECT_TRUE(store().hasValidSnippetFor(abbreviation)) << abbreviation;
  // What words begin with sets nothing off.
  for (const char* start : {"ty", "sig", "da", "tm", "ti"}) EXPECT_FALSE(store().hasValidSnippetFor(start)) << start;
}

// The two old lists become groups with fixed identifiers. A record's own UUID and Mode carry over,
// while its "-" entry is dropped even from the old list that stays in the settings. Closing marks
// are interpreted too: "%-" sets shouldAbandonDelimiter and "%<" goes into cursor.
TEST_F(SnippetStoreTest, LegacyLayoutIsConvertedOnceWithTheFixedGroups) {
  Dictionary legacy{{"Snippets", Value(Array{Value(Dictionary{{"Abbreviation", Value("ty")},
                                                              {"Plain Text", Value("thank you%-")},
                                                              {"-", Value("dropped")},
                                                              {"UUID", Value("11111111-2222-4333-8444-555555555555")}}),
                                             Value(Dictionary{{"Abbreviation", Value("hm")},
                                                              {"Plain Text", Value("Dear %<")}})})},
                    {"Remote Snippets", Value(Array{Value(Dictionary{{"Abbreviation", Value("rm")},
                                                                     {"Plain Text", Value("remote")},
                                                                     {"Mode", Value(1)}})})}};
  useSettings(legacy);
  store().load();
  const auto& settings = store().settings();
  EXPECT_TRUE(settings.contains("Snippets Imported"));
  ASSERT_EQ(store().snippetGroups().size(), 2u);
  auto main = store().groupByUUID("E76780C2-9039-40E3-B611-A9E7A0E95FDE");
  auto remote = store().groupByUUID("EB899C03-B792-400D-B71D-1084AE23BC40");
  ASSERT_TRUE(main && remote);
  EXPECT_EQ(main->name(), "Expansion Snippets");
  EXPECT_EQ(remote->name(), "Additional Snippets");
  ASSERT_EQ(main->snippets().size(), 2u);
  EXPECT_EQ(main->snippets()[0]->uuidString(), "11111111-2222-4333-8444-555555555555");
  EXPECT_TRUE(main->snippets()[0]->shouldAbandonDelimiter);  // its stored text still ends in "%-"
  EXPECT_EQ(main->snippets()[1]->cursor, std::vector<std::string>{"<"});
  EXPECT_EQ(remote->snippets()[0]->storedAbbreviationMode(), 1);
  EXPECT_FALSE(settings.get("Snippets")->asArray()->at(0).asDictionary()->contains("-"));
  // A second load converts nothing again.
  store().load();
  // Two main snippets and one remote one make 3; converting again would raise the count.
  EXPECT_EQ(store().totalNumberOfSnippets(), 3u);
}

// Cursor marks count only at the end of the text, where a "%+" or "%-" may still follow them. In
// "Dear %%<" the doubled percent sign is a literal one, so no mark is found, and a "%|" in
// mid-text leaves the list empty although "%<" ends the text. For "x%>%v" both the list and the
// stored text come out with v first.
TEST_F(SnippetStoreTest, TrailingMarksAreFoundAndKept) {
  struct Case {
    std::string text;
    std::vector<std::string> cursor;
    std::string stored;
  } cases[] = {
      {"Dear %<", {"<"}, "Dear %<"},
      {"Dear %%<", {}, "Dear %%<"},
      {"a %| b %<", {}, "a %| b %<"},
      {"x%>%v", {"v", ">"}, "x%v%>"},
      {"x%^%-", {"^"}, "x%^%-"},
      {"x%<%+", {"<"}, "x%<%+"},
      {"plain", {}, "plain"},
  };
  for (const auto& c : cases) {
    useSettings(snippetSettings({{"ab", c.text}}));
    store().load();
    auto s = store().snippetGroups().at(0)->snippets().at(0);
    EXPECT_EQ(s->cursor, c.cursor) << c.text;
    EXPECT_EQ(s->plainText().value_or(""), c.stored) << c.text;
  }
}

// The typed text ends in both "w" and "tmrw". The longer one is answered although "w" stands in
// the earlier group. When two groups share an abbreviation, both snippets come back in the order
// of their groups.
TEST_F(SnippetStoreTest, LookupAnswersTheLongestAbbreviationInGroupOrder) {
  addGroup({{"w", "week"}}, 2, "first");
  addGroup({{"tmrw", "tomorrow"}}, 0, "second");
  auto found = store().snippetsForAbbreviation(std::string_view("see you tmrw"));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->abbreviation(), "tmrw");

  store().setFilteredSnippetGroups({});
  auto first = addGroup({{"sig", "one"}});
  auto second = addGroup({{"sig", "two"}});
  found = store().snippetsForAbbreviation(std::string_view("sig"));
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0]->plainText().value_or(""), "one");
  EXPECT_EQ(found[1]->plainText().value_or(""), "two");
}

// "a" has a snippet but is too short, and "ab" followed by a line break fails because of the white
// space. "xab" passes because it ends in "ab".
TEST_F(SnippetStoreTest, ValidSnippetNeedsTwoCharactersWithoutBlanks) {
  addGroup({{"a", "x"}, {"ab", "y"}}, 2);
  struct Case {
    std::string text;
    bool valid;
  } cases[] = {{"a", false}, {"a b", false}, {"ab", true}, {"xab", true}, {"ab\n", false}, {"zz", false}, {"", false}};
  for (const auto& c : cases) EXPECT_EQ(store().hasValidSnippetFor(c.text), c.valid) << c.text;
}

// Group A lists five entries, but "missing" and 5 match no record, which leaves three. Two records
// share U3 and the later one wins. B stays empty because A has already taken U1 and U3. The third
// group survives with its unusable name and list, while the bare 42 is dropped, so three groups
// remain. U4 belongs to no group and cannot be found.
TEST_F(SnippetStoreTest, DamagedSettingsLoadWhatCanBeRead) {
  Array records{Value(Dictionary{{"abbreviation", Value("ok")}, {"plainText", Value("fine")}, {"uuidString", Value("U1")}}),
                Value(Dictionary{{"abbreviation", Value(7)}, {"plainText", Value(Array{})}, {"uuidString", Value("U2")}}),
                Value("not a record"),
                Value(Dictionary{{"abbreviation", Value("dup")}, {"plainText", Value("first")}, {"uuidString", Value("U3")}}),
                Value(Dictionary{{"abbreviation", Value("dup")}, {"plainText", Value("second")}, {"uuidString", Value("U3")}}),
                Value(Dictionary{{"abbreviation", Value("orphan")}, {"plainText", Value("x")}, {"uuidString", Value("U4")}})};
  Array groups{Value(Dictionary{{"name", Value("A")}, {"snippetUUIDs", Value(Array{Value("U1"), Value("U2"), Value("U3"), Value("missing"), Value(5)})}}),
               Value(Dictionary{{"name", Value("B")}, {"snippetUUIDs", Value(Array{Value("U1"), Value("U3")})}}),
               Value(Dictionary{{"name", Value(3)}, {"snippetUUIDs", Value("not a list")}}),
               Value(42)};
  useSettings({{"Snippets Imported", Value(platform::foundation::DateValue{0})},
               {"groupsTE2", Value(groups)},
               {"snippetsTE2", Value(records)}});
  store().load();
  ASSERT_EQ(store().snippetGroups().size(), 3u);
  auto a = store().snippetGroups()[0];
  ASSERT_EQ(a->snippets().size(), 3u);
  EXPECT_EQ(a->snippets()[2]->plainText().value_or(""), "second");
  EXPECT_TRUE(store().snippetGroups()[1]->snippets().empty());
  EXPECT_EQ(store().snippetByUUID("U4"), nullptr);
  useSettings({{"Snippets Imported", Value(1)}, {"groupsTE2", Value("x")}, {"snippetsTE2", Value(3)}});
  store().load();
  EXPECT_TRUE(store().snippetGroups().empty());
}

// No save call is needed: the record from addGroup() and the one added here both show up in the
// settings, and the group is still listed once.
TEST_F(SnippetStoreTest, EditsAreWrittenBackIntoTheSettings) {
  auto group = addGroup({{"ab", "x"}});
  auto s = SXSnippet::create();
  s->setAbbreviation("cd");
  group->addSnippet(s);
  const auto* records = store().settings().get("snippetsTE2");
  ASSERT_TRUE(records && records->asArray());
  EXPECT_EQ(records->asArray()->size(), 2u);
  EXPECT_EQ(store().settings().get("groupsTE2")->asArray()->size(), 1u);
}

}  // namespace
}  // namespace veltrin::testing
