/*
 * Pins two questions about a text's reading direction: how many embeddings it leaves open, and
 * whether it can read right to left. Both tests walk a table of named cases built from the control
 * characters below, and the name is printed on failure. Malformed UTF-8 is included because
 * neither function may stop or miscount on it.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/Text.h"

namespace text = platform::foundation::text;

namespace {

// LRE and RLE open embeddings, LRO and RLO overrides; a PDF closes the innermost one, whichever
// kind it is.
const std::string LRE = "\u202A", RLE = "\u202B", PDF = "\u202C", LRO = "\u202D", RLO = "\u202E";
// A PDI closes an isolate opened by any of the other three.
const std::string LRI = "\u2066", RLI = "\u2067", FSI = "\u2068", PDI = "\u2069";

// How many PDFs a page must add after a stretch of a status's text to keep its embeddings from running on
// into what follows.
TEST(TextDirections, CountsTheEmbeddingsATextLeavesOpenSinceItsLastOpenIsolate) {
  // An isolate starts a new count: RLE, FSI, LRO gives 1, for the LRO. In RLE, LRI, LRO, PDI the
  // PDI drops the LRO with its isolate, so the RLE counts again, giving 1.
  const struct {
    const char* name;
    std::string text;
    std::size_t open;
  } cases[] = {
      {"plain text", "hello world", 0},
      {"one embedding", RLE + "abc", 1},
      {"each kind, nested", LRE + RLE + LRO + RLO + "x", 4},
      {"closed by its PDF", RLO + "abc" + PDF, 0},
      {"a PDF with nothing open", PDF + PDF + "abc", 0},
      {"one of two closed", RLE + LRE + "x" + PDF, 1},
      {"opened inside an open isolate", RLE + FSI + LRO + "x", 1},
      {"before an open isolate", RLE + RLI + "x", 0},
      {"a PDI closes its isolate and what it holds", RLE + LRI + LRO + "x" + PDI, 1},
      {"a PDI with no isolate open", LRE + PDI, 1},
      {"a paragraph's end closes everything", RLE + LRE + "x\u2029y", 0},
      {"a line break does too", RLO + "x\ny", 0},
      {"malformed bytes are passed over", RLE + "\xff\xfe" + LRE, 2},
  };
  for (const auto& c : cases) EXPECT_EQ(text::openEmbeddings(c.text), c.open) << c.name;
}

TEST(TextDirections, FindsWhatCanReadRightToLeft) {
  const struct {
    const char* name;
    std::string text;
    bool rightToLeft;
  } cases[] = {
      {"ascii", "plain ascii, 123", false},
      {"latin with accents", "caf\u00e9 na\u00efve", false},
      {"a left-to-right embedding", LRE + "x" + PDF, false},
      {"hebrew", "shalom \u05e9\u05dc\u05d5\u05dd", true},
      {"arabic", "\u0645\u0631\u062d\u0628\u0627", true},
      {"an arabic-indic digit", "\u0661", true},
      {"a right-to-left override", RLO + "abc", true},
      {"a first-strong isolate", FSI + "abc" + PDI, true},
      {"malformed bytes", "\xc3\x28\xff", false},
  };
  // The controls count by themselves: an FSI around Latin "abc" is true because its direction
  // depends on the content, while an LRE is false.
  for (const auto& c : cases) EXPECT_EQ(text::holdsRightToLeft(c.text), c.rightToLeft) << c.name;
}

}  // namespace
