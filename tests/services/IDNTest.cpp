// Punycode, label and domain conversions: the published samples, the edge cases and hostile arguments.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Classes/services/IDN.h"
#include "IDNTestStrings.h"

namespace veltrin {
namespace {

using testing::units;
using testing::utf8;

// Serves both conversions. The text is left empty for a non-zero code, so the tables can expect ""
// for every refusal.
struct ASCIIResult {
  int code;
  std::string text;
};

// The length goes in as the capacity of the buffer and comes back as the number of bytes written.
// The text is built from that count, not from a terminator, and the buffer is not read after a
// failure.
ASCIIResult toASCII(const std::u16string& domain) {
  char out[idn::kDomainCapacity];
  int length = idn::kDomainCapacity;
  int code = domainToASCII(domain.data(), static_cast<int>(domain.size()), out, &length);
  return {code, code == 0 ? std::string(out, length) : std::string()};
}

// Works like toASCII, but the UTF-16 result is turned into UTF-8 so that it can be compared with
// the literals in the tables.
ASCIIResult toUnicode(const std::u16string& domain) {
  char16_t out[idn::kDomainCapacity];
  int length = idn::kDomainCapacity;
  int code = domainToUnicode(domain.data(), static_cast<int>(domain.size()), out, &length);
  return {code, code == 0 ? utf8(std::u16string(out, length)) : std::string()};
}

// The encoded text is bare punycode without the "xn--" prefix, because these samples go straight
// to the encoder and decoder.
struct PunycodeSample {
  const char* name;
  std::u32string decoded;
  std::string encoded;
};

// The samples published with the punycode algorithm, lower-case digits throughout.
const std::vector<PunycodeSample>& samples() {
  static const std::vector<PunycodeSample> list = {
      {"Arabic", U"\u0644\u064A\u0647\u0645\u0627\u0628\u062A\u0643\u0644\u0645\u0648\u0634\u0639\u0631\u0628\u064A\u061F",
       "egbpdaj6bu4bxfgehfvwxn"},
      {"Chinese simplified", U"\u4ED6\u4EEC\u4E3A\u4EC0\u4E48\u4E0D\u8BF4\u4E2D\u6587", "ihqwcrb4cv8a8dqg056pqjye"},
      {"Chinese traditional", U"\u4ED6\u5011\u7232\u4EC0\u9EBD\u4E0D\u8AAA\u4E2D\u6587", "ihqwctvzc91f659drss3x8bo0yb"},
      {"Czech", U"Pro\u010Dprost\u011Bnemluv\u00ED\u010Desky", "Proprostnemluvesky-uyb24dma41a"},
      {"Hebrew",
       U"\u05DC\u05DE\u05D4\u05D4\u05DD\u05E4\u05E9\u05D5\u05D8\u05DC\u05D0\u05DE\u05D3\u05D1\u05E8\u05D9\u05DD\u05E2\u05D1"
       U"\u05E8\u05D9\u05EA",
       "4dbcagdahymbxekheh6e0a7fei0b"},
      {"Japanese", U"なぜみんな日本語を話してくれないのか", "n8jok5ay5dzabd5bym9f0cm5685rrjetr6pdxa"},
      {"Russian", U"почемужеонинеговорятпорусски", "b1abfaaepdrnnbgefbadotcwatmq2g4l"},
      {"Japanese with a capital", U"3年B組金八先生", "3B-ww4c5e180e575a65lsy2b"},
      {"leading hyphen", U"安室奈美恵-with-SUPER-MONKEYS", "-with-SUPER-MONKEYS-pc58ag80a8qai00g7n9n"},
      {"double hyphen", U"Hello-Another-Way-それぞれの場所", "Hello-Another-Way--fc4qua05auwb3674vfr0b"},
      {"digit", U"ひとつ屋根の下2", "2-u9tlzr9756bt3uc0v"},
      {"mixed", U"MajiでKoiする5秒前", "MajiKoi5-783gue6qz075azm5e"},
      {"Latin inside", U"パフィーdeルンバ", "de-jg4avhby1noc0d"},
      {"no basic code points", U"そのスピードで", "d9juau41awczczp"},
      {"only basic code points", U"-> $1.00 <-", "-> $1.00 <--"},
  };
  return list;
}

// Runs each sample both ways. The comparison is exact, so capitals among the basic code points, as
// in "3B-ww4c5e180e575a65lsy2b", must survive encoding and decoding.
TEST(Punycode, EncodesAndDecodesThePublishedSamples) {
  for (const PunycodeSample& s : samples()) {
    char encoded[256];
    int encodedLength = 256;
    // char32_t has the same size as uint32_t, which is what lets the sample's storage be passed
    // through the cast.
    ASSERT_EQ(punycodeEncode(static_cast<int>(s.decoded.size()), reinterpret_cast<const uint32_t*>(s.decoded.data()),
                             &encodedLength, encoded),
              0)
        << s.name;
    EXPECT_EQ(std::string(encoded, encodedLength), s.encoded) << s.name;
    uint32_t decoded[128];
    int decodedLength = 128;
    ASSERT_EQ(punycodeDecode(static_cast<int>(s.encoded.size()), s.encoded.data(), &decodedLength, decoded), 0) << s.name;
    EXPECT_EQ(std::u32string(decoded, decoded + decodedLength), s.decoded) << s.name;
  }
  // Digits read in either case.
  const std::string upper = "b1abfaaepdrnnbgefbaDotcwatmq2g4l";
  uint32_t decoded[128];
  int decodedLength = 128;
  ASSERT_EQ(punycodeDecode(static_cast<int>(upper.size()), upper.data(), &decodedLength, decoded), 0);
  // The input is the Russian sample with one digit written as "D", so the same text must come out.
  EXPECT_EQ(std::u32string(decoded, decoded + decodedLength), U"почемужеонинеговорятпорусски");
}

TEST(Punycode, ReportsBadInputOverflowAndFullBuffers) {
  struct DecodeCase {
    const char* name;
    std::string input;
    int capacity;
    int code;
  };
  // In "a-z" the digit z is 25, which is not below the first threshold of 1, so the number goes on
  // and the input ends inside it. In "bcher-kva" the five basic letters already fill the capacity
  // of 5, leaving no room for the ü. A full buffer shares code 1 with malformed input, and only
  // arithmetic overflow gives 3.
  const std::vector<DecodeCase> decodeCases = {
      {"invalid digit", "a-b!c", 128, 1},
      {"ends inside a number", "a-z", 128, 1},
      {"hyphen at index 0 is a digit", "-abc", 128, 1},
      {"non-ASCII basic part", "\xC3\xA9-kva", 128, 1},
      {"basic part beyond the capacity", "abcdef-", 3, 1},
      {"insertion beyond the capacity", "bcher-kva", 5, 1},
      {"32-bit overflow", "99999999999", 128, 3},
  };
  for (const DecodeCase& c : decodeCases) {
    std::vector<uint32_t> out(static_cast<std::size_t>(c.capacity) + 1);
    int length = c.capacity;
    EXPECT_EQ(punycodeDecode(static_cast<int>(c.input.size()), c.input.data(), &length, out.data()), c.code) << c.name;
  }
  // A second number added to a code point near the top of the range overflows it.
  const uint32_t nearTop = 0xFFFFFFF0;
  char topEncoded[64];
  int topLength = 64;
  // Encoding one such code point must succeed: its distance from the starting value 0x80 is
  // 0xFFFFFF70, which still fits in 32 bits. The overflow is thus left to the decoder.
  ASSERT_EQ(punycodeEncode(1, &nearTop, &topLength, topEncoded), 0);
  std::string twice = std::string(topEncoded, topLength) + std::string(topEncoded, topLength);
  uint32_t twiceDecoded[8];
  int twiceLength = 8;
  EXPECT_EQ(punycodeDecode(static_cast<int>(twice.size()), twice.data(), &twiceLength, twiceDecoded), 3);

  const std::u32string label = U"bücher";
  char small[4];
  int smallLength = 4;
  // The full encoding "bcher-kva" takes nine characters, so four cannot hold it.
  EXPECT_EQ(punycodeEncode(static_cast<int>(label.size()), reinterpret_cast<const uint32_t*>(label.data()), &smallLength,
                           small),
            1);
  const uint32_t huge[] = {0x7FFFFFFF, 0xFFFFFFFF};
  char out[256];
  int outLength = 256;
  // After the first code point the gap to 0xFFFFFFFF is 0x7FFFFFFF, counted over two positions.
  // With the step already pending, the delta reaches 0xFFFFFFFF, and passing the smaller code
  // point adds the one that wraps it.
  EXPECT_EQ(punycodeEncode(2, huge, &outLength, out), 3);
  EXPECT_EQ(punycodeEncodeDigit(0), 'a');
  EXPECT_EQ(punycodeEncodeDigit(35), '9');
  // Letters of either case stand for 0 to 25 and the digits 0 to 9 for 26 to 35. The value 36 is
  // the base itself and marks a character that is no digit.
  EXPECT_EQ(punycodeDecodeDigit('Z'), 25u);
  EXPECT_EQ(punycodeDecodeDigit('-'), 36u);
}

// The ascii field holds the expected result for either direction, so in the ToUnicode table it
// contains Unicode text.
struct DomainCase {
  const char* name;
  std::string input;
  int code;
  std::string ascii;
};

TEST(IDN, ConvertsDomainsToASCII) {
  // The limits work at different stages. A label of 129 units is refused with 3 for its size
  // alone, while 64 letters get as far as the DNS limit of 63 and give 303. Sixty letters and "ü"
  // pass that limit only once encoded: prefix, letters and hyphen already make 65. Empty labels
  // between dots are kept, but a label that mapping empties gives 208.
  const std::vector<DomainCase> cases = {
      {"umlaut", "Bücher.example", 0, "xn--bcher-kva.example"},
      {"ASCII keeps its case", "WWW.Example.COM", 0, "WWW.Example.COM"},
      {"full-width capitals", "ＡＢＣ.com", 0, "abc.com"},
      {"sharp s", "faß.de", 0, "fass.de"},
      {"dotted capital I", "İstanbul.tr", 0, "xn--istanbul-o0e.tr"},
      {"Japanese", "例え.テスト", 0, "xn--r8jz45g.xn--zckzah"},
      {"Korean", "한국어.kr", 0, "xn--3e0bk47br7k.kr"},
      {"Greek", "Ελληνικά.gr", 0, "xn--hxargifdar.gr"},
      {"Arabic", "\u0627\u0644\u0639\u0631\u0628\u064A\u0629.eg", 0, "xn--mgbcd4a2b0d2b.eg"},
      {"Hangul LV and U+11A7", "\uAC00\u11A7", 0, "xn--qud9310f"},
      {"ideographic dots", "例え\u3002テスト\uFF0Eｃｏｍ\uFF61", 0, "xn--r8jz45g.xn--zckzah.com."},
      {"doubled, leading and trailing dots", ".a..b.", 0, ".a..b."},
      {"only dots", "...", 0, "..."},
      {"ACE label passes unchanged", "xn--bcher-kva.de", 0, "xn--bcher-kva.de"},
      {"underscore", "my_host.com", 300, ""},
      {"space", "a b.com", 300, ""},
      {"leading hyphen", "-abc.com", 301, ""},
      {"trailing hyphen after nameprep", "bü-.de", 301, ""},
      {"non-ASCII label with the ACE prefix", "xn--bü.de", 302, ""},
      {"64 characters", std::string(64, 'a') + ".com", 303, ""},
      {"63 characters", std::string(63, 'a'), 0, std::string(63, 'a')},
      {"129-unit label", std::string(129, 'a'), 3, ""},
      {"long punycode", std::string(60, 'a') + "ü", 303, ""},
      {"prohibited", "a\uE000.com", 201, ""},
      {"bidi", "\u05D0a\u05D1.com", 204, ""},
      {"nothing left after mapping", "\u00AD.com", 208, ""},
      {"full-width hyphen-minus is mapped before STD3", "ａ\uFF0Db", 0, "a-b"},
  };
  for (const DomainCase& c : cases) {
    ASCIIResult r = toASCII(units(c.input));
    EXPECT_EQ(r.code, c.code) << c.name;
    EXPECT_EQ(r.text, c.ascii) << c.name;
  }
}

TEST(IDN, ConvertsDomainsToUnicode) {
  // A label that cannot be decoded is copied as written and the domain still returns 0, so its
  // neighbours are converted. The overlong case is such a label, with 4 + 60 + 4 = 68 characters
  // against the limit of 63. An input label of 129 units does fail the whole call.
  const std::vector<DomainCase> cases = {
      {"ACE label", "xn--bcher-kva.example", 0, "bücher.example"},
      {"upper-case ACE", "XN--BCHER-KVA.example", 0, "bücher.example"},
      {"mixed-case ACE", "Xn--Bcher-KVA", 0, "bücher"},
      {"plain ASCII is kept", "Example.COM", 0, "Example.COM"},
      {"failing labels stay as written", "xn--zz!.xn--bcher-kva", 0, "xn--zz!.bücher"},
      {"mixed-case basic part", "xn--Bcher-kva", 0, "bücher"},
      {"non-ASCII after nameprep is not ACE", "bücher.de", 0, "bücher.de"},
      {"full-width ACE", "ｘｎ－－ｂｃｈｅｒ－ｋｖａ", 0, "bücher"},
      {"separators become dots", "xn--r8jz45g\u3002xn--zckzah", 0, "例え.テスト"},
      {"overlong encoding stays", "xn--" + std::string(60, 'a') + "-9ca", 0, "xn--" + std::string(60, 'a') + "-9ca"},
      {"129-unit label", std::string(129, 'a'), 3, ""},
  };
  for (const DomainCase& c : cases) {
    ASCIIResult r = toUnicode(units(c.input));
    EXPECT_EQ(r.code, c.code) << c.name;
    EXPECT_EQ(r.text, c.ascii) << c.name;
  }
}

// At label level the reason for a failure is returned and the input is still written out with its
// length. The domain conversion builds on the same fallback but reports 0, so callers of the label
// function must not take a non-zero code to mean an empty buffer.
TEST(IDN, LabelToUnicodeKeepsTheInputOnFailure) {
  const std::u16string label = u"xn--a_b-joa";  // decodes to "a_bü", which ToASCII refuses
  char16_t out[128];
  int length = 128;
  EXPECT_EQ(labelToUnicode(label.data(), static_cast<int>(label.size()), out, &length), 300);
  EXPECT_EQ(std::u16string(out, length), label);
  const std::u16string capital = u"xn--ber-ska";  // decodes to "Über", which ToASCII lower-cases
  // The last call left the label's 11 units in length. Passed on unchanged, that would be read as
  // a capacity below the required 128.
  length = 128;
  EXPECT_EQ(labelToUnicode(capital.data(), static_cast<int>(capital.size()), out, &length), 304);
  EXPECT_EQ(std::u16string(out, length), capital);
}

// Every entry point refuses missing buffers, zero or negative counts and short capacities with its code,
// and never writes beyond the capacity it was given.
TEST(IDN, RefusesBadArguments) {
  const char16_t label[] = u"abc";
  char bytes[2048];
  char16_t wide[2048];
  int length = 0;

  // The label and domain functions demand a fixed minimum capacity whatever the input needs: 256
  // bytes or 128 units for a label, 1024 for a domain. One less gives 3 even for "abc", while a
  // capacity of zero counts as a bad argument and gives 1.
  length = 256;
  EXPECT_EQ(labelToASCII(nullptr, 3, bytes, &length), 1);
  EXPECT_EQ(labelToASCII(label, 0, bytes, &length), 1);
  EXPECT_EQ(labelToASCII(label, -1, bytes, &length), 1);
  EXPECT_EQ(labelToASCII(label, 3, nullptr, &length), 1);
  EXPECT_EQ(labelToASCII(label, 3, bytes, nullptr), 1);
  length = 0;
  EXPECT_EQ(labelToASCII(label, 3, bytes, &length), 1);
  length = 255;
  EXPECT_EQ(labelToASCII(label, 3, bytes, &length), 3);
  length = 127;
  EXPECT_EQ(labelToUnicode(label, 3, wide, &length), 3);
  length = 128;
  EXPECT_EQ(labelToUnicode(label, 0, wide, &length), 1);
  length = 1023;
  EXPECT_EQ(domainToASCII(label, 3, bytes, &length), 3);
  EXPECT_EQ(domainToUnicode(label, 3, wide, &length), 3);
  length = 1024;
  EXPECT_EQ(domainToASCII(nullptr, 3, bytes, &length), 1);
  EXPECT_EQ(domainToUnicode(label, 0, wide, &length), 1);

  const uint32_t codePoints[] = {'a', 0xFC};
  length = 0;
  EXPECT_EQ(aceEncodeLabel(codePoints, 2, bytes, &length), 1);
  length = 256;
  EXPECT_EQ(aceEncodeLabel(codePoints, 0, bytes, &length), 1);
  // A label may hold at most 128 code points. The count is refused although the array behind it
  // has only two, so it must be checked before the code points are read.
  EXPECT_EQ(aceEncodeLabel(codePoints, 129, bytes, &length), 3);
  length = 5;
  // The buffer is filled with a marker first, so a write at index 5, the first byte past the
  // stated capacity, would show.
  std::memset(bytes, '#', sizeof bytes);
  EXPECT_EQ(aceEncodeLabel(codePoints, 2, bytes, &length), 3);
  EXPECT_EQ(bytes[5], '#') << "nothing written past the capacity";
  length = 128;
  EXPECT_EQ(aceDecodeLabel("xn--", 0, wide, &length), 1);
  length = 2;
  // Text without the prefix is subject to the capacity too: three characters do not fit two units.
  EXPECT_EQ(aceDecodeLabel("abc", 3, wide, &length), 3);
  length = 128;
  // The prefix and 253 letters make 257 characters, one more than the 256 accepted here.
  EXPECT_EQ(aceDecodeLabel(("xn--" + std::string(253, 'a')).c_str(), 257, wide, &length), 3);

  // 1024 units convert; 1025 are refused.
  std::u16string domain;
  while (domain.size() < 1024) domain += u"abcdefghi.";
  // The loop stops at 1030 units, after 103 groups of ten. The cut to 1024 leaves 102 whole groups
  // and a last label "abcd", so no label comes near its own limit and only the domain's length is
  // tested.
  domain.resize(1024);
  EXPECT_EQ(toASCII(domain).code, 0);
  domain += u"a";
  EXPECT_EQ(toASCII(domain).code, 3);
  EXPECT_EQ(toUnicode(domain).code, 3);

  // A domain of short non-ASCII labels whose ASCII form outgrows 1024 bytes.
  std::u16string growing;
  // The input has 200 × 3 = 600 units and is within the input limit. In ASCII each label needs the
  // prefix, at least one digit for each of its two code points and a dot, so the result takes at
  // least 1400 bytes.
  for (int i = 0; i < 200; ++i) growing += u"\u4E00\u4E01.";
  EXPECT_EQ(toASCII(growing).code, 3);

  // Lone surrogates and code points UTF-16 cannot carry.
  EXPECT_EQ(toASCII(std::u16string(u"a") + char16_t(0xD800) + u".com").code, 400);
  EXPECT_EQ(toASCII(std::u16string(u"a") + char16_t(0xDFFF)).code, 400);
  // ToUnicode does not fail on the surrogate that ToASCII refuses with 400. The broken label is
  // kept and the next one is still decoded.
  ASCIIResult lone = toUnicode(std::u16string(u"a") + char16_t(0xD800) + u".xn--bcher-kva");
  EXPECT_EQ(lone.code, 0);
  // The comparison starts after the "a" and the one unit in the surrogate's place, so it does not
  // depend on what the UTF-8 conversion makes of a lone surrogate.
  EXPECT_EQ(units(lone.text).substr(2), u".bücher");
  char16_t converted[8];
  int convertedLength = 8;
  EXPECT_EQ(aceDecodeLabel("xn--ls8h", 8, converted, &convertedLength), 0) << "an astral code point decodes";
  // A code point above U+FFFF takes a surrogate pair, so one decoded character counts as two
  // units.
  EXPECT_EQ(convertedLength, 2);
}

TEST(IDN, HelpersFollowTheFixedChoices) {
  for (uint32_t separator : {0x2Eu, 0x3002u, 0xFF0Eu, 0xFF61u}) EXPECT_TRUE(isLabelSeparator(separator));
  EXPECT_FALSE(isLabelSeparator(0xFE52));
  // The string only samples the letters and digits, and the ranges below complete them. The hyphen
  // is the one character that depends on the string alone.
  const std::string allowed = "abcxyzABCXYZ0189-";
  for (uint32_t c = 0; c < 0x80; ++c) {
    bool letterDigitHyphen = allowed.find(static_cast<char>(c)) != std::string::npos || (c >= 'a' && c <= 'z') ||
                             (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    EXPECT_EQ(isSTD3Disallowed(c), !letterDigitHyphen) << c;
  }
  // Code points outside ASCII are not the STD3 check's business, so it lets "é" through.
  EXPECT_FALSE(isSTD3Disallowed(0xE9));
  EXPECT_TRUE(hasACEPrefix("XN--abc", 7));
  // The bare prefix of four characters counts, with nothing after it. Three characters cannot
  // match.
  EXPECT_TRUE(hasACEPrefix("xN--", 4));
  EXPECT_FALSE(hasACEPrefix("xn-", 3));
  EXPECT_FALSE(hasACEPrefix("xm--a", 5));
}

}  // namespace
}  // namespace veltrin
