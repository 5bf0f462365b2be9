/*
 * Reads the tab-separated resource list into entries and refuses the whole list at the first bad
 * line. readFile loads the bytes and hands them to parse, which checks each line by its kind and,
 * once all entries are in, checks that the pairs name images. Names are unique across all kinds,
 * which lets find stop at its first match.
 */
#include "ResourceManifest.h"

#include <charconv>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "ImageRecipe.h"

namespace veltrin::tools {

namespace {

// The largest width or height accepted; 4096 itself passes.
constexpr int kMaxSide = 4096;

// Empty fields are kept and a trailing tab adds one more, so parse's count of 8 sees each tab.
std::vector<std::string> splitTabs(std::string_view line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    auto tab = line.find('\t', start);
    fields.emplace_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

// The whole text must be a number that fits an int: "12px" and " 12" fail. A minus sign is
// accepted, so callers check the range themselves.
std::optional<int> number(std::string_view text) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// "W" sep "H" as two numbers.
std::optional<std::pair<int, int>> numberPair(std::string_view text, char sep) {
  // Cuts at the first separator; in "1,2,3" the second half is "2,3", which is not a number, so
  // the pair is refused.
  auto at = text.find(sep);
  if (at == std::string_view::npos) return std::nullopt;
  auto a = number(text.substr(0, at));
  auto b = number(text.substr(at + 1));
  if (!a || !b) return std::nullopt;
  return std::make_pair(*a, *b);
}

// A name is looked up in the resources folder as is: nothing that could leave it or hide in it.
bool isPlainName(const std::string& name) {
  if (name.empty() || name.front() == '.' || name.find("..") != std::string::npos) return false;
  // The bytes are read as unsigned because, where char is signed, UTF-8 bytes above 0x7f would be
  // negative and fail the test for control characters.
  for (unsigned char c : name)
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) return false;
  return true;
}

// The recipe prefixes each kind other than images accepts.
const std::map<std::string, std::set<std::string>, std::less<>>& kindRecipes() {
  static const std::map<std::string, std::set<std::string>, std::less<>> recipes = {
      {"sound", {"chirp", "external:"}},      {"plist", {"file:", "external:"}},
      {"strings", {"file:"}},                  {"string", {"table:"}},
      {"interface", {"folder:"}},              {"database", {"built:"}},
      {"script", {"file:"}},
  };
  return recipes;
}

// A table entry ending in ':' is a prefix that needs something after it, so "file:" alone is
// refused; one without the colon, such as "chirp", must match the whole recipe.
bool recipeFitsKind(const std::string& kind, const std::string& recipe) {
  auto it = kindRecipes().find(kind);
  if (it == kindRecipes().end()) return false;
  for (const auto& prefix : it->second) {
    if (prefix.back() == ':') {
      if (recipe.size() > prefix.size() && recipe.starts_with(prefix)) return true;
    } else if (recipe == prefix) {
      return true;
    }
  }
  return false;
}

}  // namespace

// Cuts at the first colon only: "gradient:#ffffff:#eceef1" gives "#ffffff:#eceef1", and "chirp"
// gives an empty string.
std::string ManifestEntry::recipeArgument() const {
  auto colon = recipe.find(':');
  return colon == std::string::npos ? std::string() : recipe.substr(colon + 1);
}

std::optional<ResourceManifest> ResourceManifest::parse(std::string_view text, const std::string& fileName,
                                                        std::string* error) {
  ResourceManifest manifest;
  std::map<std::string, int, std::less<>> firstLine;
  int lineNumber = 0;
  std::string failure;
  // Only records the message, with the value lineNumber has at that moment; the caller still has
  // to break out of its loop.
  auto fail = [&](const std::string& why) {
    failure = fileName + ":" + std::to_string(lineNumber) + ": " + why;
  };
  std::size_t pos = 0;
  while (pos < text.size() && failure.empty()) {
    auto end = text.find('\n', pos);
    std::string_view line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    // A last line without a newline moves pos to the end, which ends the loop.
    pos = end == std::string_view::npos ? text.size() : end + 1;
    ++lineNumber;
    // With CRLF endings the '\r' would otherwise stay in the users field and make a blank line
    // look filled.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Skipped lines have already been counted, so reported numbers match the file.
    if (line.empty() || line.front() == '#' || line.starts_with("name\tkind\t")) continue;

    auto fields = splitTabs(line);
    if (fields.size() != 8) {
      fail("expected 8 tab-separated fields, found " + std::to_string(fields.size()));
      break;
    }
    ManifestEntry entry;
    entry.line = lineNumber;
    entry.name = fields[0];
    entry.kind = fields[1];
    entry.look = fields[4];
    entry.recipe = fields[5];
    entry.pair = fields[6];
    entry.users = fields[7];
    const std::string quoted = "\"" + entry.name + "\"";

    // String keys and interface names are not looked up as files; every other name is.
    const bool namesFile = entry.kind != "string" && entry.kind != "interface";
    if (entry.name.empty() || (namesFile && !isPlainName(entry.name))) {
      fail("path-like name " + quoted);
      break;
    }
    if (auto seen = firstLine.find(entry.name); seen != firstLine.end()) {
      fail("duplicate name " + quoted + " (first on line " + std::to_string(seen->second) + ")");
      break;
    }
    if (entry.isImage()) {
      if (!entry.name.ends_with(".png")) {
        fail("image " + quoted + " is not a .png name");
        break;
      }
      auto size = numberPair(fields[2], 'x');
      if (!size) {
        fail("size \"" + fields[2] + "\" of " + quoted + " is not WxH");
        break;
      }
      // Negative sides such as "-5x10" get through numberPair and are stopped here.
      if (size->first <= 0 || size->second <= 0) {
        fail("zero size for " + quoted);
        break;
      }
      if (size->first > kMaxSide || size->second > kMaxSide) {
        fail("size of " + quoted + " is over " + std::to_string(kMaxSide));
        break;
      }
      entry.width = size->first;
      entry.height = size->second;
      // "-" leaves both caps at -1, which hasCaps reads as not stretchable.
      if (fields[3] != "-") {
        auto caps = numberPair(fields[3], ',');
        if (!caps) {
          fail("caps \"" + fields[3] + "\" of " + quoted + " are not left,top");
          break;
        }
        // The column and row after the caps stretch, so they must lie inside the image.
        if (caps->first < 0 || caps->second < 0 || caps->first >= entry.width || caps->second >= entry.height) {
          fail("caps " + fields[3] + " outside the size " + fields[2] + " of " + quoted);
          break;
        }
        // Both are 0 or more here, so caps of "0,0" still count as stretchable. For a 12-wide
        // image the left cap can be at most 11.
        entry.leftCap = caps->first;
        entry.topCap = caps->second;
      }
      if (entry.look != "light" && entry.look != "dark" && entry.look != "both") {
        fail("look \"" + entry.look + "\" of " + quoted + " is not light, dark or both");
        break;
      }
      std::string why;
      // The parsed recipe is dropped; this is a check only. main parses the same text again and
      // uses the result without testing it, so no image entry may pass with a recipe that fails.
      if (!ImageRecipe::parse(entry.recipe, &why)) {
        fail("unknown recipe \"" + entry.recipe + "\" for " + quoted + ": " + why);
        break;
      }
    } else {
      // Whatever is not exactly "image" lands here, so a misspelt image kind is reported as
      // unknown.
      if (!kindRecipes().contains(entry.kind)) {
        fail("unknown kind \"" + entry.kind + "\" for " + quoted);
        break;
      }
      if (fields[2] != "-" || fields[3] != "-") {
        fail("only images have a size and caps (" + quoted + ")");
        break;
      }
      if (!recipeFitsKind(entry.kind, entry.recipe)) {
        fail("unknown recipe \"" + entry.recipe + "\" for the " + entry.kind + " " + quoted);
        break;
      }
      if (entry.recipe.find("..") != std::string::npos) {
        fail("path-like recipe \"" + entry.recipe + "\" for " + quoted);
        break;
      }
    }
    // The name has to be stored before the next line moves the entry away.
    firstLine.emplace(entry.name, lineNumber);
    manifest.entries_.push_back(std::move(entry));
  }
  // Pairs wait until the whole list is read, since an entry may name one further down. An entry
  // that is not an image must have "-" here.
  if (failure.empty()) {
    for (const auto& entry : manifest.entries_) {
      if (entry.pair == "-") continue;
      const ManifestEntry* other = manifest.find(entry.pair);
      if (!other || !other->isImage() || !entry.isImage()) {
        // lineNumber still stands at the end of the list, so it is set back to the entry's own
        // line for the message.
        lineNumber = entry.line;
        fail("the other look \"" + entry.pair + "\" of \"" + entry.name + "\" is not an image of the list");
        break;
      }
    }
  }
  if (!failure.empty()) {
    if (error) *error = failure;
    return std::nullopt;
  }
  return manifest;
}

// The path doubles as the file name in parse's messages. A file that cannot be opened is an error,
// while an empty one gives a manifest without entries.
std::optional<ResourceManifest> ResourceManifest::readFile(const std::string& path, std::string* error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    if (error) *error = path + ": cannot be read";
    return std::nullopt;
  }
  std::ostringstream text;
  text << file.rdbuf();
  return parse(text.str(), path, error);
}

// Walks the list from the start and gives null for an unknown name. The pointer refers into
// entries_, so it must not outlive the manifest.
const ManifestEntry* ResourceManifest::find(std::string_view name) const {
  for (const auto& entry : entries_)
    if (entry.name == name) return &entry;
  return nullptr;
}

}  // namespace veltrin::tools
