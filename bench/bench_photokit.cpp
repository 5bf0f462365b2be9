// The markup parser's hot paths: a 1 MB page into the tree with every element's attributes read, beside
// libxml2's HTML parser building its tree of the same page; stripping tags from 1 and 10 MB (the rate per
// MB should hold); "div p" selection beside parsing the page it runs on.
#include <benchmark/benchmark.h>
#include <libxml/HTMLparser.h>

#include <string>

#include "DocumentRoot.h"
#include "Element.h"
#include "HTMLString.h"
#include "MarkupParser.h"
#include "platform/foundation/Text.h"

namespace {

using veltrin::Element;

// A page of ordinary markup (sections, lists, links, paragraphs with entities) of about `bytes` bytes.
std::string samplePage(std::size_t bytes) {
  std::string page = "<!DOCTYPE html><html><head><title>t</title><meta charset=utf-8></head><body>";
  // The size is tested before a block is added, so the page ends past the target by at most one
  // block plus the closing tags.
  for (int i = 0; page.size() < bytes; ++i) {
    std::string n = std::to_string(i);
    // Each block mixes single-quoted, double-quoted and unquoted attributes, entities in text and
    // in an attribute, elements without end tags and a comment. Everything is ASCII, so the UTF-8
    // and UTF-16 lengths of the page are equal.
    page += "<div class='item c" + n + "' id='d" + n + "' data-x=\"" + n + "\"><h2>Heading " + n +
            "</h2><p>Some text &amp; more text, caf&eacute; &#8212; <a href='/p/" + n +
            "' title='link &quot;" + n + "&quot;'>a link</a> and <em>emphasis</em>.<br>"
            "<img src='/i/" + n + ".png' alt='image' width=48 height=48></p><ul><li>one</li><li>two "
            "<span class=s>three</span></li></ul><!-- note " + n + " --></div>\n";
  }
  return page + "</body></html>";
}

// Overriding both message hooks with empty bodies keeps any reporting work out of the timing.
class QuietParser : public veltrin::MarkupParser {
 public:
  void info(const std::string&, int) override {}
  void warning(std::int32_t, const std::string&, const veltrin::Chunk&) override {}
};

void BM_TreeWithAttributes(benchmark::State& state) {
  std::string page = samplePage(1 << 20);
  for (auto _ : state) {
    QuietParser parser;
    // The conversion to UTF-16 is inside the timed loop, so the result covers the way from UTF-8
    // bytes to the tree, the same input libxml2 starts from.
    auto root = parser.parseHTML(std::make_shared<std::u16string>(platform::foundation::text::toUtf16(page)));
    std::size_t attributes = 0;
    // The walk starts after the root and follows nextElement() until it gives null, calling
    // attributes() on each element it reaches. The sum keeps those reads from being dropped.
    for (auto e = root->nextElement(); e; e = e->nextElement()) attributes += e->attributes().size();
    benchmark::DoNotOptimize(attributes);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_TreeWithAttributes)->Unit(benchmark::kMillisecond);

void BM_Libxml2HtmlTree(benchmark::State& state) {
  std::string page = samplePage(1 << 20);
  for (auto _ : state) {
    // Errors and warnings are silenced so that printing them does not count. Freeing the document
    // is timed too, just as the other parser's tree is released at the end of each pass.
    htmlDocPtr doc = htmlReadMemory(page.data(), static_cast<int>(page.size()), nullptr, "UTF-8",
                                    HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
    benchmark::DoNotOptimize(doc);
    xmlFreeDoc(doc);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_Libxml2HtmlTree)->Unit(benchmark::kMillisecond);

void BM_StripTags(benchmark::State& state) {
  // The argument is in megabytes: 1 shifted by 20 gives 1,048,576 bytes and 10 gives 10,485,760.
  // The conversion is done once, outside the loop.
  auto page = std::make_shared<std::u16string>(
      platform::foundation::text::toUtf16(samplePage(static_cast<std::size_t>(state.range(0)) << 20)));
  for (auto _ : state) benchmark::DoNotOptimize(veltrin::stripTags(page));
  // This counts UTF-16 units, which equal bytes here only because the sample page is pure ASCII.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page->size()));
}
BENCHMARK(BM_StripTags)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// Both forms hold 10,000 div and 10,000 p elements. Nested, each p sits in a div and "div p" can
// match 10,000 times; otherwise the paragraphs follow the closed divs and none qualifies.
std::string divsThenParagraphs(bool nested) {
  std::string page;
  for (int i = 0; i < 10000; ++i) page += nested ? "<div><p>p</p></div>" : "<div>d</div>";
  if (!nested) {
    for (int i = 0; i < 10000; ++i) page += "<p>p</p>";
  }
  return page;
}

void BM_ParseSelectionPage(benchmark::State& state) {
  std::string page = divsThenParagraphs(state.range(0) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(Element::parseHTML(page));
}
BENCHMARK(BM_ParseSelectionPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SelectDivP(benchmark::State& state) {
  // The tree is parsed once ahead of the loop, so only selection is timed; the parse of the same
  // page is measured by the benchmark above.
  auto root = Element::parseHTML(divsThenParagraphs(state.range(0) != 0));
  for (auto _ : state) benchmark::DoNotOptimize(root->selectElements(std::string("div p")));
}
BENCHMARK(BM_SelectDivP)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
