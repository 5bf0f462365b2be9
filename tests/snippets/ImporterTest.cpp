/*
 * Feeds the snippet store delimited text files, other tools' dictionaries, downloads and saved
 * group records, and checks the group that comes out. A test writes a file or builds a dictionary,
 * calls one entry point of the store and then inspects the last group, because new groups are
 * appended; a download can instead take the place of an existing group. Refused input has to leave
 * the list of groups as it was, which the tests check by count or by comparing the group itself.
 * Messages are checked by turning logging on and capturing stderr around the call.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "SXLogging.h"
#include "SnippetTestSupport.h"

namespace veltrin::testing {
namespace {

using platform::foundation::Array;
using platform::foundation::Dictionary;
using platform::foundation::Value;

class ImporterTest : public SnippetEngineTest {
 protected:
  // Reads the group at the end of the list, so the store must hold at least one. A snippet without
  // plain text shows up as an empty string, the same as one whose text is empty.
  std::vector<std::pair<std::string, std::string>> lastGroup() {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const auto& s : store().snippetGroups().back()->snippets())
      pairs.emplace_back(s->abbreviation(), s->plainText().value_or(""));
    return pairs;
  }
  using Pairs = std::vector<std::pair<std::string, std::string>>;
};

TEST_F(ImporterTest, TextFilesGiveOneSnippetPerPairLine) {
  struct Case {
    std::string name;
    // A line counts when it splits into exactly two parts, so "a,b,c" is dropped. A tab takes
    // precedence over a comma, which keeps "be right back, soon" whole. Quotes have no special
    // meaning: they stay in the text, and the comma inside "quoted, text" makes that line one part
    // too many. Windows line ends and the Unicode line separator also end a line, and the last
    // line needs no end at all.
    std::string content;
    // An empty file still succeeds and gives a group without snippets.
    Pairs snippets;
  } cases[] = {
      {"list.csv", "ty,thank you\na,b,c\n", {{"ty", "thank you"}}},
      {"list.txt", "sig\tBest regards\n", {{"sig", "Best regards"}}},
      {"list.tsv", " brb \tbe right back, soon\r\nomw,on my way", {{"brb", "be right back, soon"}, {"omw", "on my way"}}},
      {"list.text", "x,\"quoted, text\"\n\"q\",\"r\"", {{"\"q\"", "\"r\""}}},
      {"list.rtf", "a,b\xE2\x80\xA8" "c,d", {{"a", "b"}, {"c", "d"}}},
      {"empty.csv", "", {}},
      {"binary.txt", std::string("\0\xFF\xFE,\x01", 5), {{"", "\x01"}}},
  };
  for (const auto& c : cases) {
    std::string path = writeFile(c.name, c.content);
    EXPECT_TRUE(store().appendSnippetsFromFile(path, 1, false)) << c.name;
    auto group = store().snippetGroups().back();
    // The group takes the file name up to the first dot.
    EXPECT_EQ(group->name(), c.name.substr(0, c.name.find('.'))) << c.name;
    Pairs got = lastGroup();
    // For the binary content just the number of snippets is checked, and the row leaves the loop
    // before its text would be compared.
    if (c.name == "binary.txt") {
      ASSERT_EQ(got.size(), 1u);
      continue;
    }
    EXPECT_EQ(got, c.snippets) << c.name;
    // The 1 passed to the import as mode ends up on each snippet.
    for (const auto& s : group->snippets()) EXPECT_EQ(s->storedAbbreviationMode(), 1);
  }
}

TEST_F(ImporterTest, TypinatorDataMapsCodesAndFailsWholeOnPictures) {
  SXLogging::logger().setLoggingEnabled(true);
  // Letter case matters in these codes: {M} is the month and {m} the minute. In the second entry
  // "{D}.{M}.{YY} {h24}:{m}" turns into "%e.%1m.%y %H:%M".
  Dictionary good{{"Abbreviations",
                   Value(Array{Value(Dictionary{{"Abbreviation", Value("dd")}, {"Expansion", Value("{YYYY}-{MM}-{DD}")}}),
                               Value(Dictionary{{"Abbreviation", Value("d1")}, {"Expansion", Value("{D}.{M}.{YY} {h24}:{m}")},
                                                {"Case", Value("ignore")}}),
                               Value(Dictionary{{"Abbreviation", Value("wk")}, {"Expansion", Value("{WW} {W} {NN} {N} {h12}{a}{s}")},
                                                {"Case", Value("apply")}})})}};
  ASSERT_TRUE(store().appendSnippetsFromDictionary(good, 0, false, "Typed"));
  EXPECT_EQ(lastGroup(), (Pairs{{"dd", "%Y-%m-%d"}, {"d1", "%e.%1m.%y %H:%M"}, {"wk", "%A %a %B %b %I%p%S"}}));
  auto group = store().snippetGroups().back();
  EXPECT_TRUE(group->writable());
  // The entry's own Case value wins over the mode 0 passed in: "ignore" gives 1 and "apply" gives
  // 2.
  EXPECT_EQ(group->snippets()[1]->storedAbbreviationMode(), 1);
  EXPECT_EQ(group->snippets()[2]->storedAbbreviationMode(), 2);

  std::size_t groups = store().snippetGroups().size();
  // The first entry is usable and the second has a picture. One such entry refuses the whole
  // import, so "ok" must not arrive either and the group count stays.
  Dictionary bad{{"Abbreviations", Value(Array{Value(Dictionary{{"Abbreviation", Value("ok")}, {"Expansion", Value("x")}}),
                                              Value(Dictionary{{"Abbreviation", Value("pic")}, {"Picture", Value("p.png")},
                                                               {"Expansion", Value("x")}})})}};
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(store().appendSnippetsFromDictionary(bad, 0, false, "Bad"));
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("[Snippets] 1 error(s) while importing Typinator data"),
            std::string::npos);
  EXPECT_EQ(store().snippetGroups().size(), groups);
}

TEST_F(ImporterTest, ListEntriesMapDateMarkersAndOffsets) {
  // One pair of arrows encloses date offsets, the other a date pattern. Both spellings of the keys
  // are accepted, the long "abbreviation" and "expansion" and the short "abbr" and "exp".
  Dictionary d{{"entries",
                Value(Array{Value(Dictionary{{"abbreviation", Value("tm")},
                                             {"expansion", Value("\xE2\x87\xA5" "1d-2h\xE2\x87\xA4" "due \xE2\x86\x92" "EEEE\xE2\x86\x90")}}),
                            Value(Dictionary{{"abbr", Value("nw")}, {"exp", Value("\xE2\x87\xA5" "2w\xE2\x87\xA4" "x")}}),
                            Value(Dictionary{{"abbr", Value("ds")}, {"exp", Value("\xE2\x86\x92{dateStyle=1;}\xE2\x86\x90")}})})}};
  ASSERT_TRUE(store().appendSnippetsFromDictionary(d, 0, false, "List"));
  auto got = lastGroup();
  ASSERT_EQ(got.size(), 3u);
  // Each offset inside the arrows becomes a macro of its own, with a plus sign added where the
  // source had none.
  EXPECT_EQ(got[0].second, "%@+1D%%@-2h%due %date:EEEE%");
  // Two weeks are written as 2 x 7 = 14, with the unit letter kept.
  EXPECT_EQ(got[1].second, "%@+14w%x");
  EXPECT_EQ(got[2].second, "%date:M/d/yy%");
  // Groups from this format come in read-only, whereas the Typinator import with the same
  // arguments gives a writable one.
  EXPECT_FALSE(store().snippetGroups().back()->writable());
}

TEST_F(ImporterTest, TypoListsAndLegacyAndUnknownDictionaries) {
  // The pairs sit three levels deep, and the typo is the key. Blanks around it are trimmed, so "
  // teh " is stored as "teh".
  Dictionary typos{{"modifications", Value(Dictionary{{"typos", Value(Dictionary{{"custom", Value(Dictionary{
                                                                                  {" teh ", Value("the")}, {"adn", Value("and")}})}})}})}};
  ASSERT_TRUE(store().appendSnippetsFromDictionary(typos, 0, false, "Typos"));
  EXPECT_EQ(lastGroup(), (Pairs{{"teh", "the"}, {"adn", "and"}}));
  Dictionary legacy{{"Snippets", Value(Array{Value(Dictionary{{"Abbreviation", Value("ty")}, {"Plain Text", Value("thank you")},
                                                              {"UUID", Value("KEEP-ME-NOT")}})})}};
  // Passing true here asks for a copy: the name gains " copy" and the UUID in the file is not
  // taken over.
  ASSERT_TRUE(store().appendSnippetsFromDictionary(legacy, 0, true, "Old"));
  auto group = store().snippetGroups().back();
  EXPECT_EQ(group->name(), "Old copy");
  EXPECT_NE(group->snippets()[0]->uuidString(), "KEEP-ME-NOT");
  std::size_t groups = store().snippetGroups().size();
  EXPECT_FALSE(store().appendSnippetsFromDictionary({{"something", Value(1)}}, 0, false, "x"));
  // An empty typo list is refused, unlike an empty text file, which gives an empty group.
  EXPECT_FALSE(store().appendSnippetsFromDictionary(
      {{"modifications", Value(Dictionary{{"typos", Value(Dictionary{{"custom", Value(Dictionary{})}})}})}}, 0, false, "x"));
  EXPECT_EQ(store().snippetGroups().size(), groups);
}

TEST_F(ImporterTest, OtherToolClippingsAndFileDispatch) {
  // Symbols in the clipping text stand for the clipboard macro, a tab and a return. The second
  // entry has no text and is left out.
  std::string clippings = xml(Value(Dictionary{{"Clippings", Value(Array{
      Value(Dictionary{{"Abbreviation", Value(" hi ")}, {"Plain Text", Value("Hi \xE2\x8C\x98\xE2\x96\xB6" "end\xE2\x8F\x8E")}}),
      Value(Dictionary{{"Abbreviation", Value("none")}})})}}));
  ASSERT_TRUE(store().appendSnippetsFromFile(writeFile("mine.typeit4me", clippings), 0, false));
  EXPECT_EQ(lastGroup(), (Pairs{{"hi", "Hi %clipboard\tend\r"}}));
  std::size_t groups = store().snippetGroups().size();
  // The same content under an extension the store does not handle: the call still answers true but
  // adds nothing, so true alone does not prove that a group was added.
  EXPECT_TRUE(store().appendSnippetsFromFile(writeFile("other.bin", clippings), 0, false));
  EXPECT_EQ(store().snippetGroups().size(), groups);

  SXLogging::logger().setLoggingEnabled(true);
  struct Case {
    std::string name;
    std::string content;
  } bad[] = {{"empty.plist", ""}, {"binary.snippetset", std::string("\x00\x01\x02\xFF", 4)},
             {"list.plist", xml(Value(Array{Value(1)}))}, {"missing.snipset", ""}};
  for (const auto& c : bad) {
    // The missing file must not be written, so its path is put together by hand. It has to produce
    // the same message as a file with unusable content.
    std::string path = c.name == "missing.snipset" ? home_->path() + "/missing.snipset" : writeFile(c.name, c.content);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(store().appendSnippetsFromFile(path, 0, false)) << c.name;
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("is not a valid settings dictionary"), std::string::npos);
  }
  std::string folder = home_->path() + "/folder.plist";  // cannot be read as a file, even by root
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  EXPECT_FALSE(store().appendSnippetsFromFile(folder, 0, false));
  EXPECT_EQ(store().snippetGroups().size(), groups);
  EXPECT_FALSE(store().importSnippetsFromFiles({home_->path() + "/nothing.plist"}, 0));
}

TEST_F(ImporterTest, DownloadReplacesAGroupInPlace) {
  // Three groups, with the one to replace in the middle, so that a group appended at the end or a
  // disturbed neighbour would show.
  auto first = addGroup({{"aa", "x"}}, 0, "First");
  auto old = addGroup({{"bb", "y"}}, 0, "Old");
  auto last = addGroup({{"cc", "z"}}, 0, "Last");
  old->setUpdateFrequency(7);
  std::string path = writeFile("download.csv", "ty,thank you\n");
  ASSERT_TRUE(store().addGroupFromDownload({"https://example.com/list.csv"}, path, old));
  // The downloaded file is deleted after use; the failing download further down checks the same,
  // so a caller cannot read it again in either case.
  EXPECT_NE(::access(path.c_str(), F_OK), 0);
  ASSERT_EQ(store().snippetGroups().size(), 3u);
  auto group = store().snippetGroups()[1];
  // The new group takes over the UUID and the update frequency of the old one, while its source,
  // type, date and read-only state come from the download.
  EXPECT_EQ(group->uuidString(), old->uuidString());
  EXPECT_EQ(group->updateFrequency(), 7u);
  EXPECT_EQ(group->source().value_or(""), "https://example.com/list.csv");
  EXPECT_EQ(group->sourceType(), 3u);
  EXPECT_FALSE(group->writable());
  // The update time is the test clock's fixed instant, so exact comparison works.
  EXPECT_EQ(group->lastUpdate()->timeIntervalSince1970(), kFixedNow);
  EXPECT_EQ(store().snippetGroups()[2], last);
  EXPECT_EQ(store().snippetsForAbbreviation(std::string_view("ty")).size(), 1u);

  std::string broken = writeFile("broken.plist", "<plist><dict>");
  EXPECT_FALSE(store().addGroupFromDownload({"https://example.com/b"}, broken, first));
  EXPECT_NE(::access(broken.c_str(), F_OK), 0);
  // A failed download leaves the very same group object in its place.
  EXPECT_EQ(store().snippetGroups()[0], first);
}

TEST_F(ImporterTest, GroupFilesAndRecordsAddGroups) {
  std::string path = writeFile("shared.csv", "ty,thank you\n");
  ASSERT_TRUE(store().addGroupFromFile(path, false));
  auto group = store().snippetGroups().back();
  EXPECT_EQ(group->source().value_or(""), "file://" + path);
  // A local file is recorded as type 2 with a file URL as source, where the download above gives
  // 3.
  EXPECT_EQ(group->sourceType(), 2u);
  EXPECT_FALSE(group->writable());

  // The explicit length 3 keeps the zero byte in the string; without it the text would end after
  // "a".
  auto source = addGroup({{"sig", "Regards%<"}, {"zz", std::string("a\0b", 3)}}, 1, "Record");
  Dictionary record = source->plistWithSnippets();
  // Empties the store, so the group read from the record does not meet its original, which has the
  // same UUID.
  store().setFilteredSnippetGroups({});
  ASSERT_TRUE(store().addGroupFromPlist(record));
  auto back = store().snippetGroups().back();
  EXPECT_TRUE(back->writable());
  // A record restores the group itself, so identity and writability survive, unlike in the imports
  // above.
  EXPECT_EQ(back->uuidString(), source->uuidString());
  ASSERT_EQ(back->snippets().size(), 2u);
  // The mark at the end of "Regards%<" is picked out into the cursor list when the snippet is
  // read.
  EXPECT_EQ(back->snippets()[0]->cursor, std::vector<std::string>{"<"});
  // The zero byte is dropped on the way through the record and the characters around it stay.
  EXPECT_EQ(back->snippets()[1]->plainText().value_or(""), "ab");
  EXPECT_EQ(back->snippets()[0]->group(), back);

  // An entry list with nothing in it is still a known format, so a group is added under the given
  // name.
  ASSERT_TRUE(store().addGroupFromData(xml(Value(Dictionary{{"entries", Value(Array{})}})), "From data"));
  EXPECT_EQ(store().snippetGroups().back()->name(), "From data");
  EXPECT_FALSE(store().addGroupFromData("garbage", "x"));
}

}  // namespace
}  // namespace veltrin::testing
