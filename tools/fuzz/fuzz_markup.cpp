// The markup parser on hostile text: whole and in pieces, in both modes, with selection, attributes,
// contents and tag stripping.
#include <cstdint>
#include <string>
#include <string_view>

#include "Classes/photokit/DocumentRoot.h"
#include "Classes/photokit/Element.h"
#include "Classes/photokit/HTMLString.h"
#include "Classes/photokit/MarkupParser.h"
#include "FuzzCheck.h"
#include "platform/foundation/Text.h"

namespace {

// Splits the input into a selector and a page, parses the page whole as HTML and as XML, walks the
// elements and runs the selector, then parses the page again in pieces. Names, values and contents
// handed out must be valid UTF-8. QuietParser drops the parser's info and warning messages.
class QuietParser : public veltrin::MarkupParser {
 public:
  void info(const std::string&, int) override {}
  void warning(std::int32_t, const std::string&, const veltrin::Chunk&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace text = platform::foundation::text;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  // The first line is a selector, the rest the page.
  std::size_t newline = input.find('\n');
  // Input without a line break is all page, with an empty selector. The text li, a line break and
  // abc give the selector li and the page abc.
  std::string selector(newline == std::string_view::npos ? std::string_view() : input.substr(0, newline));
  std::string_view page = newline == std::string_view::npos ? input : input.substr(newline + 1);
  auto units = std::make_shared<std::u16string>(text::toUtf16(page));

  for (bool xml : {false, true}) {
    QuietParser parser;
    auto root = xml ? parser.parseXML(units) : parser.parseHTML(units);
    // Any text has to yield a root, even an empty page.
    FUZZ_CHECK(root != nullptr);
    for (auto e = root->nextElement(); e; e = e->nextElement()) {
      for (const auto& [name, value] : e->attributes().entries()) {
        FUZZ_CHECK(text::isValidUtf8(name));
        // An attribute may stand without a value.
        FUZZ_CHECK(!value || text::isValidUtf8(*value));
      }
      FUZZ_CHECK(text::isValidUtf8(e->contentsText()));
    }
    for (const auto& match : root->selectElements(selector)) FUZZ_CHECK(match->range().length > 0);
    (void)root->selectElement(selector);
  }

  QuietParser pieces;
  pieces.beginParsing();
  // The cuts fall without regard to tags or surrogate pairs: 16 units go in as 7, 7 and 2, as
  // substr shortens the last piece itself.
  for (std::size_t at = 0; at < units->size(); at += 7) {
    pieces.continueParsingString(std::u16string_view(*units).substr(at, 7));
  }
  pieces.finishParsing();
  FUZZ_CHECK(*pieces.source() == *units);

  FUZZ_CHECK(text::isValidUtf8(veltrin::stripTags(page)));
  FUZZ_CHECK(text::isValidUtf8(veltrin::stringByReplacingEntities(page)));
  return 0;
}
