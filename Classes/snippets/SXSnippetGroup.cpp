/*
 * Keeps an ordered list of snippets with the group's settings, and finds a snippet by the
 * abbreviation at the end of typed text. Two tables back the lookup: one keyed by the exact
 * abbreviation, the other by its lowercase form for snippets that ignore case. Each change of
 * membership, abbreviation or mode has to reach the tables, and each table change raises a counter
 * shared by all groups. While the group observes its snippets, inserting and removing members
 * keeps the tables in step; otherwise only the list changes. A filtered, sorted view is built on
 * demand and dropped when members or the filter change.
 */
#include "SXSnippetGroup.h"

#include <algorithm>
#include <cstdint>

#include "OMUUID.h"
#include "SXCharacterSets.h"
#include "SXEngine.h"
#include "SXLocalizedString.h"
#include "SXSnippet.h"
#include "SXSnippetsController.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/URL.h"

namespace veltrin {

namespace text = platform::foundation::text;
using platform::foundation::Array;
using platform::foundation::DateFormatter;
using platform::foundation::DateValue;

namespace {

// Only the first mark is replaced, so a "%@" inside a group name stays as text. A format without
// the mark comes back unchanged.
std::string replaceFirst(std::string format, const std::string& argument) {
  std::size_t at = format.find("%@");
  if (at != std::string::npos) format.replace(at, 2, argument);
  return format;
}

// One counter for all groups, so anything derived from the tables can compare the number it
// remembers and see that it is stale. Code that alters sensitive_ or agnostic_ must raise it.
unsigned long generation = 1;

}  // namespace

unsigned long SXSnippetGroup::tablesGeneration() { return generation; }

// Replaces the whole table without comparing it with snippets_. A later redoCaches() throws it
// away and builds the table from the members.
void SXSnippetGroup::setSensitiveAbbrevs(Table table) {
  sensitive_ = std::move(table);
  ++generation;
}

void SXSnippetGroup::setAgnosticAbbrevs(Table table) {
  agnostic_ = std::move(table);
  ++generation;
}

// A new group observes its snippets from the start; createWithCoder() and doneObservingSnippets()
// switch that off.
SXSnippetGroup::SXSnippetGroup()
    : name_(SXLocalizedString("(Untitled)")), uuidString_(OMUUID::createUUIDString()), observingSnippets_(true) {}

SXSnippetGroup::~SXSnippetGroup() = default;

std::shared_ptr<SXSnippetGroup> SXSnippetGroup::create() { return std::make_shared<SXSnippetGroup>(); }

// Sets the order for both writing and loading. The source type is not stored, because setSource()
// works it out again from "source".
const std::vector<std::string>& SXSnippetGroup::keysToStore() {
  static const std::vector<std::string> keys{"name",       "snippetUUIDs",       "uuidString",     "source",
                                             "writable",   "updateFrequency",    "lastUpdate",     "soundPreference",
                                             "expanderExceptions", "expanderExceptionsMode", "expandAfterMode",
                                             "suggestAbbreviations"};
  return keys;
}

// Restores the settings and the recorded member UUIDs, not the members themselves: snippets_ is
// empty until snippets are added.
std::shared_ptr<SXSnippetGroup> SXSnippetGroup::fromPlist(const Dictionary& record) {
  auto g = create();
  for (const auto& key : keysToStore()) {
    if (const Value* v = record.get(key)) g->setValueForKey(key, *v);
  }
  return g;
}

std::shared_ptr<SXSnippetGroup> SXSnippetGroup::createWithSyncRecord(const Dictionary& record) {
  auto g = create();
  for (const auto& [key, value] : record) {
    // The member list is skipped here, whereas updateFromDictionary() takes it over as the
    // recorded UUIDs.
    if (key == sx::kSyncEntityKey || key == "snippets") continue;
    g->setValueForKey(key, value);
  }
  return g;
}

std::shared_ptr<SXSnippetGroup> SXSnippetGroup::createWithCoder(const Dictionary& archive) {
  auto g = create();
  // Not observing means that later insertions neither set a snippet's group nor fill the tables.
  // The UUID is cleared so that an archive without one does not pass for a group with a fresh
  // identity.
  g->observingSnippets_ = false;
  g->uuidString_.clear();
  for (const auto& key : keysToStore()) {
    if (const Value* v = archive.get(key)) g->setValueForKey(key, *v);
  }
  return g;
}

SXSnippetGroup::Value SXSnippetGroup::valueForKey(std::string_view key) const {
  if (key == "name") return Value(name_);
  if (key == "snippetUUIDs") {
    // Tells a group that never had a list from one whose list is empty: the first gives null, and
    // the key is then left out of records.
    if (!hasSnippetUUIDs_) return Value();
    Array list;
    for (const auto& u : snippetUUIDs_) list.emplace_back(u);
    return Value(std::move(list));
  }
  if (key == "uuidString") return uuidString_.empty() ? Value() : Value(uuidString_);
  if (key == "source") return source_ ? Value(*source_) : Value();
  if (key == "writable") return Value(writable_);
  if (key == "updateFrequency") return Value(updateFrequency_);
  if (key == "lastUpdate") return lastUpdate_ ? Value(DateValue{lastUpdate_->timeIntervalSince1970()}) : Value();
  if (key == "soundPreference") return soundPreference_ ? Value(*soundPreference_) : Value();
  if (key == "expanderExceptions") return expanderExceptions_ ? Value(*expanderExceptions_) : Value();
  if (key == "expanderExceptionsMode") return Value(expanderExceptionsMode_);
  if (key == "expandAfterMode") return Value(expandAfterMode_);
  if (key == "suggestAbbreviations") return Value(suggestAbbreviations_);
  return Value();
}

// Values of the wrong type are ignored, except for snippetUUIDs, where the old list is dropped in
// any case. Assigning here does not touch the members or the tables.
void SXSnippetGroup::setValueForKey(std::string_view key, const Value& value) {
  if (key == "name") {
    if (const auto* s = value.asString()) name_ = *s;
  } else if (key == "snippetUUIDs") {
    snippetUUIDs_.clear();
    // Any value but null counts as a list. One that is not an array leaves an empty list, and
    // elements that are not strings are passed over.
    hasSnippetUUIDs_ = !value.isNull();
    if (const auto* list = value.asArray()) {
      for (const auto& u : *list)
        if (const auto* s = u.asString()) snippetUUIDs_.push_back(*s);
    }
  } else if (key == "uuidString") {
    if (const auto* s = value.asString()) uuidString_ = *s;
  } else if (key == "source") {
    if (value.isNull()) setSource(std::nullopt);
    else if (const auto* s = value.asString()) setSource(*s);
  } else if (key == "writable") {
    if (value.isNumber()) writable_ = value.boolValue();
  } else if (key == "updateFrequency") {
    // Negative numbers become 0 before the cast; without that, -1 would turn into the largest
    // unsigned value.
    if (value.isNumber()) updateFrequency_ = unsigned(std::max<long long>(0, value.longLongValue()));
  } else if (key == "lastUpdate") {
    if (const auto* d = value.asDate()) lastUpdate_ = Date(d->seconds);
  } else if (key == "soundPreference") {
    if (const auto* s = value.asString()) soundPreference_ = *s;
  } else if (key == "expanderExceptions") {
    if (const auto* a = value.asArray()) expanderExceptions_ = *a;
  } else if (key == "expanderExceptionsMode") {
    if (value.isNumber()) expanderExceptionsMode_ = value.intValue();
  } else if (key == "expandAfterMode") {
    if (value.isNumber()) expandAfterMode_ = unsigned(std::max<long long>(0, value.longLongValue()));
  } else if (key == "suggestAbbreviations") {
    if (value.isNumber()) suggestAbbreviations_ = value.boolValue();
  }
}

SXSnippetGroup::Dictionary SXSnippetGroup::plist() const {
  Dictionary d;
  for (const auto& key : keysToStore()) {
    // The UUIDs come from the members now in the list, not from the recorded ones that
    // valueForKey() returns. A group whose members are not yet loaded would therefore write an
    // empty list.
    if (key == "snippetUUIDs") {
      Array list;
      list.reserve(snippets_.size());
      for (const auto& s : snippets_) list.emplace_back(s->uuidString());
      d.append(key, Value(std::move(list)));
      continue;
    }
    Value v = valueForKey(key);
    if (!v.isNull()) d.append(key, std::move(v));
  }
  return d;
}

// Adds the full records beside the UUID list of plist(), so the result can stand without a
// separate store of snippets.
SXSnippetGroup::Dictionary SXSnippetGroup::plistWithSnippets() const {
  Dictionary d = plist();
  Array records;
  records.reserve(snippets_.size());
  for (const auto& s : snippets_) records.emplace_back(s->plist());
  d.set("snippetPlists", Value(std::move(records)));
  return d;
}

SXSnippetGroup::Dictionary SXSnippetGroup::syncRecord() const {
  Dictionary d;
  d.append(sx::kSyncEntityKey, Value(sx::kGroupEntityName));
  d.append("name", Value(name_));
  if (!uuidString_.empty()) d.append("uuidString", Value(uuidString_));
  // Uses the recorded UUID list, not the members in snippets_, and leaves out "snippets" when no
  // list was ever recorded.
  Value uuids = valueForKey("snippetUUIDs");
  if (!uuids.isNull()) d.append("snippets", std::move(uuids));
  return d;
}

void SXSnippetGroup::updateFromDictionary(const Dictionary& record) {
  for (const auto& [key, value] : record) {
    if (key == sx::kSyncEntityKey) continue;
    if (key == "snippets") {
      // Handled before the null test, so a null list clears the recorded UUIDs, while nulls for
      // other keys are skipped.
      setValueForKey("snippetUUIDs", value);
      continue;
    }
    if (!value.isNull()) setValueForKey(key, value);
  }
}

// Writes the members' full records and, of the settings, only the name and the expand-after mode.
// The group's UUID is not in the file. Returns what writing the file returned.
bool SXSnippetGroup::exportTo(const std::string& path) const {
  Array records;
  for (const auto& s : snippets_) records.emplace_back(s->plist());
  Dictionary info{{"groupName", Value(name_)}, {"expandAfterMode", Value(expandAfterMode_)}};
  Dictionary file{{"snippetsTE2", Value(std::move(records))}, {"groupInfo", Value(std::move(info))}};
  return platform::foundation::PropertyList::writeFile(path, Value(std::move(file)), false);
}

// Copies the settings and recorded UUIDs through the key names, but no members. It keeps the same
// UUID, or the fresh one from create() if this group has none.
std::shared_ptr<SXSnippetGroup> SXSnippetGroup::copy() const {
  auto g = create();
  for (const auto& key : keysToStore()) {
    Value v = valueForKey(key);
    if (!v.isNull()) g->setValueForKey(key, v);
  }
  return g;
}

std::shared_ptr<SXSnippetGroup> SXSnippetGroup::mutableCopy() const {
  auto g = create();
  for (const auto& key : keysToStore()) {
    // Skipping the UUID leaves the fresh one from create(), so the duplicate is a group of its
    // own.
    if (key == "uuidString") continue;
    Value v = valueForKey(key);
    if (!v.isNull()) g->setValueForKey(key, v);
  }
  g->name_ = name_ + SXLocalizedString(" copy");
  // A duplicate can be edited even when the original is read-only.
  g->writable_ = true;
  g->source_.reset();
  // The recorded UUIDs just copied name the original's members, so they are replaced by those of
  // the copies made below.
  g->snippetUUIDs_.clear();
  g->hasSnippetUUIDs_ = true;
  for (const auto& member : snippets_) {
    auto s = member->copy();
    // copy() hands over the original's group and UUID. Both must be replaced, and the new UUID has
    // to be in place before it is recorded at the end of the loop.
    s->setGroup(g);
    s->setUUIDString(OMUUID::createUUIDString());
    g->insertObjectInSnippets(s, g->snippets_.size());
    g->snippetUUIDs_.push_back(s->uuidString());
  }
  return g;
}

// Same rule as for snippets: equal UUIDs, with empty ones matching nothing but the object itself.
bool SXSnippetGroup::isEqual(const SXSnippetGroup* other) const {
  if (!other) return false;
  if (other == this) return true;
  return !other->uuidString_.empty() && other->uuidString_ == uuidString_;
}

std::string SXSnippetGroup::description() const {
  // Keeps the low 32 bits to fit eight hex digits, so on a 64-bit platform the number is a hint
  // and not a full address.
  auto address = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(this));
  return text::format("SXSnippetGroup (%08X): %s (%s)", address, name_.c_str(), uuidString_.c_str());
}

// --- Membership

void SXSnippetGroup::enter(const SnippetPtr& snippet) {
  ++generation;
  // The effective mode picks the table, so the global switch counts: "Sig" is entered as "Sig"
  // with mode 0 and as "sig" with mode 1. A snippet entered later under the same key takes the
  // place of the earlier one.
  if (snippet->abbreviationMode() < 1) sensitive_[snippet->abbreviation()] = snippet;
  else agnostic_[text::lowercase(snippet->abbreviation())] = snippet;
}

// Looks in both tables, because the mode may have changed since the snippet was entered. The key
// is its current abbreviation, so this has to run before that changes.
void SXSnippetGroup::removeEntries(const SXSnippet& snippet) {
  ++generation;
  auto drop = [&snippet](Table& table, const std::string& key) {
    auto it = table.find(key);
    // Two members can share an abbreviation and then only one holds the entry. Comparing pointers
    // keeps the other one's entry from being erased.
    if (it != table.end() && it->second.get() == &snippet) table.erase(it);
  };
  drop(agnostic_, text::lowercase(snippet.abbreviation()));
  drop(sensitive_, snippet.abbreviation());
}

// addSnippet(), deleteSnippet() and changeSnippet() save through this. Inserting and removing by
// index do not call it, so there the caller decides when to save.
void SXSnippetGroup::saveStore() const {
  auto& store = SXSnippetsController::snippetsController();
  store.saveTo(nullptr, true);
}

// An index past the end appends: 10 in a group of three becomes 3. While observing, the group must
// be owned by a shared_ptr, which shared_from_this() needs.
void SXSnippetGroup::insertObjectInSnippets(const SnippetPtr& snippet, std::size_t index) {
  if (!snippet) return;
  index = std::min(index, snippets_.size());
  snippets_.insert(snippets_.begin() + std::ptrdiff_t(index), snippet);
  // Dropped before the observing test, since the list has changed in either case.
  filteredSnippets_.reset();
  if (!observingSnippets_) return;
  snippet->setGroup(shared_from_this());
  enter(snippet);
  SXSnippetsController::snippetsController().clearWarnings();
}

void SXSnippetGroup::removeObjectFromSnippetsAtIndex(std::size_t index) {
  if (index >= snippets_.size()) return;
  // Holds a reference past the erase. The list and the tables may be the only owners, and
  // removeEntries() still reads the snippet's abbreviation.
  SnippetPtr snippet = snippets_[index];
  snippets_.erase(snippets_.begin() + std::ptrdiff_t(index));
  filteredSnippets_.reset();
  if (!observingSnippets_) return;
  removeEntries(*snippet);
  SXSnippetsController::snippetsController().clearWarnings();
}

void SXSnippetGroup::removeSnippet(const SXSnippet* snippet) {
  for (std::size_t i = 0; i < snippets_.size(); ++i) {
    // Matches the object itself, not its UUID, so passing a copy removes nothing.
    if (snippets_[i].get() == snippet) {
      removeObjectFromSnippetsAtIndex(i);
      return;
    }
  }
}

// Adds to the list only, without group, table entry or clearing of warnings. Lookup by
// abbreviation does not find the snippet until it is entered, for instance by redoCaches().
void SXSnippetGroup::appendToSnippetsQuietly(const SnippetPtr& snippet) {
  if (!snippet) return;
  snippets_.push_back(snippet);
  filteredSnippets_.reset();
}

// Sets the member's group too, so that later edits of its abbreviation keep the tables in step.
void SXSnippetGroup::addSnippet(const SnippetPtr& snippet) {
  if (!snippet) return;
  snippet->setGroup(shared_from_this());
  enter(snippet);
  snippets_.push_back(snippet);
  // Comes after the push_back so that a plist() made during the save already lists the new member.
  saveStore();
  filteredSnippets_.reset();
}

void SXSnippetGroup::deleteSnippet(const SnippetPtr& snippet) {
  if (!snippet) return;
  // The entries go first, found through the snippet's abbreviation; then each occurrence in the
  // list is erased, where removeSnippet() stops at the first.
  removeEntries(*snippet);
  snippets_.erase(std::remove(snippets_.begin(), snippets_.end(), snippet), snippets_.end());
  saveStore();
  filteredSnippets_.reset();
}

void SXSnippetGroup::changeSnippet(const SnippetPtr& snippet, std::string abbreviation) {
  if (!snippet) return;
  // Clears the entry under the old abbreviation. setAbbreviation() may enter the new one through
  // the snippet's group, but does nothing to the tables for a snippet without a group. The second
  // removal and enter() therefore leave one entry in either case.
  removeEntries(*snippet);
  snippet->setAbbreviation(std::move(abbreviation));
  removeEntries(*snippet);
  enter(snippet);
  saveStore();
  filteredSnippets_.reset();
}

// Called by SXSnippet::setAbbreviation() while the snippet still holds its old abbreviation, which
// is the key to erase. Returns true when the tables no longer match the member count and the
// caller must run redoCaches() after storing the new text.
bool SXSnippetGroup::changeAbbreviationFor(SXSnippet& snippet, const std::string& newAbbreviation) {
  SnippetPtr self = snippet.shared_from_this();
  ++generation;
  if (snippet.abbreviationMode() < 1) {
    auto it = sensitive_.find(snippet.abbreviation());
    if (it != sensitive_.end() && it->second.get() == &snippet) sensitive_.erase(it);
    sensitive_[newAbbreviation] = self;
  } else {
    auto it = agnostic_.find(text::lowercase(snippet.abbreviation()));
    if (it != agnostic_.end() && it->second.get() == &snippet) agnostic_.erase(it);
    agnostic_[text::lowercase(newAbbreviation)] = self;
  }
  // Say A and B are both "hi" and the entry belongs to B. Renaming B to "yo" erases "hi" and
  // leaves one entry for two members, so the answer is true and redoCaches() makes A reachable
  // again.
  return snippets_.size() != sensitive_.size() + agnostic_.size();
}

void SXSnippetGroup::abbreviationModeChanged(SXSnippet& snippet) {
  // The mode has already changed at this point, but the old entry is still found because removal
  // searches both tables.
  removeEntries(snippet);
  enter(snippet.shared_from_this());
}

// Rebuilds both tables from the members, using their present abbreviations and modes. Members are
// entered in list order, so of two with the same key the later one is found.
void SXSnippetGroup::redoCaches() {
  ++generation;
  sensitive_.clear();
  agnostic_.clear();
  for (const auto& s : snippets_) enter(s);
}

std::size_t SXSnippetGroup::longestAbbreviation() const {
  std::size_t longest = 0;
  // Counted in UTF-16 units, the same units as the text given to snippetForAbbreviation(). Empty
  // tables give 0.
  for (const auto& [key, s] : sensitive_) longest = std::max(longest, text::utf16Length(key));
  for (const auto& [key, s] : agnostic_) longest = std::max(longest, text::utf16Length(key));
  return longest;
}

// --- Lookup

SXSnippetGroup::SnippetPtr SXSnippetGroup::snippetForAbbreviation(std::u16string_view t,
                                                                  const std::vector<std::string>& keys,
                                                                  const std::vector<std::string>& lowercaseKeys) const {
  // The case-insensitive table comes first, so a match there wins over an exact one in the other
  // table. Within a table the order of the caller's keys decides.
  if (!agnostic_.empty()) {
    for (const auto& key : lowercaseKeys) {
      auto it = agnostic_.find(key);
      // A key whose snippet fails the expand-after test does not end the search; the next key may
      // still match.
      if (it != agnostic_.end() && expandAfterSucceedsWithin(t, *it->second)) return it->second;
    }
  }
  if (!sensitive_.empty()) {
    for (const auto& key : keys) {
      auto it = sensitive_.find(key);
      if (it != sensitive_.end() && expandAfterSucceedsWithin(t, *it->second)) return it->second;
    }
  }
  return nullptr;
}

bool SXSnippetGroup::expandAfterSucceedsWithin(std::u16string_view t, const SXSnippet& snippet) const {
  std::size_t a = text::utf16Length(snippet.abbreviation());
  // The text ends with the abbreviation. If nothing stands before it, there is no character to
  // test and it may expand in any mode.
  if (a >= t.size()) return true;
  char32_t before = sxchars::codePointAt(t, t.size() - a - 1);
  // For "sig", the text "a sig" has a space at index 5 - 3 - 1 = 1 and passes in each mode. "(sig"
  // passes in modes 1 and 2, and "xsig" only in mode 2. Numbers other than 1 and 2 use the
  // strictest test.
  switch (expandAfterMode_) {
    case 2:
      return true;
    case 1:
      return !sxchars::isLetter(before) && !sxchars::isDecimalDigit(before);
    default:
      return sxchars::isWhitespaceOrNewline(before);
  }
}

// --- Display

void SXSnippetGroup::setFilter(std::string filter) {
  filter_ = std::move(filter);
  filteredSnippets_.reset();
}

bool SXSnippetGroup::matchesFilter(const SXSnippet& s) const {
  // An empty filter lets everything through. Otherwise a hit in the abbreviation, the plain text
  // or the label is enough, with case and accents ignored.
  if (filter_.empty()) return true;
  unsigned options = text::CaseInsensitive | text::DiacriticInsensitive;
  return text::contains(s.abbreviation(), filter_, options) ||
         (s.plainText() && text::contains(*s.plainText(), filter_, options)) ||
         text::contains(s.label(), filter_, options);
}

// Builds the view on first use and returns the cached list until a change of members or filter
// resets it. The returned reference should not be kept across such a change.
const std::vector<SXSnippetGroup::SnippetPtr>& SXSnippetGroup::filteredSnippets() {
  if (filteredSnippets_) return *filteredSnippets_;
  std::vector<SnippetPtr> list;
  for (const auto& s : snippets_) {
    if (!matchesFilter(*s)) continue;
    // Snippets without an abbreviation are left out of the view even when no filter is set.
    if (s->abbreviation().empty()) continue;
    list.push_back(s);
  }
  const auto& sort = SXSnippetsController::snippetsController().sortDescriptors();
  if (!sort.empty()) {
    std::stable_sort(list.begin(), list.end(), [&sort](const SnippetPtr& x, const SnippetPtr& y) {
      // The first descriptor that tells two snippets apart decides. A full tie returns false, as a
      // strict ordering must, and the stable sort then keeps the members' own order.
      for (const auto& d : sort) {
        int c = text::compare(x->valueForKey(d.key).stringValue(), y->valueForKey(d.key).stringValue());
        if (c != 0) return d.ascending ? c < 0 : c > 0;
      }
      return false;
    });
  }
  filteredSnippets_ = std::move(list);
  return *filteredSnippets_;
}

// Puts back an edited view: members hidden by the filter move to the front and the replacement
// follows. With A, B, C, a filter hiding B and the replacement C, A, the result is B, C, A.
// Without a filter the replacement is the whole list. The lookup tables are not touched.
void SXSnippetGroup::setFilteredSnippets(const std::vector<SnippetPtr>& replacement) {
  std::vector<SnippetPtr> kept;
  for (const auto& s : snippets_) {
    if (!filter_.empty() && !matchesFilter(*s)) kept.push_back(s);
  }
  for (const auto& s : replacement) kept.push_back(s);
  snippets_ = std::move(kept);
  // Reset last, because the replacement may be the very list that filteredSnippets() returned.
  filteredSnippets_.reset();
}

SXSnippetGroup::Date SXSnippetGroup::lastModified() const {
  // A group without members answers the distant past, which compares older than any real edit.
  Date latest = Date::distantPast();
  for (const auto& s : snippets_)
    if (s->modificationDate() > latest) latest = s->modificationDate();
  return latest;
}

std::string SXSnippetGroup::lastUpdateInfo() const {
  DateFormatter formatter;
  formatter.setDateStyle(DateFormatter::Style::Medium);
  formatter.setTimeStyle(DateFormatter::Style::Short);
  // A group that was never updated gets the label with nothing after it.
  std::string when = lastUpdate_ ? formatter.stringFromDate(*lastUpdate_) : std::string();
  return replaceFirst(SXLocalizedString("Last updated: %@"), when);
}

std::string SXSnippetGroup::groupPrintTitle() const {
  return replaceFirst(SXLocalizedString("Print group \"%@\"..."), name_);
}

std::string SXSnippetGroup::groupSaveDuplicateTitle() const {
  return replaceFirst(SXLocalizedString("Save a copy of group \"%@\"..."), name_);
}

std::string SXSnippetGroup::sourceString() const {
  switch (sourceType_) {
    case 1: return SXLocalizedString("Local");
    case 2: return SXLocalizedString("External File");
    case 3: return SXLocalizedString("URL");
    default: return "";
  }
}

void SXSnippetGroup::setSource(std::optional<std::string> source) {
  source_ = std::move(source);
  // Clearing the source leaves the source type as it was.
  if (!source_) return;
  auto url = platform::foundation::URL::parse(*source_);
  // Only a URL with the scheme "file" counts as an external file. Everything else gives 3,
  // including text that does not parse as a URL.
  sourceType_ = (url && url->scheme() == "file") ? 2 : 3;
}

bool SXSnippetGroup::doesSync() const {
  // Only a local group takes part, and only while the setting is on.
  return sourceType_ == 1 && SXSnippetsController::snippetsController().boolForSetting("MobileMeSync");
}

void SXSnippetGroup::doneObservingSnippets() {
  // From here on, inserting and removing by index change the list but no longer set groups or
  // update the tables.
  observingSnippets_ = false;
  if (filteredSnippets_)
    for (const auto& s : *filteredSnippets_) s->doneObserving();
}

}  // namespace veltrin
