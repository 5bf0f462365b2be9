// Nameprep, NFKC and the UTF-16 conversions, with ICU's RFC 3491 profile as a second opinion.
#include <gtest/gtest.h>
#include <unicode/usprep.h>

#include <vector>

#include "Classes/services/Nameprep.h"
#include "IDNTestStrings.h"

namespace veltrin {
namespace {

using testing::codePoints;
using testing::toU32;

struct PrepCase {
  const char* name;
  std::u32string input;
  int code;
  std::u32string output;  // checked when code is 0
  // Zero means that no prohibited code point is expected, and it is also the value the function
  // must hand back in that case.
  uint32_t prohibited = 0;
};

// Wraps the counted-array call for the tables. The default capacity is a label's 128 code points,
// and the buffer is exactly as large as the capacity passed in. A failure gives an empty string,
// so the code must be looked at to tell why.
std::u32string prepare(const std::u32string& input, int* code, uint32_t* prohibited, int capacity = 128) {
  std::vector<uint32_t> in = codePoints(input);
  std::vector<uint32_t> out(static_cast<std::size_t>(capacity));
  int length = capacity;
  *code = nameprepUTF32(in.data(), static_cast<int>(in.size()), out.data(), &length, prohibited);
  return *code == 0 ? toU32(out.data(), length) : std::u32string();
}

TEST(Nameprep, PreparesLabels) {
  // In the two Â cases the dot below (class 220) sorts before the circumflex (class 230), so both
  // orders compose to U+1EAD. U+11A7 and U+11C3 lie just outside the trailing jamo, which run from
  // U+11A8 to U+11C2, and must stay separate. Hebrew that ends in a digit gives 203, because
  // right-to-left text must end as it begins, while a Latin letter among Hebrew gives 204. A plain
  // space passes here, since refusing it is left to the STD3 rules.
  const std::vector<PrepCase> cases = {
      {"sharp s grows to ss", U"stra\u00DFe", 0, U"strasse"},
      {"dotted capital I grows", U"\u0130x", 0, U"i\u0307x"},
      {"soft hyphen and zero width space vanish", U"a\u00ADb\u200Bc", 0, U"abc"},
      {"nothing but vanishing code points", U"\u00AD\u200B", 208, U""},
      {"full-width capitals become ASCII lower case", U"\uFF21\uFF22\uFF23", 0, U"abc"},
      {"ligature", U"\uFB01x", 0, U"fix"},
      {"Hangul syllable survives", U"\uAC01", 0, U"\uAC01"},
      {"L V T jamo compose", U"\u1100\u1161\u11A8", 0, U"\uAC01"},
      {"LV then U+11A7 stays two", U"\uAC00\u11A7", 0, U"\uAC00\u11A7"},
      {"LV then U+11C3 stays two", U"\uAC00\u11C3", 0, U"\uAC00\u11C3"},
      {"combining marks after a non-starter do not compose", U"\u0308\u0301", 0, U"\u0308\u0301"},
      {"canonical order then composition", U"a\u0323\u0302", 0, U"\u1EAD"},
      {"marks reordered before composing", U"a\u0302\u0323", 0, U"\u1EAD"},
      {"Angstrom sign", U"\u212B", 0, U"\u00E5"},
      {"private use is prohibited and handed back", U"a\uE000", 201, U"", 0xE000},
      {"ideographic space becomes a plain space", U"a\u3000b", 0, U"a b"},
      {"replacement character is prohibited", U"a\uFFFDb", 201, U"", 0xFFFD},
      {"a surrogate code point is prohibited", U"a" + std::u32string(1, 0xDC00), 201, U"", 0xDC00},
      {"zero code point", std::u32string(U"a") + char32_t(0) + U"b", 202, U""},
      {"above Unicode", U"a" + std::u32string(1, 0x110000), 209, U""},
      {"Hebrew then a digit", U"\u05D0\u05D1\u0031", 203, U""},
      {"Hebrew around a Latin letter", U"\u05D0a\u05D1", 204, U""},
      {"Hebrew with maqaf and paseq", U"\u05D0\u05BE\u05D1\u05C0\u05D2", 0, U"\u05D0\u05BE\u05D1\u05C0\u05D2"},
      {"Hebrew with rafe", U"\u05D0\u05BF\u05D1", 0, U"\u05D0\u05BF\u05D1"},
      {"unassigned code points are allowed", U"a\u0221", 0, U"a\u0221"},
      {"Cherokee keeps its Unicode 3.2 form", U"\u13A0", 0, U"\u13A0"},
  };
  for (const PrepCase& c : cases) {
    int code = -1;
    // The value 99 cannot be mistaken for a result. Cases that expect 0 therefore show that the
    // function clears the output itself, also when it fails for another reason than a prohibited
    // code point.
    uint32_t prohibited = 99;
    std::u32string out = prepare(c.input, &code, &prohibited);
    EXPECT_EQ(code, c.code) << c.name;
    if (c.code == 0) {
      EXPECT_EQ(out, c.output) << c.name;
    }
    EXPECT_EQ(prohibited, c.prohibited) << c.name;
  }
}

TEST(Nameprep, ResultsBeyondTheBuffersFailInsteadOfOverrunning) {
  int code = 0;
  uint32_t prohibited = 0;
  // 129 sharp s map to 258 code points: beyond the 256 of the mapping buffer.
  prepare(std::u32string(129, U'\u00DF'), &code, &prohibited, 256);
  EXPECT_EQ(code, 207);
  // 100 ligatures become 300 code points after NFKC.
  prepare(std::u32string(100, U'\uFB03'), &code, &prohibited, 256);
  EXPECT_EQ(code, 207);
  // 70 sharp s fit the working buffers (140) but not a label's 128.
  prepare(std::u32string(70, U'\u00DF'), &code, &prohibited, 128);
  EXPECT_EQ(code, 207);
  // The same 140 code points succeed when the capacity is exactly 140, so the limit is inclusive
  // and the failure above came from the output's capacity alone.
  prepare(std::u32string(70, U'\u00DF'), &code, &prohibited, 140);
  EXPECT_EQ(code, 0);
}

TEST(Nameprep, RejectsMissingAndEmptyInput) {
  uint32_t out[8];
  int length = 8;
  uint32_t one = 'a';
  EXPECT_EQ(nameprepUTF32(nullptr, 1, out, &length, nullptr), 1);
  EXPECT_EQ(nameprepUTF32(&one, 1, nullptr, &length, nullptr), 1);
  EXPECT_EQ(nameprepUTF32(&one, 1, out, nullptr, nullptr), 1);
  // A negative count is a bad argument, but a count of zero is reported as a label with nothing
  // left, 208. The normalizer has its own code for empty input, 205.
  EXPECT_EQ(nameprepUTF32(&one, -5, out, &length, nullptr), 1);
  EXPECT_EQ(nameprepUTF32(&one, 0, out, &length, nullptr), 208);
  EXPECT_EQ(nfkcNormalize(&one, 0, out, &length), 205);
  EXPECT_EQ(nameprepUTF16(nullptr, 1, out, &length, nullptr), 1);
  const char16_t lowSurrogate = 0xDC00;
  // The UTF-16 entry point passes on the error of the conversion that precedes preparation.
  EXPECT_EQ(nameprepUTF16(&lowSurrogate, 1, out, &length, nullptr), 400);
}

TEST(Nameprep, HangulRoundTripsForEverySyllable) {
  // The 11172 syllables are 19 leading consonants × 21 vowels × 28 endings, where one of the 28
  // means no ending.
  for (uint32_t syllable = 0xAC00; syllable < 0xAC00 + 11172; ++syllable) {
    uint32_t jamo[3];
    int count = decomposeHangul(syllable, jamo);
    ASSERT_TRUE(count == 2 || count == 3);
    uint32_t composed = composeHangulPair(jamo[0], jamo[1]);
    // Composition takes one pair at a time. U+AC01 splits into U+1100, U+1161 and U+11A8; the
    // first two give U+AC00, and adding the third gives U+AC01 again. A syllable with no ending is
    // complete after the first step.
    if (count == 3) composed = composeHangulPair(composed, jamo[2]);
    ASSERT_EQ(composed, syllable);
  }
  uint32_t jamo[3];
  // These are the neighbours just below and just above the syllable block. Zero means that nothing
  // was split, and for composition that the pair does not combine.
  EXPECT_EQ(decomposeHangul(0xABFF, jamo), 0);
  EXPECT_EQ(decomposeHangul(0xAC00 + 11172, jamo), 0);
  EXPECT_EQ(composeHangulPair(0xAC00, 0x11A7), 0u);
  EXPECT_EQ(composeHangulPair(0xAC01, 0x11A8), 0u) << "an LVT syllable takes no further jamo";
}

struct UTF16Case {
  const char* name;
  std::u16string units;
  int code;
  std::u32string codePoints;
};

TEST(Nameprep, ConvertsBetweenUTF16AndCodePoints) {
  // The surrogates in the pair case are D834 and DD1E: 0x1D11E less 0x10000 is 0xD11E, whose upper
  // ten bits are 0x34 and lower ten 0x11E. Any surrogate without its partner in the right order
  // gives 400.
  const std::vector<UTF16Case> cases = {
      {"BMP", u"a\u00E9\uFFFD", 0, U"a\u00E9\uFFFD"},
      {"pair", u"\U0001D11E", 0, U"\U0001D11E"},
      {"lone high at the end", std::u16string(u"a") + char16_t(0xD800), 400, U""},
      {"high then a letter", std::u16string(1, char16_t(0xD800)) + u"a", 400, U""},
      {"lone low", std::u16string(1, char16_t(0xDC00)), 400, U""},
      {"reversed pair", std::u16string{char16_t(0xDC00), char16_t(0xD800)}, 400, U""},
  };
  for (const UTF16Case& c : cases) {
    uint32_t out[8];
    int length = 8;
    EXPECT_EQ(utf16ToUTF32(c.units.data(), static_cast<int>(c.units.size()), out, &length), c.code) << c.name;
    if (c.code == 0) {
      EXPECT_EQ(toU32(out, length), c.codePoints) << c.name;
      char16_t back[8];
      int backLength = 8;
      // Converting back must restore the original units, so a valid pair is neither split nor
      // reordered on the way.
      ASSERT_EQ(utf32ToUTF16(out, length, back, &backLength), 0) << c.name;
      EXPECT_EQ(std::u16string(back, backLength), c.units) << c.name;
    }
  }
  // Both ends of the surrogate range, the first value above U+10FFFF and the largest 32-bit value.
  const uint32_t bad[] = {0xD800, 0xDFFF, 0x110000, 0xFFFFFFFF};
  for (uint32_t codePoint : bad) {
    char16_t out[2];
    int length = 2;
    EXPECT_EQ(utf32ToUTF16(&codePoint, 1, out, &length), 401) << codePoint;
  }
  const uint32_t clef = 0x1D11E;
  char16_t one[1];
  int oneLength = 1;
  // The clef needs two units, so a capacity of one gives 3.
  EXPECT_EQ(utf32ToUTF16(&clef, 1, one, &oneLength), 3);
  const char16_t two[] = {u'a', u'b'};
  uint32_t single[1];
  int singleLength = 1;
  EXPECT_EQ(utf16ToUTF32(two, 2, single, &singleLength), 3);
  EXPECT_EQ(utf16ToUTF32(two, 2, nullptr, &singleLength), 1);
}

// ICU's RFC 3491 profile (unassigned code points allowed) agrees on what passes and what it becomes.
TEST(Nameprep, AgreesWithICUProfile) {
  UErrorCode status = U_ZERO_ERROR;
  UStringPrepProfile* profile = usprep_openByType(USPREP_RFC3491_NAMEPREP, &status);
  ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
  const std::vector<std::string> labels = {
      "Bücher", "ＡＢＣ", "straße", "İstanbul", "ﬁnance", "a\u00ADb", "한국어", "\u1100\u1161\u11A8",
      "Ελληνικά", "ΣΊΣΥΦΟΣ", "правда", "日本語", "ｶﾀｶﾅ", "\u05D0\u05D1\u05D2", "\u05D0\u05D11", "\u05D0a\u05D1",
      "\u0627\u0644\u0639\u0631\u0628\u064A\u0629", "a\uE000", "a\u3000b", "\u212B", "e\u0301\u0323",
      "\u00C5ngstr\u00F6m", "x\u0345", "\u2160\u2161", "\u33A1", "\u1E9B\u0323", "\uFB2C", "\u0958",
      "Maji\u3067Koi\u3059\u308B5\u79D2\u524D", "\u00BD", "\u2075", "\uFF0Eok", "\u03D2\u0301",
  };
  for (const std::string& label : labels) {
    std::u16string in = testing::units(label);
    UChar icuOut[512];
    UErrorCode icuStatus = U_ZERO_ERROR;
    int32_t icuLength = usprep_prepare(profile, reinterpret_cast<const UChar*>(in.data()),
                                       static_cast<int32_t>(in.size()), icuOut, 512, USPREP_ALLOW_UNASSIGNED,
                                       nullptr, &icuStatus);
    uint32_t ours[256];
    int oursLength = 256;
    int code = nameprepUTF16(in.data(), static_cast<int>(in.size()), ours, &oursLength, nullptr);
    // Only passing or failing is compared, because the two libraries number their errors
    // differently. The texts are compared when both pass.
    EXPECT_EQ(code == 0, U_SUCCESS(icuStatus)) << label << " ours " << code << " ICU " << u_errorName(icuStatus);
    if (code == 0 && U_SUCCESS(icuStatus)) {
      // Our result has at most 256 code points of at most two units each, so 512 units always
      // suffice.
      char16_t oursUTF16[512];
      int utf16Length = 512;
      ASSERT_EQ(utf32ToUTF16(ours, oursLength, oursUTF16, &utf16Length), 0);
      EXPECT_EQ(std::u16string(oursUTF16, utf16Length), std::u16string(reinterpret_cast<char16_t*>(icuOut), icuLength))
          << label;
    }
  }
  usprep_close(profile);
}

}  // namespace
}  // namespace veltrin
