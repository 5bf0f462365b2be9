/*
 * Declares one shared store, reached through snippetsController() because the constructor is
 * private. The imports turn files, raw data, downloads and records into groups, and those groups
 * end up in snippetGroups_, the list the accessors hand out. Groups and snippets are held by
 * shared pointers, so one handed out earlier stays alive after it leaves the store. A length kept
 * beside the groups goes stale when they change, so code that adds a group must also zero
 * longestGeneration_, as the imports do.
 */
#pragma once
// The engine's one snippet store: its settings (from the companion program's pasteboard, else the bundled
// default), the groups built from them, and the lookup of the snippet that typed text ends with.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "SXFakeTreeController.h"
#include "platform/foundation/Value.h"

namespace veltrin {

// Forward declarations are enough here, as the header names both types only in shared pointers and
// references.
class SXSnippet;
class SXSnippetGroup;

struct SXSortDescriptor {
  std::string key;
  bool ascending = true;
};

// What a finished download hands over: where it came from.
struct SXDownload {
  std::string requestURL;
};

class SXSnippetsController {
 public:
  using Dictionary = platform::foundation::Dictionary;
  using Value = platform::foundation::Value;
  using SnippetPtr = std::shared_ptr<SXSnippet>;
  using GroupPtr = std::shared_ptr<SXSnippetGroup>;

  static SXSnippetsController& snippetsController();

  // --- Settings
  Dictionary& settings();
  // The argument is ignored; this gives the same dictionary as the overload without one.
  Dictionary& settings(const void*) { return settings(); }
  void clearSettings();
  const Value* valueForSetting(std::string_view key);
  bool boolForSetting(std::string_view key);
  long long integerForSetting(std::string_view key);
  void setBoolForSetting(bool value, std::string key);
  void setValueForSetting(Value value, std::string key);
  Dictionary copySettingsFromMobileDevice();
  bool saveSettingsToMobileDevice(const Dictionary& settings, bool onQuit);
  void saveTo(Dictionary* settings, bool immediately);
  void appWillTerminate();
  std::string groupsProxyURL() const;
  std::string settingsURL() const;

  // --- Loading and lookup
  void load();
  // The snippets whose abbreviation ends `typed`, longest abbreviation only, in group order; empty: none.
  std::vector<SnippetPtr> snippetsForAbbreviation(std::u16string_view typed) const;
  std::vector<SnippetPtr> snippetsForAbbreviation(std::string_view typed) const;
  bool hasValidSnippetFor(std::string_view text) const;
  // Trailing marks and delimiter flags of one snippet, as loading and the imports settle them.
  static void normaliseTrailingMarks(SXSnippet& snippet, bool abandon, bool retain);
  void importSnippets(platform::foundation::Array& legacy, const GroupPtr& group, bool readOnly, int expansionMode,
                      bool canSelectWords);

  // --- Groups and snippets
  const std::vector<GroupPtr>& snippetGroups() const { return snippetGroups_; }
  // The same list as snippetGroups(): the filter text is not applied here.
  const std::vector<GroupPtr>& filteredSnippetGroups() const { return snippetGroups_; }
  void setFilteredSnippetGroups(std::vector<GroupPtr> groups);
  std::vector<SnippetPtr> allSnippets() const;
  std::size_t totalNumberOfSnippets() const;
  std::size_t correctedTotalNumberOfSnippets() const;
  GroupPtr groupByUUID(std::string_view uuid) const;
  SnippetPtr snippetByUUID(std::string_view uuid) const;
  void removeGroupWithUUID(std::string_view uuid);
  void deleteGroup(const GroupPtr& group);
  void removeSnippetWithUUID(std::string_view uuid);
  void clearWarnings();

  // --- Display
  const std::string& filter() const { return currentFilter_; }
  void setFilter(std::string filter);
  const std::vector<SXSortDescriptor>& sortDescriptors() const { return currentSortDescriptors_; }
  void setSortDescriptors(std::vector<SXSortDescriptor> descriptors);
  // There is no tree behind this, so callers have to cope with null.
  SXFakeTreeController* treeController() const { return nullptr; }
  void awakeFromNib() {}

  // --- Imports
  bool importSnippetsFromFiles(const std::vector<std::string>& paths, int mode);
  // `mode` is the abbreviation mode for snippets whose format carries none of its own. With
  // `localCopy` the store keeps a mutable copy of the imported group, otherwise the imported group
  // itself.
  bool appendSnippetsFromFile(const std::string& path, int mode, bool localCopy);
  bool appendSnippetsFromTextFile(const std::string& path, int mode, bool localCopy);
  bool appendSnippetsFromDictionaryFile(const std::string& path, int mode, bool localCopy);
  bool appendSnippetsFromDictionaryData(std::string_view data, int mode, bool localCopy, const std::string& name);
  bool appendSnippetsFromDictionary(Dictionary dictionary, int mode, bool localCopy, const std::string& name);
  bool appendSnippetsFromTypeIt4MeFile(const std::string& path, int mode, bool localCopy);
  // A `replace` group found in the store gives up its position to the new one; when it is null or
  // not in the store, the new group stays at the end.
  bool addGroupFromFile(const std::string& path, bool localCopy, const GroupPtr& replace = nullptr);
  bool addGroupFromData(std::string_view data, const std::string& name);
  bool addGroupFromDownload(const SXDownload& download, const std::string& path, const GroupPtr& replace = nullptr);
  bool addGroupFromPlist(const Dictionary& record);

 private:
  SXSnippetsController() = default;
  void appendGroup(const GroupPtr& group, bool localCopy);
  std::size_t longestAbbreviation() const;

  std::vector<GroupPtr> snippetGroups_;
  // Being optional, it can tell settings that are not held from a dictionary that is merely empty.
  std::optional<Dictionary> settings_;
  std::vector<SXSortDescriptor> currentSortDescriptors_;
  std::string currentFilter_;
  bool executingSettings_ = false;
  // Mutable, like the generation below, so that const members can refresh it.
  mutable std::size_t longestAbbreviation_ = 0;
  // The imports set this to 0 whenever they add a group, and any other code that changes the
  // groups' abbreviations must keep it in step too.
  mutable unsigned long longestGeneration_ = 0;
};

}  // namespace veltrin
