#pragma once
// An ordered list of snippets with the group's own settings, and two lookup tables from abbreviation to
// snippet: exact for case-sensitive snippets, lower-cased for the others.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/foundation/Date.h"
#include "platform/foundation/Value.h"

namespace veltrin {

class SXSnippet;

class SXSnippetGroup : public std::enable_shared_from_this<SXSnippetGroup> {
 public:
  using Dictionary = platform::foundation::Dictionary;
  using Value = platform::foundation::Value;
  using Date = platform::foundation::Date;
  using SnippetPtr = std::shared_ptr<SXSnippet>;
  using Table = std::unordered_map<std::string, SnippetPtr>;

  SXSnippetGroup();
  ~SXSnippetGroup();
  SXSnippetGroup(const SXSnippetGroup&) = delete;
  SXSnippetGroup& operator=(const SXSnippetGroup&) = delete;

  static std::shared_ptr<SXSnippetGroup> create();
  static std::shared_ptr<SXSnippetGroup> fromPlist(const Dictionary& record);
  static std::shared_ptr<SXSnippetGroup> createWithSyncRecord(const Dictionary& record);
  static std::shared_ptr<SXSnippetGroup> createWithCoder(const Dictionary& archive);
  static const std::vector<std::string>& keysToStore();

  Dictionary plist() const;
  Dictionary plistWithSnippets() const;
  Dictionary syncRecord() const;
  Dictionary encodeWithCoder() const { return plist(); }
  void updateFromDictionary(const Dictionary& record);
  // Writes the export file; false when it could not be written.
  bool exportTo(const std::string& path) const;
  std::shared_ptr<SXSnippetGroup> copy() const;         // same UUID, no members
  std::shared_ptr<SXSnippetGroup> mutableCopy() const;  // " copy", fresh UUIDs, copied members
  bool isEqual(const SXSnippetGroup* other) const;
  std::string description() const;

  Value valueForKey(std::string_view key) const;
  void setValueForKey(std::string_view key, const Value& value);

  // --- Membership. Insertion and removal through these keep the member's group and the tables in step.
  const std::vector<SnippetPtr>& snippets() const { return snippets_; }
  void insertObjectInSnippets(const SnippetPtr& snippet, std::size_t index);
  void removeObjectFromSnippetsAtIndex(std::size_t index);
  void removeSnippet(const SXSnippet* snippet);
  // Appends without the insertion notice: the member gets no group and no table entry until a reload.
  void appendToSnippetsQuietly(const SnippetPtr& snippet);
  void addSnippet(const SnippetPtr& snippet);
  void deleteSnippet(const SnippetPtr& snippet);
  void changeSnippet(const SnippetPtr& snippet, std::string abbreviation);
  bool changeAbbreviationFor(SXSnippet& snippet, const std::string& newAbbreviation);
  void abbreviationModeChanged(SXSnippet& snippet);
  void redoCaches();
  const Table& sensitiveAbbrevs() const { return sensitive_; }
  const Table& agnosticAbbrevs() const { return agnostic_; }
  void setSensitiveAbbrevs(Table table);
  void setAgnosticAbbrevs(Table table);
  // The longest abbreviation in either table, in UTF-16 units.
  // Grows whenever any group's tables change, so callers can cache what they derive from them.
  static unsigned long tablesGeneration();
  std::size_t longestAbbreviation() const;

  // --- Lookup. `t` is the typed text, `keys` its suffixes (longest first), `lowercaseKeys` the same of
  // the lower-cased text.
  SnippetPtr snippetForAbbreviation(std::u16string_view t, const std::vector<std::string>& keys,
                                    const std::vector<std::string>& lowercaseKeys) const;
  bool expandAfterSucceedsWithin(std::u16string_view t, const SXSnippet& snippet) const;

  // --- Display
  const std::string& filter() const { return filter_; }
  void setFilter(std::string filter);
  const std::vector<SnippetPtr>& filteredSnippets();
  const std::vector<SnippetPtr>& filteredSnippets(bool) { return filteredSnippets(); }
  void setFilteredSnippets(const std::vector<SnippetPtr>& snippets);
  std::size_t snippetCount() { return filteredSnippets().size(); }
  Date lastModified() const;
  std::string lastUpdateInfo() const;
  std::string groupPrintTitle() const;
  std::string groupSaveDuplicateTitle() const;
  std::string sourceString() const;
  bool doesSync() const;

  // --- Observation of its own keys
  void observe() { observingName_ = true; }
  void doneObserving() { observingName_ = false; }
  void doneObservingSnippets();

  // --- Plain accessors
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  bool writable() const { return writable_; }
  void setWritable(bool writable) { writable_ = writable; }
  bool suggestAbbreviations() const { return suggestAbbreviations_; }
  void setSuggestAbbreviations(bool suggest) { suggestAbbreviations_ = suggest; }
  const std::optional<std::string>& source() const { return source_; }
  void setSource(std::optional<std::string> source);
  const std::string& uuidString() const { return uuidString_; }
  const std::string& UIDString() const { return uuidString_; }
  void setUUIDString(std::string uuid) { uuidString_ = std::move(uuid); }
  unsigned sourceType() const { return sourceType_; }
  unsigned updateFrequency() const { return updateFrequency_; }
  void setUpdateFrequency(unsigned frequency) { updateFrequency_ = frequency; }
  const std::optional<Date>& lastUpdate() const { return lastUpdate_; }
  void setLastUpdate(std::optional<Date> date) { lastUpdate_ = date; }
  int expanderExceptionsMode() const { return expanderExceptionsMode_; }
  void setExpanderExceptionsMode(const Value* mode) { expanderExceptionsMode_ = mode ? mode->intValue() : 0; }
  unsigned expandAfterMode() const { return expandAfterMode_; }
  void setExpandAfterMode(unsigned mode) { expandAfterMode_ = mode; }
  const std::vector<std::string>& snippetUUIDs() const { return snippetUUIDs_; }
  bool snippetsMenuNeedsUpdate() const { return snippetsMenuNeedsUpdate_; }
  void setSnippetsMenuNeedsUpdate(bool needsUpdate) { snippetsMenuNeedsUpdate_ = needsUpdate; }

  // --- Tree-node answers shared with snippets: a group has no text of its own, and a snippet's setters
  // sent to it change nothing.
  bool canDelete() const { return true; }
  unsigned useCount() const { return 0; }
  std::string plainSnippetReplacementWithSimplifications() const { return ""; }
  std::string label() const { return ""; }
  std::string labelForSort() const { return ""; }
  std::string abbreviation() const { return ""; }
  void setLabel(std::optional<std::string>) {}
  void setAbbreviation(std::string) {}
  void setLabelForSort(const std::string&) {}
  void setIsFormattedSnippet(bool) {}
  void setAbbreviationMode(int) {}
  bool isFormattedSnippet() const { return false; }
  int abbreviationMode() const { return 0; }
  unsigned snippetType() const { return 0; }
  Date modificationDate() const { return referenceDate(); }
  Date creationDate() const { return referenceDate(); }
  Date lastUsed() const { return referenceDate(); }
  static Date referenceDate() { return Date(978307200.0); }

 private:
  void enter(const SnippetPtr& snippet);
  void removeEntries(const SXSnippet& snippet);
  void saveStore() const;
  bool matchesFilter(const SXSnippet& snippet) const;

  std::string name_;
  std::vector<SnippetPtr> snippets_;
  bool writable_ = true;
  bool suggestAbbreviations_ = true;
  std::optional<std::string> source_;
  std::string uuidString_;
  unsigned sourceType_ = 1;
  unsigned updateFrequency_ = 0;
  std::optional<Date> lastUpdate_;
  std::optional<std::string> soundPreference_;
  std::optional<platform::foundation::Array> expanderExceptions_;
  int expanderExceptionsMode_ = 4;
  std::vector<std::string> snippetUUIDs_;
  bool hasSnippetUUIDs_ = false;
  std::string filter_;
  Table sensitive_;
  Table agnostic_;
  bool snippetsMenuNeedsUpdate_ = true;
  unsigned expandAfterMode_ = 0;
  std::optional<std::vector<SnippetPtr>> filteredSnippets_;
  bool observingName_ = false;
  bool observingSnippets_ = false;
};

}  // namespace veltrin
