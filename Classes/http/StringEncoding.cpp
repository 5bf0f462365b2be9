/*
 * Looks encodings up in one fixed table that links a number to its IANA name, its ICU converter
 * and its aliases. Names are matched against the table after clean-up, and text conversions find
 * their converter in it by number. Both directions share one strict helper, which gives either the
 * whole converted text or nothing. An encoding missing from the table is unknown to every method
 * here.
 */
#include "StringEncoding.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/net/AsciiText.h"

namespace veltrin {

namespace {

// The IANA name and the aliases must be in lower case, because fromIANACharSetName lower-cases
// what it looks for and then compares exactly. The converter name goes to ICU.
struct Known {
  unsigned encoding;
  const char* iana;  // the name the platform gives the encoding
  const char* converter;
  std::vector<const char*> aliases;
};

const std::vector<Known>& knownEncodings() {
  // Built on first use and never changed, so the pointers find returns into it stay valid.
  static const std::vector<Known> table = {
      {1, "us-ascii", "US-ASCII", {"ascii", "ansi_x3.4-1968", "us"}},
      {3, "euc-jp", "EUC-JP", {}},
      {4, "utf-8", "UTF-8", {"utf8"}},
      {5, "iso-8859-1", "ISO-8859-1", {"latin1", "iso_8859-1", "l1"}},
      {8, "shift_jis", "Shift_JIS", {"sjis", "x-sjis"}},
      {9, "iso-8859-2", "ISO-8859-2", {"latin2"}},
      {10, "utf-16", "UTF-16", {}},
      {11, "windows-1251", "windows-1251", {"cp1251"}},
      {12, "windows-1252", "windows-1252", {"cp1252"}},
      {13, "windows-1253", "windows-1253", {"cp1253"}},
      {14, "windows-1254", "windows-1254", {"cp1254"}},
      {15, "windows-1250", "windows-1250", {"cp1250"}},
      {21, "iso-2022-jp", "ISO-2022-JP", {}},
      {30, "macintosh", "macintosh", {"mac", "x-mac-roman"}},
      {0x90000100, "utf-16be", "UTF-16BE", {}},
      {0x94000100, "utf-16le", "UTF-16LE", {}},
      {0x8c000100, "utf-32", "UTF-32", {}},
  };
  return table;
}

const Known* find(unsigned encoding) {
  for (const auto& known : knownEncodings()) {
    if (known.encoding == encoding) return &known;
  }
  return nullptr;
}

// Converts between two ICU converters; none when a character does not convert.
std::optional<std::string> convert(const char* to, const char* from, const char* bytes, std::size_t length) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* source = ucnv_open(from, &status);
  // ICU functions do nothing when the status already holds a failure, so one check after both
  // opens is enough. Either converter may be null there, hence the separate tests before closing.
  UConverter* target = ucnv_open(to, &status);
  if (U_FAILURE(status)) {
    if (source) ucnv_close(source);
    if (target) ucnv_close(target);
    return std::nullopt;
  }
  // By default ICU puts a substitute character in place of what it cannot convert. The stop
  // callbacks turn that into a failure, so no text is altered unnoticed.
  ucnv_setToUCallBack(source, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  ucnv_setFromUCallBack(target, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  // Room for four output bytes per input byte, as when ASCII becomes UTF-32, plus 16 for byte
  // order marks and the like: 3 bytes of input get 28. Running out of room would be a failure too,
  // not a cut text.
  std::string output(length * 4 + 16, '\0');
  char* out = output.data();
  const char* in = bytes;
  UChar pivot[1024];
  UChar* pivotSource = pivot;
  UChar* pivotTarget = pivot;
  // The two true arguments reset the converters and mark the input as complete, so a character cut
  // off at the end is an error. ICU moves the out pointer past the last byte written.
  ucnv_convertEx(target, source, &out, output.data() + output.size(), &in, bytes + length, pivot, &pivotSource,
                 &pivotTarget, pivot + 1024, true, true, &status);
  ucnv_close(source);
  ucnv_close(target);
  if (U_FAILURE(status)) return std::nullopt;
  // Trims the buffer to the bytes written, the distance the out pointer has moved.
  output.resize(static_cast<std::size_t>(out - output.data()));
  return output;
}

}  // namespace

std::optional<unsigned> StringEncoding::fromIANACharSetName(std::string_view name) {
  // Lower-cased, then stripped of blanks and double quotes at both ends, so a quoted "UTF-8" is
  // found as utf-8 and gives 4. A name of nothing but blanks and quotes becomes empty and matches
  // no entry.
  std::string wanted = platform::net::ascii::lowercase(name);
  while (!wanted.empty() && (wanted.front() == ' ' || wanted.front() == '"')) wanted.erase(wanted.begin());
  while (!wanted.empty() && (wanted.back() == ' ' || wanted.back() == '"')) wanted.pop_back();
  for (const auto& known : knownEncodings()) {
    if (wanted == known.iana) return known.encoding;
    for (const char* alias : known.aliases) {
      if (wanted == alias) return known.encoding;
    }
  }
  return std::nullopt;
}

std::string StringEncoding::IANACharSetName(unsigned encoding) {
  const Known* known = find(encoding);
  return known ? known->iana : std::string();
}

std::optional<std::string> StringEncoding::toUTF8(const platform::foundation::Data& bytes, unsigned encoding) {
  const Known* known = find(encoding);
  if (!known) return std::nullopt;
  // Empty input needs no converter, but the encoding is checked first: no bytes in an unknown
  // encoding give none, not an empty text.
  if (bytes.empty()) return std::string();
  return convert("UTF-8", known->converter, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::optional<platform::foundation::Data> StringEncoding::fromUTF8(std::string_view text, unsigned encoding) {
  const Known* known = find(encoding);
  if (!known) return std::nullopt;
  if (text.empty()) return platform::foundation::Data();
  auto converted = convert(known->converter, "UTF-8", text.data(), text.size());
  if (!converted) return std::nullopt;
  return platform::foundation::Data(converted->begin(), converted->end());
}

}  // namespace veltrin
