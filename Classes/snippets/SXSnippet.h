#pragma once
// One stored snippet: an abbreviation, the text that replaces it, and its bookkeeping. Records travel as
// property-list dictionaries keyed by the field names. Edits of the observed keys stamp the modification
// date while the snippet observes itself.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Date.h"
#include "platform/foundation/Value.h"

namespace veltrin {

class SXSnippetGroup;

class SXSnippet : public std::enable_shared_from_this<SXSnippet> {
 public:
  using Dictionary = platform::foundation::Dictionary;
  using Value = platform::foundation::Value;
  using Date = platform::foundation::Date;

  SXSnippet();  // new UUID, both dates now, abbreviation ""
  ~SXSnippet();
  SXSnippet(const SXSnippet&) = delete;
  SXSnippet& operator=(const SXSnippet&) = delete;

  static std::shared_ptr<SXSnippet> create();
  // From a legacy snippet dictionary ("Abbreviation", "Plain Text", "Mode", ...).
  static std::shared_ptr<SXSnippet> createWithDictionary(const Dictionary& legacy, bool fromImport);
  static std::shared_ptr<SXSnippet> createWithSyncRecord(const Dictionary& record);
  static std::shared_ptr<SXSnippet> fromPlist(const Dictionary& record);
  // An archive: only the stored keys it holds, no fresh UUID or dates.
  static std::shared_ptr<SXSnippet> createWithCoder(const Dictionary& archive);
  Dictionary encodeWithCoder() const;

  static const std::vector<std::string>& keysToStore();
  static const std::vector<std::string>& keysToSync();
  static const std::vector<std::string>& keysToDuplicate();

  Dictionary plist() const;
  Dictionary syncRecord() const;
  void updateFromDictionary(const Dictionary& record);
  std::shared_ptr<SXSnippet> copy() const;         // same UUID and group
  std::shared_ptr<SXSnippet> mutableCopy() const;  // fresh UUID
  bool isEqual(const SXSnippet* other) const;
  std::string description() const;

  // Key-value access by the record names; null for an absent value.
  Value valueForKey(std::string_view key) const;
  void setValueForKey(std::string_view key, const Value& value);

  // --- Text
  std::string plainSnippetReplacementWithSimplifications(bool simplify) const;
  std::string plainSnippetReplacementWithSimplifications() const { return plainSnippetReplacementWithSimplifications(true); }
  void setPlainSnippetReplacement(std::optional<std::string> text);
  const std::optional<std::string>& plainText() const { return plainText_; }
  const std::optional<platform::foundation::Data>& richText() const { return richText_; }
  const std::optional<platform::foundation::Data>& formattedSnippetReplacementData() const { return richText_; }
  std::string shellScript() const { return plainText_.value_or(""); }
  bool isFormattedSnippet() const { return richText_.has_value(); }
  void setIsFormattedSnippet(bool formatted);
  void clearZeroCharacters();
  std::string label() const { return label_.value_or(""); }
  void setLabel(std::optional<std::string> label);
  std::string labelForSort() const;
  std::string defaultLabel() const;

  // --- Abbreviation and mode
  const std::string& abbreviation() const { return abbreviation_; }
  const std::string& snippetAbbreviation() const { return abbreviation_; }
  void setAbbreviation(std::string abbreviation);
  void setSnippetAbbreviation(std::string abbreviation) { setAbbreviation(std::move(abbreviation)); }
  int abbreviationMode() const;
  int storedAbbreviationMode() const { return abbreviationMode_; }
  void setAbbreviationMode(int mode);
  void setSnippetAbbreviationMode(int mode) { abbreviationMode_ = mode; }
  static void setGlobalAbbreviationModeIgnoresCase(bool ignores);
  static bool globalAbbreviationModeIgnoresCase();

  std::string teSnippetAbbreviationError();
  bool teHasValidSnippetAbbreviation();
  void clearWarning() { warning_.reset(); }
  // nullopt when the abbreviation conflicts with no other snippet of the store.
  static std::optional<std::string> teSnippetErrorForAbbreviation(const std::string& abbreviation, int mode,
                                                                  const SXSnippet* existing);

  // --- Group and flags
  void setGroup(const std::shared_ptr<SXSnippetGroup>& group);
  std::shared_ptr<SXSnippetGroup> group() const { return group_.lock(); }
  const std::string& groupUUIDString() const { return groupUUIDString_; }
  bool writable() const;
  bool canDelete() const { return writable(); }
  std::uint32_t flags() const { return flags_; }
  void setFlags(long long flags);
  unsigned snippetType() const { return 0; }
  unsigned storedSnippetType() const { return snippetType_; }
  void setSnippetType(unsigned type) { snippetType_ = type; }
  unsigned useCount() const { return useCount_; }
  void setUseCount(unsigned count) { useCount_ = count; }
  const std::optional<Date>& lastUsed() const { return lastUsed_; }
  const std::string& uuidString() const { return uuidString_; }
  const std::string& UIDString() const { return uuidString_; }
  void setUUIDString(std::string uuid) { uuidString_ = std::move(uuid); }
  Date creationDate() const { return creationDate_; }
  Date modificationDate() const { return modificationDate_; }
  const std::optional<Dictionary>& extraInfo() const { return extraInfo_; }

  bool hasUnwantedCharacters = false;
  bool shouldAbandonDelimiter = false;
  bool shouldRetainDelimiter = false;
  bool valid = false;
  std::vector<std::string> cursor;  // legacy cursor marks found at the end of the text

  // --- Tree-node answers shared with groups: a snippet has no members and no sort label of its own.
  const std::vector<std::shared_ptr<SXSnippet>>* snippets() const { return nullptr; }
  const std::vector<std::shared_ptr<SXSnippet>>* filteredSnippets() const { return nullptr; }
  void setSnippets(const std::vector<std::shared_ptr<SXSnippet>>&) {}
  void setLabelForSort(const std::string&) {}
  std::string sourceString() const { return ""; }
  std::string name() const { return ""; }
  std::string lastUpdateInfo() const { return ""; }
  bool syncWithDotMac() const { return false; }
  bool suggestAbbreviations() const { return false; }
  unsigned updateFrequency() const { return 0; }
  std::string groupPrintTitle() const;
  std::string groupSaveDuplicateTitle() const;

  // --- Observation of its own keys
  void observe() { observing_ = true; }
  void doneObserving() { observing_ = false; }
  bool observing() const { return observing_; }

 private:
  void didChange();
  void clearWarningsIfCached();

  std::string abbreviation_;
  std::optional<std::string> plainText_;
  std::optional<platform::foundation::Data> richText_;
  std::optional<std::string> label_;
  Date creationDate_;
  Date modificationDate_;
  int abbreviationMode_ = 0;
  std::string uuidString_;
  std::uint32_t flags_ = 0;
  std::optional<Dictionary> extraInfo_;
  unsigned snippetType_ = 0;
  std::optional<Date> lastUsed_;
  unsigned useCount_ = 0;
  std::optional<platform::foundation::Data> cachedPNGImage_;
  std::string groupUUIDString_;
  std::weak_ptr<SXSnippetGroup> group_;
  std::optional<std::string> warning_;
  bool observing_ = false;
};

}  // namespace veltrin
