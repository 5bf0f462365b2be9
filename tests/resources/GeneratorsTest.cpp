// The generators: a bad manifest line stops them with its line number, and two runs write the same bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "ResourcesTestSupport.h"

namespace veltrin::testing {
namespace {

namespace fs = std::filesystem;
using tools::ResourceManifest;

// Checks the manifest reader in this process and the two generator programs as child processes.
// The reading test hands text straight to ResourceManifest::parse. The fixture's tests run the
// built executables through the shell, in a fresh temporary folder per test, and judge them by
// exit status, captured error text and the files written. kGood is a valid line placed ahead of a
// bad one, so the expected line number shows that lines are counted from the top.
constexpr const char* kGood = "ok.png\timage\t20x20\t-\tlight\tglyph:star\t-\tTest\n";

TEST(ResourceManifestReading, RefusesABadLineNamingIt) {
  struct Case {
    const char* line;
    const char* reason;
  };
  // Each reason is only a part of the message, so the rest of the wording may change. Caps have to
  // stay below the size: on a 20x20 image a cap of 20 is refused in either direction.
  const Case cases[] = {
      {"x.png\timage\t20x20\t-\tlight\tglyph:kettle\t-\tTest", "unknown recipe"},
      {"x.png\timage\t20x20\t-\tlight\tsparkle:#ffffff\t-\tTest", "unknown recipe"},
      {"x.png\timage\t20x20\t-\tlight\tgradient:#fff:#000\t-\tTest", "unknown recipe"},
      {"x.png\timage\t20x20\t-\tlight\tglyph:star+glow\t-\tTest", "unknown recipe"},
      {"x.wav\tsound\t-\t-\t-\tbeep\t-\tTest", "unknown recipe"},
      {"ok.png\timage\t20x20\t-\tlight\tglyph:star\t-\tTest", "duplicate name \"ok.png\" (first on line 2)"},
      {"../x.png\timage\t20x20\t-\tlight\tglyph:star\t-\tTest", "path-like name"},
      {"a/x.png\timage\t20x20\t-\tlight\tglyph:star\t-\tTest", "path-like name"},
      {".x.png\timage\t20x20\t-\tlight\tglyph:star\t-\tTest", "path-like name"},
      {"x.png\timage\t0x20\t-\tlight\tglyph:star\t-\tTest", "zero size"},
      {"x.png\timage\t20x0\t-\tlight\tglyph:star\t-\tTest", "zero size"},
      {"x.png\timage\t20x20\t0,20\tlight\tgradient:#ffffff:#000000\t-\tTest", "caps 0,20 outside the size"},
      {"x.png\timage\t20x20\t20,0\tlight\tgradient:#ffffff:#000000\t-\tTest", "caps 20,0 outside the size"},
      {"x.png\timage\t20x20\t-\tgrey\tglyph:star\t-\tTest", "look \"grey\""},
      {"x.png\timage\t20x20\t-\tlight\tglyph:star\tnone.png\tTest", "the other look \"none.png\""},
      {"x.png\timage\t20x20\t-\tlight\tglyph:star", "expected 8 tab-separated fields"},
      {"x.gif\tpicture\t-\t-\t-\tfile:x.gif\t-\tTest", "unknown kind"},
      {"x.plist\tplist\t-\t-\t-\tfile:../x.plist\t-\tTest", "path-like recipe"},
  };
  for (const auto& c : cases) {
    std::string error;
    const std::string text = std::string("# comment\n") + kGood + c.line + "\n";
    EXPECT_FALSE(ResourceManifest::parse(text, "manifest.tsv", &error)) << c.line;
    EXPECT_TRUE(error.starts_with("manifest.tsv:3: ")) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  std::string error;
  // The path-like rule must not catch lookup keys: a string entry may hold spaces, quotes, a
  // percent sign and a run of dots, with "-" in the fields it has no use for.
  EXPECT_TRUE(ResourceManifest::parse(std::string(kGood) + "Print group \"%@\"...\tstring\t-\t-\t-\ttable:Localizable\t-\tT\n",
                                      "manifest.tsv", &error))
      << error;
}

// Runs a generator with its output and errors kept in `folder`; the exit status.
int run(const std::string& command, const std::string& folder) {
  // Leak detection is off so that a sanitizer build's leak report cannot change the exit status or
  // put text into err.txt. The shell opens both output files before the command starts, so the
  // folder must already exist.
  const std::string line = "ASAN_OPTIONS=detect_leaks=0 " + command + " >" + folder + "/out.txt 2>" + folder + "/err.txt";
  const int status = std::system(line.c_str());
  // A child that did not exit normally gives -1, which matches neither the 0 nor the 1 the tests
  // expect.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Maps each file name to its bytes, for the top level of the folder only. Text files are left out
// because run() keeps out.txt and err.txt beside the generated files.
std::map<std::string, std::string> filesIn(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& file : fs::directory_iterator(folder))
    if (file.is_regular_file() && file.path().extension() != ".txt")
      files[file.path().filename().string()] = readText(file.path());
  return files;
}

class Generators : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so the pattern must be a writable string; afterwards it
    // holds the real path.
    std::string pattern = (fs::temp_directory_path() / "veltrin-generators-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << pattern;
    folder_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code form reports a failed removal through ec instead of throwing out of TearDown.
    fs::remove_all(folder_, ec);
  }
  std::string imagegen() const { return buildDir() + "/tools/imagegen/imagegen"; }
  std::string soundgen() const { return buildDir() + "/tools/soundgen/soundgen"; }
  std::string folder_;
};

TEST_F(Generators, TwoRunsWriteTheSameBytes) {
  const std::string manifestPath = sourceDir() + "/resources/manifest.tsv";
  const std::string fonts = sourceDir() + "/resources/fonts/fonts.conf";
  for (const char* out : {"one", "two"}) {
    const std::string dir = folder_ + "/" + out;
    fs::create_directories(dir);
    ASSERT_EQ(run(imagegen() + " --manifest " + manifestPath + " --out " + dir + " --fonts " + fonts, dir), 0)
        << readText(dir + "/err.txt");
    // This has to be read before soundgen runs, because that run redirects into the same err.txt
    // and overwrites it.
    EXPECT_EQ(readText(dir + "/err.txt"), "");
    ASSERT_EQ(run(soundgen() + " --out " + dir, dir), 0) << readText(dir + "/err.txt");
  }
  const auto one = filesIn(folder_ + "/one"), two = filesIn(folder_ + "/two");
  // One known sound and one known picture show that both generators wrote something; two empty
  // folders would otherwise compare equal.
  EXPECT_TRUE(one.contains("birdsound.wav"));
  EXPECT_TRUE(one.contains("reply2.png"));
  // Equal counts, together with every file of the first run being found in the second, mean
  // neither run has a file the other lacks.
  EXPECT_EQ(one.size(), two.size());
  for (const auto& [name, bytes] : one) EXPECT_TRUE(two.contains(name) && two.at(name) == bytes) << name;
  // And the build's own copies are those bytes.
  for (const char* name : {"reply2.png", "backLinenDark.png", "inreplyNew.png", "birdsound.wav"})
    EXPECT_EQ(readText(buildResources() + "/" + name), one.at(name)) << name;
}

TEST_F(Generators, ABadManifestStopsTheBuildNamingTheLine) {
  writeText(folder_ + "/manifest.tsv", std::string(kGood) + "two.png\timage\t0x10\t-\tdark\tglyph:star\t-\tTest\n");
  EXPECT_EQ(run(imagegen() + " --manifest " + folder_ + "/manifest.tsv --out " + folder_ + "/out", folder_), 1);
  const std::string error = readText(folder_ + "/err.txt");
  EXPECT_NE(error.find("manifest.tsv:2: zero size for \"two.png\""), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(folder_ + "/out/ok.png")) << "nothing is drawn from a bad manifest";
}

}  // namespace
}  // namespace veltrin::testing
