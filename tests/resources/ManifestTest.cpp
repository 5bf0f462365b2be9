// Every name of the manifest resolves in the build's resources folder with the form its users expect,
// and every resource name the code asks for is listed.
// GCC 12 reports a false maybe-uninitialized inside <regex> when sanitizers are on.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <regex>
#include <set>

#include "ResourcesTestSupport.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Text.h"

namespace veltrin::testing {
namespace {

namespace fs = std::filesystem;
using platform::foundation::PropertyList;
using platform::graphics::Image;
using tools::ManifestEntry;

// Compares the manifest with the build's resources folder and with the source text, partly in both
// directions. Entries are picked by kind as pointers into the manifest's own list, so they are
// good only while that list stands unchanged. Files are judged by decoding them as images, WAV
// data, property lists or string tables. External entries skip the sound and property list checks
// and are tested through their producer in the source tree instead. The source checks are regular
// expressions over file text, so they see only names written as literals in the expected forms.
std::vector<const ManifestEntry*> entriesOfKind(const std::string& kind) {
  std::vector<const ManifestEntry*> found;
  for (const auto& entry : manifest().entries())
    if (entry.kind == kind) found.push_back(&entry);
  return found;
}

// The producer of an external resource is a file or folder of the source tree; until it has landed
// there is nothing to check.
bool producerInTree(const ManifestEntry& entry) { return fs::exists(sourceDir() + "/" + entry.recipeArgument()); }

// A failed ASSERT here leaves only this helper, not the calling test, which goes on to its next
// entry. The first check must stay fatal because the next line dereferences the value.
void expectDictionaryFile(const std::string& path) {
  platform::foundation::Error error;
  auto value = PropertyList::readFile(path, &error);
  ASSERT_TRUE(value.has_value()) << error.localizedDescription();
  EXPECT_TRUE(value->asDictionary() != nullptr) << "the root is a dictionary";
}

TEST(BundleManifest, EveryImageDecodesAtItsSizeAndItsCapsFit) {
  auto images = entriesOfKind("image");
  // Without this an empty list would skip the loop and pass.
  ASSERT_FALSE(images.empty());
  for (const auto* entry : images) {
    SCOPED_TRACE(entry->name);
    Image image = Image::named(entry->name);
    ASSERT_FALSE(image.isNull()) << "missing or undecodable in " << buildResources();
    // Manifest sizes are compared with pixel counts directly, with no scale factor: a 20x20 entry
    // must decode to 20 by 20 pixels.
    EXPECT_EQ(image.pixelWidth(), entry->width);
    EXPECT_EQ(image.pixelHeight(), entry->height);
    if (entry->hasCaps()) {
      Image stretchable = image.stretchable(entry->leftCap, entry->topCap);
      // The comparison is strict so that at least one column, and below one row, is left beyond
      // the cap to stretch.
      EXPECT_LT(stretchable.leftCapWidth(), image.pixelWidth());
      EXPECT_LT(stretchable.topCapHeight(), image.pixelHeight());
    }
  }
}

// The fields of a WAV file that the sound test compares. dataBytes is the length of the samples
// alone, without chunk headers or padding.
struct WavFormat {
  int format = 0, channels = 0, rate = 0, bits = 0;
  std::size_t dataBytes = 0;
};

// Walks the chunks of a RIFF WAVE file, skipping those it does not know, so extra chunks and their
// order do not matter. Gives nullopt for a wrong header, for a chunk that claims more bytes than
// the file has, and when the format or the data chunk is absent.
std::optional<WavFormat> readWav(const std::string& bytes) {
  // WAV numbers are little-endian: 44100 is stored as 44 AC and read as 0x44 | 0xAC << 8. The
  // casts to unsigned char keep bytes from 0x80 up from turning negative where char is signed.
  // Neither reader checks bounds, so callers must.
  auto u16 = [&](std::size_t at) { return static_cast<int>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8); };
  auto u32 = [&](std::size_t at) { return static_cast<std::size_t>(u16(at)) | static_cast<std::size_t>(u16(at + 2)) << 16; };
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return std::nullopt;
  WavFormat wav;
  bool haveFormat = false, haveData = false;
  // Chunks start after the 12-byte header. The condition guarantees a whole 8-byte chunk header,
  // which the id and size reads below depend on.
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id = bytes.substr(at, 4);
    const std::size_t size = u32(at + 4);
    // This must come before the fields are read. With size at least 16, the furthest read, bits at
    // at + 22, ends at at + 23, the last byte of those 16.
    if (at + 8 + size > bytes.size()) return std::nullopt;
    if (id == "fmt " && size >= 16) {
      wav.format = u16(at + 8);
      wav.channels = u16(at + 10);
      wav.rate = static_cast<int>(u32(at + 12));
      wav.bits = u16(at + 22);
      haveFormat = true;
    } else if (id == "data") {
      wav.dataBytes = size;
      haveData = true;
    }
    // Chunks are padded to an even length and the pad byte is not part of size: a size of 5 moves
    // on by 8 + 5 + 1 = 14. Without it, the chunk after an odd one would be read one byte early.
    at += 8 + size + (size & 1);
  }
  if (!haveFormat || !haveData) return std::nullopt;
  return wav;
}

TEST(BundleManifest, SoundsHaveTheirFormats) {
  for (const auto* entry : entriesOfKind("sound")) {
    if (entry->isExternal()) continue;
    SCOPED_TRACE(entry->name);
    const std::string path = platform::foundation::Paths::resourcePath(entry->name);
    ASSERT_FALSE(path.empty());
    auto wav = readWav(readText(path));
    ASSERT_TRUE(wav.has_value()) << "not a RIFF WAVE file";
    EXPECT_EQ(wav->format, 1) << "PCM";
    EXPECT_EQ(wav->bits, 16);
    EXPECT_EQ(wav->rate, 44100);
    // Fatal because the channel count is a divisor below.
    ASSERT_GT(wav->channels, 0);
    // A 16-bit sample takes 2 bytes, so 8820 bytes of mono at 44100 last 8820 / (1 * 2 * 44100) =
    // 0.1 seconds.
    const double seconds = static_cast<double>(wav->dataBytes) / (wav->channels * 2 * wav->rate);
    EXPECT_GT(seconds, 0.05);
    EXPECT_LT(seconds, 0.5);
  }
}

TEST(BundleManifest, PropertyListsAndTablesParse) {
  for (const auto& entry : manifest().entries()) {
    if (entry.isExternal()) continue;
    // Images, sounds, single string keys and interface names have their own tests.
    if (entry.kind != "plist" && entry.kind != "strings" && entry.kind != "database" && entry.kind != "script") continue;
    SCOPED_TRACE(entry.name);
    // String tables lie in the language folder, the other kinds at the top of the resources
    // folder.
    const std::string path = entry.kind == "strings"
                                 ? platform::foundation::Paths::resourcePath("en.lproj/" + entry.name)
                                 : platform::foundation::Paths::resourcePath(entry.name);
    ASSERT_FALSE(path.empty()) << "not in " << buildResources();
    if (entry.kind == "plist") {
      expectDictionaryFile(path);
    } else if (entry.kind == "strings") {
      std::map<std::string, std::string> table;
      std::string error;
      EXPECT_TRUE(platform::ui::StringTable::parse(readText(path), table, &error)) << error;
    } else {
      // Databases and scripts are not parsed here; they only have to be non-empty.
      EXPECT_GT(fs::file_size(path), 0u);
    }
  }
}

// Resources other modules produce (the entity table, the default snippets, the embedded expansion
// sound) arrive with their producers, each of which is in the source tree.
TEST(BundleManifest, ResourcesMadeElsewhereArriveWithTheirProducers) {
  std::string absent;
  for (const auto& entry : manifest().entries()) {
    if (!entry.isExternal()) continue;
    SCOPED_TRACE(entry.name);
    if (!producerInTree(entry)) {
      // Missing producers are collected rather than failed on the spot, so the check after the
      // loop names them all in one message.
      absent += " \"" + entry.name + "\" (from " + entry.recipeArgument() + ")";
      continue;
    }
    if (entry.kind == "plist") {
      const std::string path = platform::foundation::Paths::resourcePath(entry.name);
      ASSERT_FALSE(path.empty()) << "not in " << buildResources();
      expectDictionaryFile(path);
    } else {
      // Compiled into its library rather than shipped as a file: the class that plays it is there.
      bool found = false;
      // For these entries the recipe argument must be a folder, since the iterator throws on a
      // plain file. The text searched for is the entry's users field.
      for (const auto& file : fs::recursive_directory_iterator(sourceDir() + "/" + entry.recipeArgument()))
        if (file.is_regular_file() && readText(file.path()).find(entry.users) != std::string::npos) found = true;
      EXPECT_TRUE(found) << entry.users << " is not in " << entry.recipeArgument();
    }
  }
  EXPECT_TRUE(absent.empty()) << "producers missing from the source tree:" << absent;
}

TEST(BundleManifest, InfoListNamesTheProgramAndItsSchemes) {
  auto info = PropertyList::readFile(platform::foundation::Paths::resourcePath("Info.plist"));
  ASSERT_TRUE(info.has_value());
  const auto* dict = info->asDictionary();
  ASSERT_NE(dict, nullptr);
  for (const char* key : {"CFBundleName", "CFBundleIdentifier", "CFBundleVersion", "CFBundleShortVersionString"}) {
    const auto* value = dict->get(key);
    ASSERT_NE(value, nullptr) << key;
    ASSERT_NE(value->asString(), nullptr) << key;
    EXPECT_FALSE(value->asString()->empty()) << key;
  }
  std::set<std::string> schemes;
  const auto* types = dict->get("CFBundleURLTypes");
  ASSERT_TRUE(types && types->asArray());
  for (const auto& type : *types->asArray()) {
    // Every URL type must carry a list of schemes; one entry without it ends the test.
    const auto* list = type.asDictionary() ? type.asDictionary()->get("CFBundleURLSchemes") : nullptr;
    ASSERT_TRUE(list && list->asArray());
    // URL schemes are case-insensitive, so they are compared in lower case. Items that are not
    // strings are passed over.
    for (const auto& scheme : *list->asArray())
      if (scheme.asString()) schemes.insert(platform::foundation::text::lowercase(*scheme.asString()));
  }
  for (const char* scheme : {"veltrinhd", "veltrin", "veltrincompose", "veltrintweet", "veltrinmention", "veltrindm"})
    EXPECT_TRUE(schemes.contains(scheme)) << scheme;
}

TEST(BundleManifest, TheTableHoldsEveryListedKey) {
  std::map<std::string, std::string> table;
  // Fatal, since a table that could not be read would report each listed key as missing.
  ASSERT_TRUE(platform::ui::StringTable::parse(readText(buildResources() + "/en.lproj/Localizable.strings"), table));
  for (const auto* entry : entriesOfKind("string")) EXPECT_TRUE(table.contains(entry->name)) << entry->name;
  // Nothing in the table that nobody looks up.
  for (const auto& [key, value] : table) EXPECT_NE(manifest().find(key), nullptr) << key;
}

// The code's quoted resource names, keys and interface names, with the file they were found in.
std::vector<std::pair<std::string, std::string>> findInCode(const std::regex& pattern) {
  // Holds capture group 1 of each match, so a pattern must have one, paired with the file's path
  // relative to the source tree. A name used several times appears several times.
  std::vector<std::pair<std::string, std::string>> found;
  for (const char* top : {"Classes", "app"}) {
    const fs::path root = sourceDir() + "/" + top;
    // The directory iterator would throw on a folder that does not exist.
    if (!fs::exists(root)) continue;
    for (const auto& file : fs::recursive_directory_iterator(root)) {
      const auto extension = file.path().extension();
      if (!file.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
      // Has to be a named string that lives through the loop, because the regex iterator keeps
      // positions into it.
      const std::string text = readText(file.path());
      for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it)
        found.emplace_back((*it)[1].str(), fs::relative(file.path(), sourceDir()).string());
    }
  }
  return found;
}

TEST(BundleManifest, EveryNameTheCodeAsksForIsListed) {
  struct Case {
    const char* what;
    std::regex pattern;
    std::set<std::string> kinds;
    const char* suffix;  // added to a name that has no extension
  };
  // The raw strings need the "re" delimiter because the patterns themselves contain a parenthesis
  // followed by a quote, which would end a plain raw string.
  const std::vector<Case> cases = {
      {"resource file", std::regex(R"re("([A-Za-z0-9 _+-]+\.(?:png|wav|aiff|plist|strings|snippetset|sql))")re"),
       {"image", "sound", "plist", "strings", "database", "script"}, ""},
      {"bundle image", std::regex(R"re(Image::named\(\s*"([^"]+)")re"), {"image"}, ".png"},
      {"interface file", std::regex(R"re(InterfaceFile::load\(\s*"([^"]+)")re"), {"interface"}, ""},
      {"string key", std::regex(R"re(localizedString\(\s*"((?:[^"\\]|\\.)*)")re"), {"string"}, ""},
  };
  for (const auto& c : cases) {
    for (const auto& [name, file] : findInCode(c.pattern)) {
      std::string listed = name;
      // Image::named("reply2") is looked up as reply2.png, while a name that already has a dot is
      // left alone. Cases with an empty suffix never change the name.
      if (*c.suffix && listed.find('.') == std::string::npos) listed += c.suffix;
      // The match is source text, so escapes are still in it: \"%@\" in the code becomes "%@", the
      // form the manifest lists.
      listed = std::regex_replace(listed, std::regex(R"(\\(.))"), "$1");
      const auto* entry = manifest().find(listed);
      // Being listed is not enough: a name found under a kind its caller cannot use fails as well.
      EXPECT_TRUE(entry && c.kinds.contains(entry->kind)) << c.what << " \"" << listed << "\" in " << file;
    }
  }
}

// Interface files are builders that each screen folder registers; once a folder has joined the build,
// every name the manifest gives it must be registered there.
TEST(BundleManifest, ScreensInTheBuildRegisterTheirInterfaceFiles) {
  // Joined .cpp text per folder, so a folder that several interface entries share is read from
  // disk once.
  std::map<std::string, std::string> folderText;
  for (const auto* entry : entriesOfKind("interface")) {
    const std::string folder = entry->recipeArgument();
    EXPECT_TRUE(folder.starts_with("Classes/") || folder == "app") << entry->name << " in " << folder;
    // A CMakeLists.txt is the sign that the folder has joined the build.
    if (!fs::exists(sourceDir() + "/" + folder + "/CMakeLists.txt")) continue;
    if (!folderText.contains(folder)) {
      std::string& all = folderText[folder];
      for (const auto& file : fs::recursive_directory_iterator(sourceDir() + "/" + folder))
        if (file.is_regular_file() && file.path().extension() == ".cpp") all += readText(file.path());
    }
    // A folder's screens land over several changes: a name its sources never mention (apart from the
    // titled placeholder that stands in for it) is still to come.
    const std::string text = std::regex_replace(folderText[folder], std::regex(R"(placeholder\("[^"]*"\))"), "");
    if (text.find("\"" + entry->name + "\"") == std::string::npos) continue;
    // Excluding semicolons keeps the match within one statement, so a registration call cannot
    // pair up with a name quoted in a later one.
    const std::regex registration("(?:Registration|registerBuilder)[^;]*\"" + entry->name + "\"");
    // Covers a name held in a constant, as in kName = "X". The registering call then does not
    // quote the name, so it is enough that registerBuilder( occurs somewhere in the folder.
    const std::regex namedConstant("k\\w*\\s*=\\s*\"" + entry->name + "\"");
    const bool registered = std::regex_search(text, registration) ||
                            (std::regex_search(text, namedConstant) && text.find("registerBuilder(") != std::string::npos);
    EXPECT_TRUE(registered) << "\"" << entry->name << "\" is not registered in " << folder;
  }
}

// An entity's name, without ampersand or semicolon, and the exact bytes its table value must have.
struct EntityCase {
  const char* name;
  const char* value;
};

// The markup parser's table holds every named entity with its whole value.
TEST(BundleManifest, EntityTableHoldsWholeValues) {
  const auto* entry = manifest().find("HTML Entities.plist");
  ASSERT_NE(entry, nullptr);
  // Checked first so that a missing producer is reported as such and not as an unreadable table.
  ASSERT_TRUE(producerInTree(*entry)) << "\"HTML Entities.plist\" is missing from the source tree";
  auto table = PropertyList::readFile(platform::foundation::Paths::resourcePath(entry->name));
  ASSERT_TRUE(table.has_value());
  const auto* dict = table->asDictionary();
  ASSERT_NE(dict, nullptr);
  // The values run from one byte to four, and fjlig stands for two letters, so a table that kept
  // only the first byte or character of a value would fail.
  const EntityCase cases[] = {
      {"eacute", "\xC3\xA9"}, {"nbsp", "\xC2\xA0"}, {"GT", ">"}, {"fjlig", "fj"}, {"Afr", "\xF0\x9D\x94\x84"},
  };
  for (const auto& c : cases) {
    const auto* value = dict->get(c.name);
    ASSERT_TRUE(value && value->asString()) << c.name;
    EXPECT_EQ(*value->asString(), c.value) << c.name;
  }
}

}  // namespace
}  // namespace veltrin::testing
