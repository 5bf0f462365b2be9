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

struct Seen {
  std::string kind;
  std::uint32_t location;
  std::uint32_t length;
  std::string text;
};

// Records the infos instead of logging them.
class InfoRecorder : public MarkupParser {
 public:
  void info(const std::string& message, int index) override { infos.push_back(std::to_string(index) + ":" + message); }
  std::vector<std::string> infos;
};

struct Scan {
  std::vector<Seen> chunks;
  std::vector<std::string> infos;
  std::int32_t index = 0;
};

Scan scan(const std::u16string& source, bool partial, std::int32_t start = 0, std::size_t stopAfter = SIZE_MAX) {
  Scan result;
  auto shared = std::make_shared<std::u16string>(source);
  InfoRecorder infos;
  result.index = start;
  parseHTML(
      shared,
      [&](Chunk& chunk, void*) {
        result.chunks.push_back({chunk.kind(), chunk.range().location, chunk.range().length,
                                 chunk.range().length < 64 ? chunk.description() : ""});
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
    EXPECT_EQ(result.index, static_cast<std::int32_t>(text::utf16Length(c.source))) << c.source;
  }
}

}  // namespace
}  // namespace veltrin
