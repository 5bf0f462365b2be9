// Our ToASCII and ToUnicode against python3's IDNA 2003 codec over a generated corpus. The codec
// decides; it applies no STD3 rules, so our refusals 300 and 301 are expected exactly where the
// prepared label breaks them. The idna package's UTS 46 answer is shown beside each disagreement.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <vector>

#include "Classes/services/IDN.h"
#include "IDNTestStrings.h"
#include "support/env/BuildFolders.h"

namespace veltrin {
namespace {

// Two digits make one byte, so "C3BC" gives the two bytes of "ü". An empty field gives an empty
// string, a lone last digit is dropped by the loop bound, and std::stoi throws on a pair that does
// not start with a hex digit.
std::string fromHex(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

struct CorpusLine {
  std::string domain;
  bool ok = false;
  std::string ascii;
  std::string prepared;
  std::string unicode;
  std::string uts46;
};

// Runs the corpus script and splits its output into lines. A failure returns an empty list with
// *error set, while success leaves *error alone, so the caller must pass in an empty string and
// test it first.
std::vector<CorpusLine> readCorpus(std::string* error) {
  std::string command = std::string(VELTRIN_PYTHON3) + " " + veltrin::testing::sourceDir() + "/tests/services/idn_corpus.py";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    *error = "cannot run " + command;
    return {};
  }
  std::string text;
  char buffer[65536];
  while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
  // The pipe has been read to its end by now, so the script cannot block on a full pipe. The
  // status covers a non-zero exit as well as death by signal.
  int status = pclose(pipe);
  if (status != 0) {
    *error = command + " failed (python3 with python3-idna is needed: scripts/install-deps)";
    return {};
  }
  std::vector<CorpusLine> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
      fields.push_back(line.substr(start, tab - start));
    // No tab follows the last field, so it is added here. Five tabs therefore give six fields,
    // even when some are empty.
    fields.push_back(line.substr(start));
    if (fields.size() != 6) {
      *error = "malformed corpus line: " + line;
      return {};
    }
    lines.push_back({fromHex(fields[0]), fields[1] == "OK", fields[2], fromHex(fields[3]), fromHex(fields[4]), fields[5]});
  }
  return lines;
}

// Splits the prepared domain at its full stops and applies the hyphen and character rules label by
// label. Empty labels are skipped, so "a..b" breaks nothing.
bool breaksSTD3(const std::string& prepared) {
  std::u16string text = testing::units(prepared);
  std::size_t start = 0;
  // The bound includes text.size(), so a trailing dot yields one last empty label. The next start
  // lies past the end and stops the loop.
  while (start <= text.size()) {
    std::size_t end = text.find(u'.', start);
    if (end == std::u16string::npos) end = text.size();
    std::u16string label = text.substr(start, end - start);
    if (!label.empty()) {
      if (label.front() == u'-' || label.back() == u'-') return true;
      for (char16_t unit : label) {
        if (isSTD3Disallowed(unit)) return true;
      }
    }
    start = end + 1;
  }
  return false;
}

TEST(IDNPythonComparison, AgreesWithIDNA2003OverTheCorpus) {
  std::string error;
  std::vector<CorpusLine> corpus = readCorpus(&error);
  ASSERT_TRUE(error.empty()) << error;
  ASSERT_FALSE(corpus.empty());
  for (const CorpusLine& c : corpus) {
    std::u16string domain = testing::units(c.domain);
    char out[idn::kDomainCapacity];
    int length = idn::kDomainCapacity;
    int code = domainToASCII(domain.data(), static_cast<int>(domain.size()), out, &length);
    std::string ours = code == 0 ? std::string(out, length) : std::string();
    // Where the codec refuses, any non-zero code of ours counts as agreement.
    if (!c.ok) {
      EXPECT_NE(code, 0) << c.domain << " gave " << ours << "; UTS 46: " << c.uts46;
      continue;
    }
    if (code == idn::kSTD3Character || code == idn::kSTD3Hyphen) {
      EXPECT_TRUE(breaksSTD3(c.prepared)) << c.domain << " refused with " << code;
      continue;
    }
    ASSERT_EQ(code, 0) << c.domain << " expected " << c.ascii << "; UTS 46: " << c.uts46;
    EXPECT_EQ(ours, c.ascii) << c.domain << "; UTS 46: " << c.uts46;
    // Together with the check on refusals above, this makes the STD3 comparison hold in both
    // directions.
    EXPECT_FALSE(breaksSTD3(c.prepared)) << c.domain << " passed although it breaks STD3";

    std::u16string ascii = testing::units(ours);
    char16_t back[idn::kDomainCapacity];
    int backLength = idn::kDomainCapacity;
    ASSERT_EQ(domainToUnicode(ascii.data(), static_cast<int>(ascii.size()), back, &backLength), 0) << ours;
    EXPECT_EQ(testing::utf8(std::u16string(back, backLength)), c.unicode) << ours;
  }
}

}  // namespace
}  // namespace veltrin
