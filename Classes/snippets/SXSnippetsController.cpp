/*
 * Holds the list of snippet groups and the settings dictionary that stores them, and finds the
 * snippets whose abbreviations end the typed text. load() builds the groups from the "groupsTE2"
 * and "snippetsTE2" records, first converting the older "Snippets" and "Remote Snippets" lists if
 * that has not been done. saveTo() goes the other way and rebuilds both records from the live
 * groups. The settings are fetched on first use and then changed in place, so loading, saving and
 * the setting accessors share one dictionary.
 */
#include "SXSnippetsController.h"

#include <algorithm>

#include "SXCharacterSets.h"
#include "SXDictionaryExtensions.h"
#include "SXEngine.h"
#include "SXLocalizedString.h"
#include "SXLogging.h"
#include "SXSnippet.h"
#include "SXSnippetGroup.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Pasteboard.h"

namespace veltrin {

namespace text = platform::foundation::text;
using platform::foundation::Array;
using platform::foundation::Date;
using platform::foundation::DateValue;
using platform::foundation::Error;
using platform::foundation::Paths;
using platform::foundation::PropertyList;
using platform::ui::Pasteboard;

namespace {

// Fixed ids for the two groups load() makes from the older lists, so these groups get the same ids
// wherever the import runs.
constexpr const char* kMainGroupUUID = "E76780C2-9039-40E3-B611-A9E7A0E95FDE";
constexpr const char* kAdditionalGroupUUID = "EB899C03-B792-400D-B71D-1084AE23BC40";

}  // namespace

SXSnippetsController& SXSnippetsController::snippetsController() {
  static SXSnippetsController* shared = new SXSnippetsController();  // lives for the process
  return *shared;
}

// --- Settings

SXSnippetsController::Dictionary& SXSnippetsController::settings() {
  // The flag is up while settings_ is still empty, so that saveTo(nullptr) returns instead of
  // entering this method again and starting a second fetch.
  executingSettings_ = true;
  if (!settings_) settings_ = copySettingsFromMobileDevice();
  executingSettings_ = false;
  return *settings_;
}

void SXSnippetsController::clearSettings() { settings_.reset(); }

// The pointer leads into the live dictionary, so it must not be kept past clearSettings() or a
// change to the settings.
const SXSnippetsController::Value* SXSnippetsController::valueForSetting(std::string_view key) {
  return settings().get(key);
}

bool SXSnippetsController::boolForSetting(std::string_view key) {
  const Value* v = valueForSetting(key);
  // A missing key and a value that is not a number both read as false; a string such as "1" does
  // not count as true.
  return v && v->isNumber() && v->boolValue();
}

long long SXSnippetsController::integerForSetting(std::string_view key) {
  const Value* v = valueForSetting(key);
  return v && v->isNumber() ? v->longLongValue() : 0;
}

void SXSnippetsController::setBoolForSetting(bool value, std::string key) {
  settings().set(std::move(key), Value(value));
  saveTo(&settings(), true);
}

void SXSnippetsController::setValueForSetting(Value value, std::string key) {
  settings().set(std::move(key), std::move(value));
  saveTo(&settings(), true);
}

// Tries the pasteboard text first, then the bundled defaults, and ends with an empty dictionary,
// so settings() has something to return whichever source fails. Text that parses to something
// other than a dictionary also falls through to the defaults.
SXSnippetsController::Dictionary SXSnippetsController::copySettingsFromMobileDevice() {
  Pasteboard* board = Pasteboard::pasteboardWithName(sx::kSettingsPasteboardName, true);
  if (board) {
    std::string data = board->string().value_or("");
    if (!data.empty()) {
      Error error;
      auto parsed = PropertyList::read(data, &error);
      if (!parsed) {
        SXLog("Error creating settings dictionary from pasteboard");
      } else if (auto* d = parsed->asDictionary()) {
        return std::move(*d);
      }
    }
  }
  std::string path = Paths::resourcePath(sx::kDefaultSettingsResource);
  if (!path.empty()) {
    if (auto defaults = sxdict::deeplyMutableDictionaryWithContentsOfFile(path)) {
      if (auto copy = sxdict::deeplyMutableCopy(*defaults)) {
        saveSettingsToMobileDevice(*copy, false);
        return std::move(*copy);
      }
    }
  }
  return Dictionary();
}

// The text is made but kept nowhere: the settings never leave the process.
bool SXSnippetsController::saveSettingsToMobileDevice(const Dictionary& settings, bool /*onQuit*/) {
  Error error;
  auto xml = PropertyList::write(Value(settings), &error);
  if (!xml) SXLog("create settings error: " + error.localizedDescription());
  return false;
}

// Replaces both record lists with what snippetGroups_ holds at the time, so the stored records
// follow the live list, even when it is empty. With immediately false, only the dictionary in
// memory changes.
void SXSnippetsController::saveTo(Dictionary* target, bool immediately) {
  if (!target) {
    if (executingSettings_) return;
    target = &settings();
  }
  Array groups;
  Array snippets;
  groups.reserve(snippetGroups_.size());
  for (const auto& g : snippetGroups_) {
    groups.emplace_back(g->plist());
    for (const auto& s : g->snippets()) snippets.emplace_back(s->plist());
  }
  target->set("groupsTE2", Value(std::move(groups)));
  target->set("snippetsTE2", Value(std::move(snippets)));
  if (immediately) saveSettingsToMobileDevice(*target, false);
}

void SXSnippetsController::appWillTerminate() {
  // Tests settings_ directly rather than calling settings(), so quitting does not fetch settings
  // that were never used.
  if (settings_) saveSettingsToMobileDevice(*settings_, true);
}

std::string SXSnippetsController::groupsProxyURL() const {
  return "file://" + Paths::dataHome() + "/Documents/Groups.proxy";
}

std::string SXSnippetsController::settingsURL() const {
  return "file://" + Paths::dataHome() + "/Documents/Settings.snippetset";
}

// --- Loading

void SXSnippetsController::normaliseTrailingMarks(SXSnippet& snippet, bool abandon, bool retain) {
  std::string stored = snippet.plainText().value_or("");
  std::string t = snippet.plainSnippetReplacementWithSimplifications(false);
  // A suffix in the stored text can only switch a flag on; a true value passed by the caller stays
  // true.
  if (text::hasSuffix(stored, "%-")) abandon = true;
  if (text::hasSuffix(stored, "%+")) retain = true;
  snippet.shouldAbandonDelimiter = abandon;
  snippet.shouldRetainDelimiter = retain;
  // The flags are already set here; only the peeling of cursor marks is skipped for text
  // containing "%|".
  if (t.find("%|") != std::string::npos) return;
  std::vector<char> marks;
  // Peels one two-character mark off the end per pass and records it in cursor. With simplified
  // text "Hi%<" and retain set, cursor gains "<", t becomes "Hi" and the text is rebuilt as
  // "Hi%<%+". A mark after a doubled percent is left alone, so "50%%<" stays whole.
  for (;;) {
    char mark = 0;
    for (char c : {'<', '^', '>', 'v'}) {
      std::string m = std::string("%") + c;
      if (text::hasSuffix(t, m) && !text::hasSuffix(t, "%" + m)) {
        mark = c;
        break;
      }
    }
    if (!mark) break;
    marks.push_back(mark);
    snippet.cursor.emplace_back(1, mark);
    t.resize(t.size() - 2);
  }
  // Without marks the stored text is left exactly as it was.
  if (marks.empty()) return;
  std::string rebuilt = t;
  for (char mark : marks) rebuilt += std::string("%") + mark;
  if (abandon) rebuilt += "%-";
  if (retain) rebuilt += "%+";
  snippet.setPlainSnippetReplacement(rebuilt);
}

void SXSnippetsController::importSnippets(Array& legacy, const GroupPtr& group, bool /*readOnly*/, int expansionMode,
                                          bool canSelectWords) {
  for (auto& entry : legacy) {
    auto* d = entry.asDictionary();
    if (!d) continue;
    d->remove("-");
    auto s = SXSnippet::createWithDictionary(*d, false);
    const std::string stored = s->plainText().value_or("");
    // Expansion mode 2 turns on abandoning for each imported snippet, whatever its text ends with.
    bool abandon = text::hasSuffix(stored, "%-") || expansionMode == 2;
    bool retain = text::hasSuffix(stored, "%+");
    normaliseTrailingMarks(*s, abandon, retain);
    s->valid = hasValidSnippetFor(s->abbreviation());
    if (s->valid && canSelectWords) {
      std::u16string a = text::toUtf16(s->abbreviation());
      // One character that is not alphanumeric is enough to set the flag, so the scan stops at the
      // first.
      for (std::size_t i = 0; i < a.size(); ++i) {
        if (!sxchars::isAlphanumeric(sxchars::codePointAt(a, i))) {
          s->hasUnwantedCharacters = true;
          break;
        }
      }
    }
    // Straight into the list: the tables are built when the store reloads.
    group->appendToSnippetsQuietly(s);
  }
}

void SXSnippetsController::load() {
  for (const auto& g : snippetGroups_) g->doneObservingSnippets();
  snippetGroups_.clear();
  longestGeneration_ = 0;
  Dictionary& s = settings();
  // Only the presence of this key is tested, so the conversion runs once for a given settings
  // dictionary. Each older list gets its own group, and an empty or missing list makes none.
  if (!s.contains("Snippets Imported")) {
    int expansionMode = int(integerForSetting("Expander Mode"));
    bool canSelectWords = !boolForSetting("Always Select By Character");
    if (auto* main = s.get("Snippets"); main && main->asArray() && !main->asArray()->empty()) {
      auto g = SXSnippetGroup::create();
      g->setName(SXLocalizedString("Expansion Snippets"));
      g->setUUIDString(kMainGroupUUID);
      snippetGroups_.push_back(g);
      importSnippets(*main->asArray(), g, false, expansionMode, canSelectWords);
    }
    if (auto* remote = settings().get("Remote Snippets"); remote && remote->asArray() && !remote->asArray()->empty()) {
      auto g = SXSnippetGroup::create();
      g->setUUIDString(kAdditionalGroupUUID);
      g->setName(SXLocalizedString("Additional Snippets"));
      snippetGroups_.push_back(g);
      importSnippets(*remote->asArray(), g, true, expansionMode, canSelectWords);
    }
    settings().set("Snippets Imported", Value(DateValue{Date::now().timeIntervalSince1970()}));
    saveTo(&settings(), true);
    // The import groups were needed only for saveTo() to write them out. They are dropped because
    // the code below builds every group again from the records, and keeping them would list each
    // one twice.
    snippetGroups_.clear();
  }
  const Value* groupRecords = settings().get("groupsTE2");
  const Value* snippetRecords = settings().get("snippetsTE2");
  if (!groupRecords || !snippetRecords || !groupRecords->asArray() || !snippetRecords->asArray()) return;
  // Snippets are built first and indexed by UUID because the group records refer to their members
  // by UUID only. If two records share a UUID, the later one replaces the earlier.
  std::unordered_map<std::string, SnippetPtr> byUUID;
  for (const auto& record : *snippetRecords->asArray()) {
    const auto* d = record.asDictionary();
    if (!d) continue;
    auto snippet = SXSnippet::fromPlist(*d);
    snippet->clearZeroCharacters();
    snippet->shouldAbandonDelimiter = false;
    normaliseTrailingMarks(*snippet, false, false);
    byUUID[snippet->uuidString()] = snippet;
  }
  for (const auto& record : *groupRecords->asArray()) {
    const auto* d = record.asDictionary();
    if (!d) continue;
    auto group = SXSnippetGroup::fromPlist(*d);
    snippetGroups_.push_back(group);
    for (const auto& uuid : group->snippetUUIDs()) {
      auto it = byUUID.find(uuid);
      // Unknown UUIDs are skipped, and a snippet that already has a group stays there, so the
      // first group to list it keeps it. Inserting at the end preserves the order of the group's
      // UUID list.
      if (it == byUUID.end() || it->second->group()) continue;
      group->insertObjectInSnippets(it->second, group->snippets().size());
    }
  }
}

// --- Lookup

std::size_t SXSnippetsController::longestAbbreviation() const {
  // The longest length is worked out again only when a group's tables have changed since the last
  // call, which keeps repeated lookups cheap.
  if (longestGeneration_ != SXSnippetGroup::tablesGeneration()) {
    longestAbbreviation_ = 0;
    for (const auto& g : snippetGroups_) longestAbbreviation_ = std::max(longestAbbreviation_, g->longestAbbreviation());
    longestGeneration_ = SXSnippetGroup::tablesGeneration();
  }
  return longestAbbreviation_;
}

// Asks each group for at most one match, then keeps only the longest across groups. If one group
// answers "brb" and another "rb", only "brb" is returned; if two answer "brb", both are, in group
// order.
std::vector<SXSnippetsController::SnippetPtr> SXSnippetsController::snippetsForAbbreviation(
    std::u16string_view t) const {
  if (t.empty() || snippetGroups_.empty()) return {};
  // Suffixes longer than the longest abbreviation can match nothing, so only the tail is looked at.
  std::size_t longest = std::min(longestAbbreviation(), t.size());
  if (longest == 0) return {};
  std::u16string_view tail = t.substr(t.size() - longest);
  // Lower-casing covers one unit more than the longest abbreviation, but no key includes it. For
  // "xbrb" with a longest length of 3, "xbrb" is lower-cased and the keys are "brb", "rb" and "b".
  std::u16string contextTail(t.substr(t.size() - std::min(t.size(), longest + 1)));
  std::u16string lowerTail = text::toUtf16(text::lowercase(text::fromUtf16(contextTail)));
  std::vector<std::string> keys, lowercaseKeys;
  keys.reserve(longest);
  lowercaseKeys.reserve(longest);
  for (std::size_t length = longest; length > 0; --length) {
    keys.push_back(text::fromUtf16(tail.substr(tail.size() - length)));
    // Lower-casing can change the length of the text, so the check stops the unsigned subtraction
    // from wrapping round when the result is shorter than the key.
    if (length <= lowerTail.size()) lowercaseKeys.push_back(text::fromUtf16(std::u16string_view(lowerTail).substr(lowerTail.size() - length)));
  }
  std::vector<SnippetPtr> found;
  for (const auto& g : snippetGroups_) {
    if (auto s = g->snippetForAbbreviation(t, keys, lowercaseKeys)) found.push_back(std::move(s));
  }
  if (found.empty()) return {};
  std::size_t best = 0;
  for (const auto& s : found) best = std::max(best, text::utf16Length(s->abbreviation()));
  std::vector<SnippetPtr> answer;
  for (auto& s : found)
    if (text::utf16Length(s->abbreviation()) == best) answer.push_back(std::move(s));
  return answer;
}

std::vector<SXSnippetsController::SnippetPtr> SXSnippetsController::snippetsForAbbreviation(
    std::string_view typed) const {
  // The converted text is a temporary that lives until the call ends, which is enough because the
  // result holds shared pointers and no views.
  return snippetsForAbbreviation(std::u16string_view(text::toUtf16(typed)));
}

// Needs at least two UTF-16 units and no whitespace, then runs the normal lookup. That lookup
// works on suffixes, so a longer string can pass because its ending matches.
bool SXSnippetsController::hasValidSnippetFor(std::string_view s) const {
  std::u16string u = text::toUtf16(s);
  if (u.size() < 2) return false;
  for (std::size_t i = 0; i < u.size(); ++i)
    if (sxchars::isWhitespaceOrNewline(sxchars::codePointAt(u, i))) return false;
  return !snippetsForAbbreviation(std::u16string_view(u)).empty();
}

// --- Groups and snippets

void SXSnippetsController::setFilteredSnippetGroups(std::vector<GroupPtr> groups) {
  snippetGroups_ = std::move(groups);
  longestGeneration_ = 0;
}

std::vector<SXSnippetsController::SnippetPtr> SXSnippetsController::allSnippets() const {
  std::vector<SnippetPtr> all;
  for (const auto& g : snippetGroups_) all.insert(all.end(), g->snippets().begin(), g->snippets().end());
  return all;
}

std::size_t SXSnippetsController::totalNumberOfSnippets() const {
  std::size_t n = 0;
  for (const auto& g : snippetGroups_) n += g->snippets().size();
  return n;
}

std::size_t SXSnippetsController::correctedTotalNumberOfSnippets() const {
  std::size_t n = 0;
  // Counts each group's filtered list, so the total follows the current filter, unlike
  // totalNumberOfSnippets().
  for (const auto& g : snippetGroups_) n += g->snippetCount();
  return n;
}

SXSnippetsController::GroupPtr SXSnippetsController::groupByUUID(std::string_view uuid) const {
  for (const auto& g : snippetGroups_)
    if (g->uuidString() == uuid) return g;
  return nullptr;
}

SXSnippetsController::SnippetPtr SXSnippetsController::snippetByUUID(std::string_view uuid) const {
  SnippetPtr match;
  for (const auto& g : snippetGroups_) {
    for (const auto& s : g->snippets()) {
      if (s->uuidString() == uuid) {
        match = s;
        // Leaves only the inner loop, so when two groups hold the same UUID the later group's
        // snippet is returned.
        break;
      }
    }
  }
  return match;
}

// Changes only the list in memory; deleteGroup() is the call that also saves. An unknown UUID
// removes nothing.
void SXSnippetsController::removeGroupWithUUID(std::string_view uuid) {
  auto it = std::find_if(snippetGroups_.begin(), snippetGroups_.end(),
                         [uuid](const GroupPtr& g) { return g->uuidString() == uuid; });
  if (it != snippetGroups_.end()) snippetGroups_.erase(it);
  longestGeneration_ = 0;
}

void SXSnippetsController::deleteGroup(const GroupPtr& group) {
  if (!group) return;
  removeGroupWithUUID(group->uuidString());
  saveTo(nullptr, true);
}

void SXSnippetsController::removeSnippetWithUUID(std::string_view uuid) {
  auto s = snippetByUUID(uuid);
  if (!s) return;
  // Removal goes through the owning group so that its tables stay in step. The local pointer keeps
  // the snippet alive during the call, and nothing is saved here.
  if (auto g = s->group()) g->removeSnippet(s.get());
}

void SXSnippetsController::clearWarnings() {
  for (const auto& g : snippetGroups_)
    for (const auto& s : g->snippets()) s->clearWarning();
}

void SXSnippetsController::setFilter(std::string filter) {
  currentFilter_ = std::move(filter);
  for (const auto& g : snippetGroups_) g->setFilter(currentFilter_);
}

void SXSnippetsController::setSortDescriptors(std::vector<SXSortDescriptor> descriptors) {
  // Stored before the filter is sent again, so whatever a group works out in setFilter() can
  // already use the new descriptors.
  currentSortDescriptors_ = std::move(descriptors);
  for (const auto& g : snippetGroups_) g->setFilter(currentFilter_);
}

}  // namespace veltrin
