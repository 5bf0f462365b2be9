/*
 * Stores one snippet's fields and converts them to and from property-list, sync, archive and
 * legacy dictionaries. Loading mostly goes through setValueForKey, which calls the same setters as
 * an ordinary edit, so those setters must also work on a snippet that has no group yet. A change
 * of the abbreviation or its mode is passed to the owning group, whose lookup tables have to
 * follow it, and a cached conflict warning is then cleared through the store. Setters stamp the
 * modification date only while the snippet observes itself, so a record can load without losing
 * its own date.
 */
#include "SXSnippet.h"

#include <algorithm>

#include "OMUUID.h"
#include "SXEngine.h"
#include "SXLocalizedString.h"
#include "SXSnippetGroup.h"
#include "SXSnippetsController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"

namespace veltrin {

namespace text = platform::foundation::text;
using platform::foundation::Array;
using platform::foundation::Data;
using platform::foundation::DateValue;

namespace {

// One switch for all snippets. While it is on, abbreviationMode() answers 1, but the mode stored
// in each snippet stays untouched, so turning it off brings the stored modes back.
bool globalIgnoresCase = false;

std::optional<std::string> stringOf(const SXSnippet::Value& v) {
  if (const auto* s = v.asString()) return *s;
  return std::nullopt;
}

std::optional<SXSnippet::Date> dateOf(const SXSnippet::Value& v) {
  if (const auto* d = v.asDate()) return SXSnippet::Date(d->seconds);
  return std::nullopt;
}

SXSnippet::Value dateValue(const SXSnippet::Date& d) { return SXSnippet::Value(DateValue{d.timeIntervalSince1970()}); }

// Replaces the first "%@" of `format` by each argument in turn.
std::string formatMessage(std::string format, const std::vector<std::string>& arguments) {
  // The search resumes after the inserted argument, so a "%@" inside an abbreviation is not taken
  // for a placeholder: with the arguments "%@" and "x", "x" still lands in the format's own second
  // mark. Surplus arguments are dropped.
  std::size_t from = 0;
  for (const auto& argument : arguments) {
    std::size_t at = format.find("%@", from);
    if (at == std::string::npos) break;
    format.replace(at, 2, argument);
    from = at + argument.size();
  }
  return format;
}

}  // namespace

// Members initialize in declaration order, creationDate_ before modificationDate_, so the second
// can copy the first and both hold the same instant. Swapping the declarations would copy a date
// that is not yet set.
SXSnippet::SXSnippet()
    : creationDate_(Date::now()), modificationDate_(creationDate_), uuidString_(OMUUID::createUUIDString()) {}

SXSnippet::~SXSnippet() { doneObserving(); }

std::shared_ptr<SXSnippet> SXSnippet::create() { return std::make_shared<SXSnippet>(); }

// The order here is the order in which plist() writes the keys and fromPlist() applies them.
// snippetType is not among them, which is why fromPlist() has to work it out from the other
// fields.
const std::vector<std::string>& SXSnippet::keysToStore() {
  static const std::vector<std::string> keys{"abbreviation", "plainText", "richText",  "label",
                                             "creationDate", "modificationDate", "abbreviationMode",
                                             "uuidString",   "flags",     "extraInfo", "lastUsed", "useCount"};
  return keys;
}

// Usage data (lastUsed, useCount) stays out of sync records. The group is not listed either,
// because syncRecord() adds it in a form of its own.
const std::vector<std::string>& SXSnippet::keysToSync() {
  static const std::vector<std::string> keys{"abbreviation",     "plainText",  "richText", "label",
                                             "creationDate",     "modificationDate", "abbreviationMode",
                                             "uuidString",       "flags",      "extraInfo", "snippetType"};
  return keys;
}

// Built once from keysToStore(), so a key added there appears here too. copy() does not read this
// list but names its fields one by one, so a new field needs a line there as well.
const std::vector<std::string>& SXSnippet::keysToDuplicate() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> k = keysToStore();
    for (const char* extra : {"groupUUIDString", "group", "cachedPNGImage", "hasUnwantedCharacters",
                              "shouldAbandonDelimiter", "shouldRetainDelimiter", "valid"})
      k.emplace_back(extra);
    return k;
  }();
  return keys;
}

// Writes the fields directly instead of through the setters, and a missing or mistyped entry
// leaves the value that create() gave. Only the mode has another fallback, the store's default
// setting.
std::shared_ptr<SXSnippet> SXSnippet::createWithDictionary(const Dictionary& legacy, bool fromImport) {
  auto s = create();
  if (auto v = legacy.get("Abbreviation"); v && v->isString()) s->abbreviation_ = *v->asString();
  if (auto v = legacy.get("Creation Date"); v && v->asDate()) s->creationDate_ = *dateOf(*v);
  if (auto v = legacy.get("Modification Date"); v && v->asDate()) s->modificationDate_ = *dateOf(*v);
  if (auto v = legacy.get("Plain Text"); v && v->isString()) s->plainText_ = *v->asString();
  if (auto v = legacy.get("Label"); v && v->isString()) s->label_ = *v->asString();
  if (auto v = legacy.get("Mode"); v && v->isNumber()) {
    s->abbreviationMode_ = v->intValue();
  } else {
    s->abbreviationMode_ = int(SXSnippetsController::snippetsController().integerForSetting("Default Abbreviation Mode"));
  }
  if (auto v = legacy.get("Formatted Text"); v && v->asData()) s->richText_ = *v->asData();
  // An import keeps the fresh UUID from create(), so the new snippet does not compare equal to one
  // that already carries the UUID in the file.
  if (!fromImport) {
    if (auto v = legacy.get("UUID"); v && v->isString()) s->uuidString_ = *v->asString();
  }
  s->clearZeroCharacters();
  return s;
}

std::shared_ptr<SXSnippet> SXSnippet::createWithSyncRecord(const Dictionary& record) {
  auto s = create();
  for (const auto& [key, value] : record) {
    // "group" is membership, not a field, and setValueForKey has no branch for it.
    // updateFromDictionary() is the method that moves a snippet into the group a record names.
    if (key == sx::kSyncEntityKey || key == "group") continue;
    s->setValueForKey(key, value);
  }
  return s;
}

std::shared_ptr<SXSnippet> SXSnippet::fromPlist(const Dictionary& record) {
  auto s = create();
  for (const auto& key : keysToStore()) {
    if (const Value* v = record.get(key)) s->setValueForKey(key, *v);
  }
  // An explicit type wins. Otherwise it is derived, with bit 2 of the flags tested before bit 1:
  // flags of 3 give type 3, flags of 1 give type 2, and with neither bit set the presence of rich
  // text decides between 1 and 0.
  if (const Value* type = record.get("snippetType"); type && type->isNumber()) {
    s->snippetType_ = unsigned(type->longLongValue());
  } else if (s->flags_ & 2) {
    s->snippetType_ = 3;
  } else if (s->flags_ & 1) {
    s->snippetType_ = 2;
  } else if (record.contains("richText")) {
    s->snippetType_ = 1;
  } else {
    s->snippetType_ = 0;
  }
  return s;
}

std::shared_ptr<SXSnippet> SXSnippet::createWithCoder(const Dictionary& archive) {
  auto s = std::make_shared<SXSnippet>();
  // An archive restores what it holds and nothing more.
  s->uuidString_.clear();
  // Clears what the constructor filled in, so an archive without a UUID yields a snippet that
  // isEqual() matches only with itself, and missing dates do not pass for the time of loading.
  s->creationDate_ = s->modificationDate_ = Date();
  for (const auto& key : keysToStore()) {
    if (const Value* v = archive.get(key)) s->setValueForKey(key, *v);
  }
  return s;
}

SXSnippet::Dictionary SXSnippet::encodeWithCoder() const { return plist(); }

SXSnippet::Dictionary SXSnippet::plist() const {
  Dictionary d;
  d.reserve(keysToStore().size());
  for (const auto& key : keysToStore()) {
    Value v = valueForKey(key);
    // Absent values are left out instead of being written as null, so a reader sees a missing key
    // and keeps its default.
    if (!v.isNull()) d.append(key, std::move(v));
  }
  return d;
}

SXSnippet::Dictionary SXSnippet::syncRecord() const {
  Dictionary d;
  d.append(sx::kSyncEntityKey, Value(sx::kSnippetEntityName));
  for (const auto& key : keysToSync()) {
    Value v = valueForKey(key);
    if (!v.isNull()) d.append(key, std::move(v));
  }
  // The group travels as a one-element array holding its UUID, the shape updateFromDictionary()
  // expects. group() locks a weak pointer, so a snippet whose group is gone writes no such key,
  // even though groupUUIDString_ still holds the old UUID.
  if (group()) d.append("group", Value(Array{Value(groupUUIDString_)}));
  return d;
}

// Applies a record to a living snippet: keys it lacks and null values leave the fields alone. The
// snippet must be owned by a shared_ptr held elsewhere, since a move first drops the old group's
// reference and then calls shared_from_this().
void SXSnippet::updateFromDictionary(const Dictionary& record) {
  for (const auto& [key, value] : record) {
    if (key == sx::kSyncEntityKey) continue;
    if (key == "group") {
      if (const auto* list = value.asArray(); list && !list->empty() && (*list)[0].isString()) {
        auto& store = SXSnippetsController::snippetsController();
        if (auto g = store.groupByUUID(*(*list)[0].asString())) {
          // The old group is left first, while its table entries can still be found under the
          // current abbreviation. Removal does not reset group_, so the next test still sees the
          // old group and the insertion goes ahead. A UUID the store does not know changes
          // nothing.
          if (auto old = group(); old && old != g) old->removeSnippet(this);
          if (group() != g) g->insertObjectInSnippets(shared_from_this(), g->snippets().size());
        }
      }
      continue;
    }
    if (!value.isNull()) setValueForKey(key, value);
  }
}

// Assigns fields directly, so no table changes and no date is stamped. The copy points at the same
// group but is not in its member list. It starts without a cached warning and not observing.
std::shared_ptr<SXSnippet> SXSnippet::copy() const {
  auto s = create();
  s->abbreviation_ = abbreviation_;
  s->plainText_ = plainText_;
  s->richText_ = richText_;
  s->label_ = label_;
  s->creationDate_ = creationDate_;
  s->modificationDate_ = modificationDate_;
  s->abbreviationMode_ = abbreviationMode_;
  // With no UUID to copy, the fresh one from create() stays, so the copy is never left without an
  // identity.
  if (!uuidString_.empty()) s->uuidString_ = uuidString_;
  s->flags_ = flags_;
  s->extraInfo_ = extraInfo_;
  s->lastUsed_ = lastUsed_;
  s->useCount_ = useCount_;
  s->groupUUIDString_ = groupUUIDString_;
  s->group_ = group_;
  s->cachedPNGImage_ = cachedPNGImage_;
  s->hasUnwantedCharacters = hasUnwantedCharacters;
  s->shouldAbandonDelimiter = shouldAbandonDelimiter;
  s->shouldRetainDelimiter = shouldRetainDelimiter;
  s->valid = valid;
  s->snippetType_ = snippetType_;
  return s;
}

std::shared_ptr<SXSnippet> SXSnippet::mutableCopy() const {
  auto s = copy();
  s->uuidString_ = OMUUID::createUUIDString();
  return s;
}

// Identity is the UUID, not the content. Two snippets with empty UUIDs are different unless they
// are the same object.
bool SXSnippet::isEqual(const SXSnippet* other) const {
  if (!other) return false;
  if (other == this) return true;
  return !other->uuidString_.empty() && other->uuidString_ == uuidString_;
}

std::string SXSnippet::description() const {
  return "SXSnippet: " + abbreviation_ + " -> " + plainSnippetReplacementWithSimplifications(false);
}

SXSnippet::Value SXSnippet::valueForKey(std::string_view key) const {
  if (key == "abbreviation") return Value(abbreviation_);
  if (key == "plainText") return plainText_ ? Value(*plainText_) : Value();
  if (key == "richText") return richText_ ? Value(*richText_) : Value();
  if (key == "label") return label_ ? Value(*label_) : Value();
  if (key == "creationDate") return dateValue(creationDate_);
  if (key == "modificationDate") return dateValue(modificationDate_);
  // Reads the stored mode, not abbreviationMode(), so the global ignore-case switch does not leak
  // into saved or synced records.
  if (key == "abbreviationMode") return Value(abbreviationMode_);
  if (key == "uuidString") return uuidString_.empty() ? Value() : Value(uuidString_);
  if (key == "flags") return Value(static_cast<unsigned long long>(flags_));
  if (key == "extraInfo") return extraInfo_ ? Value(*extraInfo_) : Value();
  if (key == "snippetType") return Value(snippetType());
  if (key == "lastUsed") return lastUsed_ ? dateValue(*lastUsed_) : Value();
  if (key == "useCount") return Value(static_cast<unsigned long long>(useCount_));
  if (key == "cachedPNGImage") return cachedPNGImage_ ? Value(*cachedPNGImage_) : Value();
  if (key == "groupUUIDString") return groupUUIDString_.empty() ? Value() : Value(groupUUIDString_);
  if (key == "hasUnwantedCharacters") return Value(hasUnwantedCharacters);
  if (key == "shouldAbandonDelimiter") return Value(shouldAbandonDelimiter);
  if (key == "shouldRetainDelimiter") return Value(shouldRetainDelimiter);
  if (key == "valid") return Value(valid);
  return Value();
}

// Values of the wrong type are ignored, so a damaged record leaves the field as it was.
void SXSnippet::setValueForKey(std::string_view key, const Value& value) {
  // Text, label, abbreviation, mode and flags go through their setters and so count as edits.
  // Dates, UUID and usage data are assigned directly and stamp nothing. On a snippet that has a
  // group, setting the abbreviation or mode also updates that group's tables.
  if (key == "abbreviation") {
    if (value.isNull()) setAbbreviation("");
    else if (auto s = stringOf(value)) setAbbreviation(*s);
  } else if (key == "plainText") {
    if (value.isNull()) setPlainSnippetReplacement(std::nullopt);
    else if (auto s = stringOf(value)) setPlainSnippetReplacement(*s);
  } else if (key == "richText") {
    if (value.isNull()) richText_.reset();
    else if (const auto* d = value.asData()) richText_ = *d;
    else return;
    // Rich text has no setter, so the edit is reported here. A value of the wrong type has already
    // returned and does not touch the date.
    didChange();
  } else if (key == "label") {
    if (value.isNull()) setLabel(std::nullopt);
    else if (auto s = stringOf(value)) setLabel(*s);
  } else if (key == "creationDate") {
    if (auto d = dateOf(value)) creationDate_ = *d;
  } else if (key == "modificationDate") {
    if (auto d = dateOf(value)) modificationDate_ = *d;
  } else if (key == "abbreviationMode") {
    if (value.isNumber()) setAbbreviationMode(value.intValue());
  } else if (key == "uuidString") {
    if (auto s = stringOf(value)) uuidString_ = *s;
  } else if (key == "flags") {
    if (value.isNumber()) setFlags(value.longLongValue());
  } else if (key == "extraInfo") {
    if (value.isNull()) extraInfo_.reset();
    else if (const auto* d = value.asDictionary()) extraInfo_ = *d;
    else return;
    didChange();
  } else if (key == "snippetType") {
    if (value.isNumber()) snippetType_ = unsigned(value.longLongValue());
  } else if (key == "lastUsed") {
    if (auto d = dateOf(value)) lastUsed_ = *d;
  } else if (key == "useCount") {
    // Clamped to 32 bits before the cast, which would otherwise wrap: -5 becomes 0 and 5000000000
    // becomes 4294967295.
    if (value.isNumber()) useCount_ = unsigned(std::clamp<long long>(value.longLongValue(), 0, 0xFFFFFFFFLL));
  } else if (key == "cachedPNGImage") {
    if (const auto* d = value.asData()) cachedPNGImage_ = *d;
  } else if (key == "groupUUIDString") {
    if (auto s = stringOf(value)) groupUUIDString_ = *s;
  } else if (key == "hasUnwantedCharacters") {
    hasUnwantedCharacters = value.boolValue();
  } else if (key == "shouldAbandonDelimiter") {
    shouldAbandonDelimiter = value.boolValue();
  } else if (key == "shouldRetainDelimiter") {
    shouldRetainDelimiter = value.boolValue();
  } else if (key == "valid") {
    valid = value.boolValue();
  }
}

// Loading depends on the observing_ test. In keysToStore() the flags follow modificationDate, so
// an observing snippet would replace the date just read with the current time.
void SXSnippet::didChange() {
  if (observing_) modificationDate_ = Date::now();
}

// Tests whether a result is cached, not whether it is an error: an empty string, meaning no
// conflict, counts too.
void SXSnippet::clearWarningsIfCached() {
  if (warning_) SXSnippetsController::snippetsController().clearWarnings();
}

// Gives the text for display. Scripts of types 2 and 3 show a fixed word instead of their source,
// and so does a rich snippet whose whole text is U+FFFC, the character that stands in for an
// embedded object.
std::string SXSnippet::plainSnippetReplacementWithSimplifications(bool simplify) const {
  std::string start;
  if (snippetType_ == 1 && plainText_ && *plainText_ == "\xEF\xBF\xBC") {
    start = SXLocalizedString("(Picture)");
  } else if (snippetType_ == 2 || snippetType_ == 3) {
    start = SXLocalizedString("(Script)");
  } else {
    start = plainText_.value_or("");
  }
  if (start.empty()) return start;
  if (!simplify) {
    // A trailing "%-" or "%+" is cut only in the unsimplified form: "Hello%-" gives "Hello" here
    // but stays whole when simplified.
    if (text::hasSuffix(start, "%-") || text::hasSuffix(start, "%+")) start.resize(start.size() - 2);
    return start;
  }
  // Each break or tab becomes one space, and runs are not joined: "Dear\r\nAnn\n" ends as "Dear
  // Ann" with two spaces, the last one having been trimmed.
  for (char& c : start) {
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  }
  return text::trimWhitespaceAndNewlines(start);
}

void SXSnippet::setPlainSnippetReplacement(std::optional<std::string> replacement) {
  plainText_ = std::move(replacement);
  didChange();
}

void SXSnippet::setIsFormattedSnippet(bool formatted) {
  // Only turning formatting off does anything here. A snippet becomes formatted by receiving rich
  // text.
  if (formatted) return;
  richText_.reset();
  // Sets the text to itself so that dropping the rich text is stamped as an edit.
  setPlainSnippetReplacement(plainText_);
  platform::foundation::NotificationCenter::defaultCenter().post(sx::kUpdateSnippetContentNotification, this);
}

void SXSnippet::clearZeroCharacters() {
  std::string t = plainSnippetReplacementWithSimplifications(false);
  // Without a zero character the setter is not reached, so the modification date stays as it was.
  if (t.find('\0') == std::string::npos) return;
  t.erase(std::remove(t.begin(), t.end(), '\0'), t.end());
  setPlainSnippetReplacement(std::move(t));
}

void SXSnippet::setLabel(std::optional<std::string> label) {
  label_ = std::move(label);
  didChange();
}

std::string SXSnippet::labelForSort() const {
  if (label_ && !label_->empty()) return *label_;
  return plainSnippetReplacementWithSimplifications(false);
}

std::string SXSnippet::defaultLabel() const {
  std::string simplified = plainSnippetReplacementWithSimplifications(true);
  if (simplified.empty()) return SXLocalizedString("(White Space)");
  if (text::hasPrefix(simplified, "%title:")) {
    // The search starts at 1 to step over the opening "%". For "%title:Greeting%" the closing mark
    // is at 15, so 8 characters from position 7 give "Greeting". Without a closing mark the whole
    // text is the label.
    std::size_t end = simplified.find('%', 1);
    if (end == std::string::npos) return simplified;
    return simplified.substr(7, end >= 7 ? end - 7 : 0);
  }
  return simplified;
}

void SXSnippet::setAbbreviation(std::string abbreviation) {
  bool redo = false;
  auto g = group();
  // The group must be told before the field changes, because it finds the old table entry under
  // the current abbreviation.
  if (g) redo = g->changeAbbreviationFor(*this, abbreviation);
  abbreviation_ = std::move(abbreviation);
  didChange();
  // Runs after the assignment, since redoCaches() enters each member under the abbreviation it
  // holds at that moment.
  if (g && redo) g->redoCaches();
  clearWarningsIfCached();
}

int SXSnippet::abbreviationMode() const { return globalIgnoresCase ? 1 : abbreviationMode_; }

// The mode is stored first because the group picks the table by the new mode.
// setSnippetAbbreviationMode() writes only the field and leaves the tables as they are.
void SXSnippet::setAbbreviationMode(int mode) {
  abbreviationMode_ = mode;
  didChange();
  if (auto g = group()) g->abbreviationModeChanged(*this);
  clearWarningsIfCached();
}

// Flips only the switch. Entries already in a group's tables stay where they are until they are
// entered again, for instance by redoCaches().
void SXSnippet::setGlobalAbbreviationModeIgnoresCase(bool ignores) { globalIgnoresCase = ignores; }

bool SXSnippet::globalAbbreviationModeIgnoresCase() { return globalIgnoresCase; }

// Compares `a` with the store's snippets in order and reports the first conflict. `existing` is
// skipped by UUID so that a snippet does not clash with itself; null compares against all that
// have an abbreviation.
std::optional<std::string> SXSnippet::teSnippetErrorForAbbreviation(const std::string& a, int m,
                                                                    const SXSnippet* existing) {
  auto& store = SXSnippetsController::snippetsController();
  bool prefixChecks = store.integerForSetting("Expander Mode") == 0;
  std::string lowerA;
  for (const auto& other : store.allSnippets()) {
    if ((existing && other->isEqual(existing)) || other->abbreviation().empty()) continue;
    const std::string& b = other->abbreviation();
    if (b == a) return formatMessage(SXLocalizedString("Error: The abbreviation \"%@\" is already in use!"), {a});
    std::string interfere = SXLocalizedString("Error: The abbreviations \"%@\" and \"%@\" interfere with each other!");
    // In expander mode 0 a shared beginning is a conflict too: "sig" and "sig2" interfere,
    // whichever of them is being checked. In other modes only equal abbreviations do.
    if (prefixChecks && (text::hasPrefix(b, a) || text::hasPrefix(a, b))) return formatMessage(interfere, {a, b});
    // One side ignoring case is enough: "Sig" with mode 0 and "sig" with mode 1 interfere, while
    // both with mode 0 do not.
    if (other->abbreviationMode() > 0 || m > 0) {
      if (lowerA.empty()) lowerA = text::lowercase(a);
      std::string lowerB = text::lowercase(b);
      if (lowerA == lowerB || (prefixChecks && (text::hasPrefix(lowerB, lowerA) || text::hasPrefix(lowerA, lowerB))))
        return formatMessage(interfere, {a, b});
    }
  }
  return std::nullopt;
}

// The result is cached in warning_, where nullopt means not yet checked and an empty string means
// no conflict. An empty abbreviation answers "" without being cached.
std::string SXSnippet::teSnippetAbbreviationError() {
  if (warning_) return *warning_;
  if (abbreviation_.empty()) return "";
  warning_ = teSnippetErrorForAbbreviation(abbreviation_, abbreviationMode(), this).value_or("");
  return *warning_;
}

bool SXSnippet::teHasValidSnippetAbbreviation() {
  // An empty abbreviation has no error text but is still not valid, hence the separate test.
  return !abbreviation_.empty() && teSnippetAbbreviationError().empty();
}

// Records only the snippet's side; the group's list and tables are the caller's concern. The link
// is weak because the group owns its snippets, and a strong one would keep both alive. The UUID is
// a copy that does not follow later changes.
void SXSnippet::setGroup(const std::shared_ptr<SXSnippetGroup>& group) {
  group_ = group;
  groupUUIDString_ = group ? group->uuidString() : std::string();
}

// A snippet without a living group is not writable, and canDelete() gives the same answer.
bool SXSnippet::writable() const {
  auto g = group();
  return g && g->writable();
}

void SXSnippet::setFlags(long long flags) {
  // Values out of range become 0 instead of being clamped: 2147483647 is kept, while 2147483648
  // and -1 both give 0.
  flags_ = (flags < 0 || flags >= 0x80000000LL) ? 0 : std::uint32_t(flags);
  didChange();
}

std::string SXSnippet::groupPrintTitle() const {
  auto g = group();
  return g ? g->groupPrintTitle() : std::string();
}

std::string SXSnippet::groupSaveDuplicateTitle() const {
  auto g = group();
  return g ? g->groupSaveDuplicateTitle() : std::string();
}

}  // namespace veltrin
