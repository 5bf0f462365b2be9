#pragma once
// The bundle's resource list (resources/manifest.tsv): one tab-separated line per name with its kind,
// size, stretch caps, look, recipe, the file of the other look and the classes that use it. Reading it
// checks every line, so a bad line stops the build with its line number instead of shipping a wrong file.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrin::tools {

struct ManifestEntry {
  int line = 0;
  std::string name;
  std::string kind;  // image, sound, plist, strings, string, interface, database, script
  int width = 0;     // images only, in points (one pixel per point)
  int height = 0;
  int leftCap = -1;  // -1: not stretchable
  int topCap = -1;
  std::string look;  // light, dark, both; "-" for what has no look
  std::string recipe;
  std::string pair;  // the same image for the other look, or "-"
  std::string users;

  bool isImage() const { return kind == "image"; }
  bool hasCaps() const { return leftCap >= 0; }
  bool isExternal() const { return recipe.starts_with("external:"); }
  // What follows the recipe's "prefix:" ("external:", "file:", "folder:", ...).
  std::string recipeArgument() const;
};

class ResourceManifest {
 public:
  static std::optional<ResourceManifest> parse(std::string_view text, const std::string& fileName,
                                               std::string* error = nullptr);
  static std::optional<ResourceManifest> readFile(const std::string& path, std::string* error = nullptr);

  const std::vector<ManifestEntry>& entries() const { return entries_; }
  const ManifestEntry* find(std::string_view name) const;

 private:
  std::vector<ManifestEntry> entries_;
};

}  // namespace veltrin::tools
