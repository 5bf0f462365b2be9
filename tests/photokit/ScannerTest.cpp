// The chunk scanner: what each construct becomes, the window rules, partial scans and the infos.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Chunk.h"
#include "HTMLString.h"
#include "MarkupParser.h"
#include "TagChunk.h"
#include "platform/foundation/Text.h"

namespace veltrin {
namespace {

namespace text = platform::foundation::text;

// Copies what the tests compare out of the chunk, so the results can be read after the scan has
// ended.
struct Seen {
  std::string kind;
  std::uint32_t location;
  std::uint32_t length;
  std::string text;
};

// Records the infos instead of logging them.
class InfoRecorder : public MarkupParser {
 public:
  // Puts the index in front, so that one string checks both the place and the wording, as in
  // "2:Unable to parse '< y' as tag".
  void info(const std::string& message, int index) override { infos.push_back(std::to_string(index) + ":" + message); }
  std::vector<std::string> infos;
};

struct Scan {
  std::vector<Seen> chunks;
  std::vector<std::string> infos;
  std::int32_t index = 0;
};

// Runs one scan and gathers the chunks, the infos and the index. The index goes in as the starting
// place and comes back as the place where the scan ended, so a later scan can resume from it.
Scan scan(const std::u16string& source, bool partial, std::int32_t start = 0, std::size_t stopAfter = SIZE_MAX) {
  Scan result;
  auto shared = std::make_shared<std::u16string>(source);
  InfoRecorder infos;
  result.index = start;
  parseHTML(
      shared,
      [&](Chunk& chunk, void*) {
        // Text of 64 units or more is left empty; tests with long input check the lengths instead.
        result.chunks.push_back({chunk.kind(), chunk.range().location, chunk.range().length,
                                 chunk.range().length < 64 ? chunk.description() : ""});
        // False asks the scanner to stop. The chunk is recorded first, so stopAfter counts the one
        // that ends the scan.
        return result.chunks.size() < stopAfter;
      },
      nullptr, &result.index, partial, &infos);
  result.infos = infos.infos;
  return result;
}

Scan scan(std::string_view utf8, bool partial = false) { return scan(text::toUtf16(utf8), partial); }

TEST(ScannerTest, EachConstructBecomesItsChunk) {
  struct Case {
    const char* source;
    std::vector<std::pair<std::string, std::string>> chunks;  // kind, text
  };
  // A tag ends at the first '>', even inside quotes, and a comment at the first "-->", so neither
  // nests; a doctype's brackets do protect the '>' within them. Constructs with nothing inside,
  // and a doctype in small letters, stay text. Text from a failed opener runs on to the next '<'
  // or '&': "<<<&&&" gives six chunks, "x < y" gives two.
  const std::vector<Case> cases = {
      {"", {}},
      {"<p class=\"a>b\">x</p>",
       {{ChunkKindTag, "<p class=\"a>"}, {ChunkKindText, "b\">x"}, {ChunkKindTag, "</p>"}}},
      {"a<!-- c -->b", {{ChunkKindText, "a"}, {ChunkKindComment, "<!-- c -->"}, {ChunkKindText, "b"}}},
      {"<![CDATA[x<y]]>", {{ChunkKindCData, "<![CDATA[x<y]]>"}}},
      {"<?xml version=\"1.0\"?><a/>", {{ChunkKindPI, "<?xml version=\"1.0\"?>"}, {ChunkKindTag, "<a/>"}}},
      {"<!DOCTYPE html><html>", {{ChunkKindDoctype, "<!DOCTYPE html>"}, {ChunkKindTag, "<html>"}}},
      {"<!DOCTYPE d [<!ENTITY e 'x'> %p; ]>z", {{ChunkKindDoctype, "<!DOCTYPE d [<!ENTITY e 'x'> %p; ]>"}, {ChunkKindText, "z"}}},
      {"a&amp;b&#x41;", {{ChunkKindText, "a"}, {ChunkKindEntity, "&amp;"}, {ChunkKindText, "b"}, {ChunkKindEntity, "&#x41;"}}},
      {"<!---->", {{ChunkKindText, "<!---->"}}},
      {"<?>", {{ChunkKindText, "<?>"}}},
      {"&;", {{ChunkKindText, "&;"}}},
      {"<!DOCTYPE>", {{ChunkKindText, "<!DOCTYPE>"}}},
      {"<!doctype html>", {{ChunkKindText, "<!doctype html>"}}},
      {"x < y", {{ChunkKindText, "x "}, {ChunkKindText, "< y"}}},
      {"AT&T", {{ChunkKindText, "AT"}, {ChunkKindText, "&T"}}},
      {"<<<&&&", {{ChunkKindText, "<"}, {ChunkKindText, "<"}, {ChunkKindText, "<"}, {ChunkKindText, "&"},
                   {ChunkKindText, "&"}, {ChunkKindText, "&"}}},
      {"<!-- a <!-- b --> c -->", {{ChunkKindComment, "<!-- a <!-- b -->"}, {ChunkKindText, " c -->"}}},
  };
  for (const auto& c : cases) {
    Scan result = scan(c.source);
    std::vector<std::pair<std::string, std::string>> seen;
    for (const auto& chunk : result.chunks) seen.emplace_back(chunk.kind, chunk.text);
    EXPECT_EQ(seen, c.chunks) << c.source;
    // A complete scan ends at the end of the text, counted in UTF-16 units and not in bytes.
    EXPECT_EQ(result.index, static_cast<std::int32_t>(text::utf16Length(c.source))) << c.source;
  }
}

TEST(ScannerTest, LongTextsAreReadInWindows) {
  // Plain text crosses windows as separate text chunks.
  Scan plain = scan(std::u16string(130000, u'a'), false);
  // A window is 60,000 units: 130,000 = 60,000 + 60,000 + 10,000.
  ASSERT_EQ(plain.chunks.size(), 3u);
  EXPECT_EQ(plain.chunks[0].length, 60000u);
  EXPECT_EQ(plain.chunks[1].length, 60000u);
  EXPECT_EQ(plain.chunks[2].length, 10000u);
  EXPECT_EQ(plain.index, 130000);

  // A tag cut by the window boundary is read again whole from its '<' in the next window.
  std::u16string cut = std::u16string(59998, u'a') + u"<b>x</b>";
  Scan tags = scan(cut, false);
  // The first window covers units 0 to 59,999, so it sees '<' and 'b' but not the '>' at 60,000.
  // It gives just the 59,998 letters before the tag; then come the tag, "x" and the closing tag.
  ASSERT_EQ(tags.chunks.size(), 4u);
  EXPECT_EQ(tags.chunks[1].kind, ChunkKindTag);
  EXPECT_EQ(tags.chunks[1].location, 59998u);
  EXPECT_EQ(tags.chunks[1].text, "<b>");

  // A comment longer than a window ends the scan at its '<', even in a complete scan, and says so.
  std::u16string longComment = u"ab<!--" + std::u16string(70000, u'c') + u"-->z";
  Scan comment = scan(longComment, false);
  ASSERT_EQ(comment.chunks.size(), 1u);
  EXPECT_EQ(comment.chunks[0].text, "ab");
  // The comment is 4 + 70,000 + 3 units long, so no window can hold it. The index stays on its
  // '<', and the "z" after it is not reached.
  EXPECT_EQ(comment.index, 2);
  ASSERT_EQ(comment.infos.size(), 1u);
  EXPECT_EQ(comment.infos[0].substr(0, 2), "2:");

  // A unit 0 ends the scan like the end of the text.
  std::u16string withZero = u"ab";
  // Added by itself because a literal appended as a pointer ends at its first zero unit.
  withZero.push_back(0);
  withZero += u"<p>";
  Scan zero = scan(withZero, false);
  ASSERT_EQ(zero.chunks.size(), 1u);
  // The index rests on the zero, and the tag behind it is not read.
  EXPECT_EQ(zero.index, 2);
  EXPECT_EQ(zero.infos.size(), 1u);
}

TEST(ScannerTest, UnparseableConstructsInACompleteScanBecomeTextWithAnInfo) {
  struct Case {
    const char* source;
    std::vector<std::string> infos;
  };
  // The index is where the construct begins. The quotation is cut at eight units, so "<!-- never
  // closed" appears as "<!-- nev", while shorter ones such as "&T" are shown whole.
  const std::vector<Case> cases = {
      {"x < y", {"2:Unable to parse '< y' as tag"}},
      {"AT&T", {"2:Unable to parse '&T' as entity"}},
      {"a<!-- never closed", {"1:Unable to parse '<!-- nev' as comment"}},
      {"<![CDATA[]]>", {"0:Unable to parse '<![CDATA' as cdata"}},
      {"<?>", {"0:Unable to parse '<?>' as processing instruction"}},
      {"<!DOCTYPE [ ]", {"0:Unable to parse '<!DOCTYP' as doctype"}},
      {"<a href='x'", {"0:Unable to parse '<a href=' as tag"}},
  };
  for (const auto& c : cases) EXPECT_EQ(scan(c.source).infos, c.infos) << c.source;
}

TEST(ScannerTest, PartialScanStopsBeforeAnIncompleteConstruct) {
  struct Case {
    const char* source;
    std::size_t chunks;
    std::int32_t index;
  };
  // What could still be completed by more text is held back: in "AT&T" only "AT" is delivered and
  // the index waits at 2, on the '&'. Where nothing is open the scan reaches the end:
  // "<p>done</p>" gives 3 + 4 + 4 = 11.
  const std::vector<Case> cases = {
      {"AT&T", 1, 2},
      {"ab<p cla", 1, 2},
      {"<p>x<!-- open", 2, 4},
      {"x < y", 1, 2},
      {"<p>done</p>", 3, 11},
  };
  for (const auto& c : cases) {
    Scan result = scan(c.source, true);
    EXPECT_EQ(result.chunks.size(), c.chunks) << c.source;
    EXPECT_EQ(result.index, c.index) << c.source;
    // In a partial scan an unfinished construct is expected, so it is not reported.
    EXPECT_TRUE(result.infos.empty()) << c.source;
  }
  // Resuming at the stored index on the grown text completes the cut tag.
  Scan resumed = scan(u"ab<p class='x'>y", true, 2);
  // The tag and "y". The "ab" before the index is not delivered again, and plain text at the end
  // is not held back.
  ASSERT_EQ(resumed.chunks.size(), 2u);
  EXPECT_EQ(resumed.chunks[0].text, "<p class='x'>");
}

TEST(ScannerTest, DelegateStopsTheScanAfterTheChunk) {
  Scan result = scan(u"<a>b<c>", false, 0, 2);
  EXPECT_EQ(result.chunks.size(), 2u);
  // The chunk at which the scan was stopped counts as read: "<a>" and "b" are 3 + 1 = 4 units, so
  // resuming would start at "<c>".
  EXPECT_EQ(result.index, 4);
  EXPECT_EQ(result.infos, std::vector<std::string>{"4:delegate stopped the parsing"});
}

TEST(ScannerTest, ChunkRangesAndInteriors) {
  auto source = std::make_shared<std::u16string>(u"<a href=x><!--c--><![CDATA[d]]><?p i?><!DOCTYPE t>&e;");
  std::vector<std::string> interiors;
  std::vector<BufferRange> inBuffer;
  parseHTML(
      source,
      [&](Chunk& chunk, void*) {
        interiors.push_back(chunk.interiorString());
        inBuffer.push_back(chunk.interiorRangeInBuffer());
        return true;
      },
      nullptr);
  // Only the delimiters are taken off. The '?' that closes the processing instruction and the
  // space after DOCTYPE remain part of the interior.
  EXPECT_EQ(interiors, (std::vector<std::string>{"a href=x", "c", "d", "p i?", " t", "e"}));
  // The tag before it takes 10 units and "<!--" another 4, so the comment's one letter is at 14.
  EXPECT_EQ(inBuffer[1], (BufferRange{14, 1}));
  TxtChunk loose(source, {0, 3});
  // A chunk made by hand belongs to no scan buffer, so its range there is the empty default.
  EXPECT_EQ(loose.rangeInBuffer(), BufferRange{});
  EXPECT_EQ(std::string(TagChunk::humanName()), "tag");
  EXPECT_EQ(std::string(Chunk::humanName()), "generic");
}

TEST(ScannerTest, TagChunkNameRules) {
  auto source = std::make_shared<std::u16string>(u"</P><br/><p>");
  // A closing tag's name keeps its slash; closesTag has to leave it out when it compares "/P" with
  // "p".
  TagChunk close(source, {0, 4}, u"/P");
  TagChunk br(source, {4, 5}, u"br");
  TagChunk p(source, {9, 3}, u"p");
  EXPECT_TRUE(close.isCloseTag());
  EXPECT_FALSE(close.isEmptyTag());
  EXPECT_TRUE(br.isEmptyTag());
  EXPECT_TRUE(close.closesTag(p));
  p.setCaseSensative(true);
  EXPECT_TRUE(close.closesTag(p));  // the closing tag's options decide
  close.setCaseSensative(true);
  // With case now counting on the closing tag, "P" and "p" are different names.
  EXPECT_FALSE(close.closesTag(p));
  EXPECT_TRUE(br.emitsNewLineInContents());
  EXPECT_TRUE(p.emitsNewLineInContents());
  EXPECT_FALSE(close.emitsNewLineInContents());
}

TEST(ScannerTest, RoutinesReadTheSameThroughTheCache) {
  std::u16string source = std::u16string(100, u' ') + u"<!DOCTYPE x [ <!ENTITY a 'b'> %c; ? ]>" + std::u16string(100, u'-') + u"-->";
  // Both ways of reading the source have to give the same answers, with text before and after the
  // construct.
  for (bool direct : {true, false}) {
    ScanBuffer buffer(&source, 0, static_cast<std::int32_t>(source.size()), direct);
    std::int32_t p = 0;
    EXPECT_EQ(skipWhitespace(buffer, p), u'<');
    EXPECT_EQ(p, 100);
    // Counted from just after "<!DOCTYPE" through the last '>': the '>' of the entity inside the
    // brackets does not end it.
    EXPECT_EQ(doctypeLength(buffer, p + 9), 29) << direct;
    EXPECT_EQ(lengthThroughLiteral(buffer, 0, "-->"), static_cast<std::int32_t>(source.size())) << direct;
    // At the '!' there is no name, so 0; one unit further "DOCTYPE" gives 7.
    EXPECT_EQ(tagNameLength(buffer, p + 1), 0);
    EXPECT_EQ(tagNameLength(buffer, p + 2), 7);
    // Outside the text a read gives 0 and not an error, so the routines can look past either end
    // and treat it as the end of the text.
    EXPECT_EQ(buffer.unitAt(-1), 0);
    EXPECT_EQ(buffer.unitAt(static_cast<std::int32_t>(source.size())), 0);
  }
  std::u16string overlap = u"--->";
  ScanBuffer buffer(&overlap, 0, 4);
  // The third hyphen breaks a match begun at 0, so the search must try again from the next unit,
  // where "-->" ends at 4. Starting over after the mismatch would miss it.
  EXPECT_EQ(lengthThroughLiteral(buffer, 0, "-->"), 4);
  std::u16string names = u"/a-b_c:9\u00e9";
  ScanBuffer nameBuffer(&names, 0, static_cast<std::int32_t>(names.size()));
  // A leading slash, hyphen, underscore, colon and digit all belong to a name; the accented letter
  // ends it after eight units.
  EXPECT_EQ(tagNameLength(nameBuffer, 0), 8);
  std::u16string entities = u"&#x1F600;&a-b;";
  ScanBuffer entityBuffer(&entities, 0, static_cast<std::int32_t>(entities.size()));
  // The length includes the '&' and the ';'. At 9 the hyphen is not allowed in an entity's name,
  // so the answer is 0, meaning no entity.
  EXPECT_EQ(entityLength(entityBuffer, 0), 9);
  EXPECT_EQ(entityLength(entityBuffer, 9), 0);
}

}  // namespace
}  // namespace veltrin
