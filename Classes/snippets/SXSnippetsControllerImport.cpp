// Imports: text and table files, the engine's own export and settings files, other snippet tools'
// dictionaries, downloads and group records. Each builds one group and appends it to the store.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "SXCharacterSets.h"
#include "SXDictionaryExtensions.h"
#include "SXLogging.h"
#include "SXSnippet.h"
#include "SXSnippetGroup.h"
#include "SXSnippetsController.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Text.h"

namespace veltrin {

namespace text = platform::foundation::text;
using platform::foundation::Array;
using platform::foundation::Date;
using platform::foundation::DateFormatter;

namespace {

// The other tool's product address and ours, for links inside imported texts.
constexpr const char* kOtherProductLink = "http://www.ergonis.example/typinator";
// Written in place of the other tool's link by mapTypinatorCodes, with whatever path followed that
// link kept behind it.
constexpr const char* kOwnProductLink = "https://veltrin.example/snippets";

// A dot counts only after the last slash, so "/a.b/notes" has no extension and gives an empty
// string, while "/a/Notes.TXT" gives "txt".
std::string lowerExtension(const std::string& path) {
  std::size_t slash = path.rfind('/');
  std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return text::lowercase(path.substr(dot + 1));
}

// Only the last extension goes, so "list.old.csv" becomes "list.old". A name whose only dot comes
// first, such as ".snippets", is kept whole rather than becoming empty.
std::string baseName(const std::string& path) {
  std::size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Only regular files are read, so a folder gives nothing even if its name has a known extension.
// An empty file gives an empty string, which callers can tell from a failure.
std::optional<std::string> readFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Empty parts are kept, so "a,,b" gives three parts and a string without the separator gives one.
// The separator must not be empty, or the search would never move forward.
std::vector<std::string> splitOn(const std::string& s, const std::string& separator) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (;;) {
    std::size_t at = s.find(separator, from);
    parts.push_back(s.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) break;
    from = at + separator.size();
  }
  return parts;
}

// The search resumes behind the inserted text, so a replacement that contains the target is not
// replaced again and the loop ends. An empty target would match everywhere, hence the early
// return.
std::string replaceAllLiteral(std::string s, const std::string& target, const std::string& replacement) {
  if (target.empty()) return s;
  for (std::size_t at = s.find(target); at != std::string::npos; at = s.find(target, at + replacement.size()))
    s.replace(at, target.size(), replacement);
  return s;
}

// The braces belong to each code, so "{YY}" never matches inside "{YYYY}", and no replacement
// contains a brace that a later pass could pick up. "{DD}.{MM}.{YYYY}" becomes "%d.%m.%Y".
std::string mapTypinatorCodes(std::string t) {
  t = replaceAllLiteral(t, std::string(kOtherProductLink) + "/", std::string(kOwnProductLink) + "/");
  t = replaceAllLiteral(t, kOtherProductLink, kOwnProductLink);
  // "{D}" is the day without a leading zero: "%e" (there is no "%1d" date code).
  static const std::pair<const char*, const char*> codes[] = {
      {"{YYYY}", "%Y"}, {"{YY}", "%y"}, {"{NN}", "%B"}, {"{N}", "%b"},   {"{MM}", "%m"},  {"{M}", "%1m"},
      {"{WW}", "%A"},   {"{W}", "%a"},  {"{DD}", "%d"}, {"{D}", "%e"},   {"{h24}", "%H"}, {"{h12}", "%I"},
      {"{m}", "%M"},    {"{s}", "%S"},  {"{a}", "%p"}};
  for (const auto& [from, to] : codes) t = replaceAllLiteral(t, from, to);
  return t;
}

// The formatter is used only to turn a pair of styles into its pattern text; no date is formatted
// here.
std::string datePattern(DateFormatter::Style dateStyle, DateFormatter::Style timeStyle) {
  DateFormatter f;
  f.setDateStyle(dateStyle);
  f.setTimeStyle(timeStyle);
  return f.dateFormat();
}

// "⇥" offsets "⇤": each offset an optional "-", digits and a unit letter, written as "%@" tokens.
std::string mapOffsets(std::string t) {
  // Every run between the two marks is cut out, and the tokens of all runs go in together where
  // the first run stood. "⇥-2d3h⇤" becomes "%@-2D%%@+3h%".
  const std::string open = "\xE2\x87\xA5", close = "\xE2\x87\xA4";
  std::size_t first = std::string::npos;
  std::string tokens;
  for (std::size_t at = t.find(open); at != std::string::npos; at = t.find(open, at)) {
    // Without a closing mark the run reaches to the end of the text, and all of it is removed.
    std::size_t end = t.find(close, at + open.size());
    std::string run = t.substr(at + open.size(), end == std::string::npos ? std::string::npos : end - at - open.size());
    t.erase(at, end == std::string::npos ? std::string::npos : end + close.size() - at);
    // Later runs lie at or behind this position, so cutting them out does not shift it.
    if (first == std::string::npos) first = at;
    for (std::size_t i = 0; i < run.size();) {
      bool negative = run[i] == '-';
      if (negative) ++i;
      std::size_t digits = i;
      while (i < run.size() && run[i] >= '0' && run[i] <= '9') ++i;
      // An offset without digits or without a unit letter ends the run; tokens already gathered
      // from it are kept.
      if (i == digits || i >= run.size()) break;
      long long number = text::longLongValue(run.substr(digits, i - digits));
      char unit = run[i++];
      std::string mapped;
      switch (unit) {
        case 'M': mapped = "M"; break;
        case 'b': case 'd': mapped = "D"; break;
        case 'h': mapped = "h"; break;
        case 'm': mapped = "m"; break;
        case 's': mapped = "s"; break;
        case 'y': mapped = "Y"; break;
        case 'w': mapped = "w"; number *= 7; break;
        // Continues the enclosing loop with `i` already past the letter, so only this offset is
        // dropped: "5x2d" still gives "%@+2D%".
        default: continue;
      }
      tokens += "%@" + std::string(negative ? "-" : "+") + std::to_string(number) + mapped + "%";
    }
  }
  if (first != std::string::npos) t.insert(std::min(first, t.size()), tokens);
  return t;
}

std::string mapListEntry(std::string t) {
  using Style = DateFormatter::Style;
  // The order matters: the marker's number is the index plus one, so 1 is Short and 4 is Full.
  const Style styles[] = {Style::Short, Style::Medium, Style::Long, Style::Full};
  for (int i = 0; i < 4; ++i) {
    std::string marker = "\xE2\x86\x92{dateStyle=" + std::to_string(i + 1) + ";}\xE2\x86\x90";
    t = replaceAllLiteral(t, marker, "%date:" + datePattern(styles[i], Style::None) + "%");
  }
  for (int i = 0; i < 4; ++i) {
    std::string marker = "\xE2\x86\x92{timeStyle=" + std::to_string(i + 1) + ";}\xE2\x86\x90";
    t = replaceAllLiteral(t, marker, "%date:" + datePattern(Style::None, styles[i]) + "%");
  }
  // The arrows left now enclose plain date patterns, so "→HH:mm←" becomes "%date:HH:mm%". The
  // style markers use the same arrows and must be replaced before this, or their braces would end
  // up inside a date token.
  t = replaceAllLiteral(t, "\xE2\x86\x92", "%date:");
  t = replaceAllLiteral(t, "\xE2\x86\x90", "%");
  return mapOffsets(t);
}

}  // namespace

// With `localCopy` the stored group is a different object from the one passed in, so callers that
// go on to change it take it from the end of snippetGroups_. Zeroing the generation marks the
// longest abbreviation as out of date.
void SXSnippetsController::appendGroup(const GroupPtr& group, bool localCopy) {
  snippetGroups_.push_back(localCopy ? group->mutableCopy() : group);
  longestGeneration_ = 0;
}

bool SXSnippetsController::importSnippetsFromFiles(const std::vector<std::string>& paths, int mode) {
  bool any = false;
  // The import stands left of the "||" so that it runs for every path, even after one has
  // succeeded.
  for (const auto& path : paths) any = appendSnippetsFromFile(path, mode, true) || any;
  return any;
}

bool SXSnippetsController::appendSnippetsFromFile(const std::string& path, int mode, bool localCopy) {
  std::string ext = lowerExtension(path);
  if (ext == "text" || ext == "txt" || ext == "csv" || ext == "tsv" || ext == "rtf" || ext == "rtfd")
    return appendSnippetsFromTextFile(path, mode, localCopy);
  // The "xml" test looks at the end of the whole path, not at the extension, so it needs no dot
  // before it.
  if (ext == "snippetset" || ext == "snipset" || ext == "plist" || ext == "nlang" || text::hasSuffix(path, "xml"))
    return appendSnippetsFromDictionaryFile(path, mode, localCopy);
  return appendSnippetsFromTypeIt4MeFile(path, mode, localCopy);
}

bool SXSnippetsController::appendSnippetsFromTextFile(const std::string& path, int mode, bool localCopy) {
  auto group = SXSnippetGroup::create();
  group->setName(baseName(path));
  std::string content = readFile(path).value_or("");
  // The round trip through UTF-16 is taken only for bytes that are not valid UTF-8; valid text is
  // left untouched.
  if (!text::isValidUtf8(content)) content = text::fromUtf16(text::toUtf16(content));
  std::vector<std::string> lines{content};
  // Each pass splits the pieces of the one before. A "\r\n" ending therefore leaves an empty line
  // between the two, which the field count below drops.
  for (const char* separator : {"\xE2\x80\xA8", "\xE2\x80\xA9", "\r", "\n"}) {
    std::vector<std::string> next;
    for (const auto& line : lines) {
      auto parts = splitOn(line, separator);
      next.insert(next.end(), parts.begin(), parts.end());
    }
    lines = std::move(next);
  }
  for (const auto& line : lines) {
    // The separator is chosen for each line, and a tab wins over commas. "brb<tab>back soon, wait"
    // therefore keeps its comma, while "brb,back soon, wait" splits into three fields and is
    // skipped.
    auto fields = splitOn(line, line.find('\t') != std::string::npos ? "\t" : ",");
    if (fields.size() != 2) continue;
    auto s = SXSnippet::create();
    s->setAbbreviation(text::trimWhitespaceAndNewlines(fields[0]));
    // Only the abbreviation is trimmed; spaces around the replacement are part of the text to be
    // typed.
    s->setPlainSnippetReplacement(fields[1]);
    s->setAbbreviationMode(mode);
    group->insertObjectInSnippets(s, group->snippets().size());
  }
  appendGroup(group, localCopy);
  return true;
}

bool SXSnippetsController::appendSnippetsFromDictionaryFile(const std::string& path, int mode, bool localCopy) {
  auto content = readFile(path);
  auto dictionary = content ? sxdict::deeplyMutableDictionaryWithData(*content) : std::nullopt;
  if (!dictionary || !appendSnippetsFromDictionary(std::move(*dictionary), mode, localCopy, baseName(path))) {
    SXLog("[Snippets] <" + path + "> is not a valid settings dictionary");
    return false;
  }
  return true;
}

bool SXSnippetsController::appendSnippetsFromDictionaryData(std::string_view data, int mode, bool localCopy,
                                                           const std::string& name) {
  auto dictionary = sxdict::deeplyMutableDictionaryWithData(data);
  return dictionary && appendSnippetsFromDictionary(std::move(*dictionary), mode, localCopy, name);
}

// The format is told by its top-level key, and the first one present decides, even if its value is
// not a list. A dictionary that fits none of the formats returns false before the store is
// touched.
bool SXSnippetsController::appendSnippetsFromDictionary(Dictionary d, int mode, bool localCopy, const std::string& name) {
  auto group = SXSnippetGroup::create();
  group->setName(name);
  auto add = [&group](const SnippetPtr& s) { group->insertObjectInSnippets(s, group->snippets().size()); };
  // Set for the two formats whose group stays writable even when it is not a local copy.
  bool keepsWritable = false;
  if (const auto* legacy = d.get("Snippets")) {
    if (const auto* list = legacy->asArray())
      for (const auto& entry : *list)
        if (const auto* e = entry.asDictionary()) add(SXSnippet::createWithDictionary(*e, true));
  } else if (const auto* records = d.get("snippetsTE2")) {
    if (const auto* info = d.get("groupInfo"); info && info->asDictionary()) {
      // The name stored in the data wins over the one passed in, which usually comes from the file
      // name.
      if (const auto* n = info->asDictionary()->get("groupName"); n && n->isString()) group->setName(*n->asString());
      // Clamped before the cast, as -1 would otherwise turn into a huge unsigned value.
      if (const auto* m = info->asDictionary()->get("expandAfterMode"); m && m->isNumber())
        group->setExpandAfterMode(unsigned(std::max(0, m->intValue())));
    }
    if (const auto* list = records->asArray())
      for (const auto& entry : *list)
        if (const auto* e = entry.asDictionary()) {
          auto s = SXSnippet::fromPlist(*e);
          // A fresh UUID, borrowed from a throwaway snippet, keeps snippets distinct when the same
          // export is imported twice.
          s->setUUIDString(SXSnippet::create()->uuidString());
          add(s);
        }
  } else if (const auto* abbreviations = d.get("Abbreviations")) {
    keepsWritable = true;
    int errors = 0;
    if (const auto* list = abbreviations->asArray()) {
      for (const auto& entry : *list) {
        const auto* e = entry.asDictionary();
        const auto* expansion = e ? e->get("Expansion") : nullptr;
        // Entries with a picture or without a text expansion cannot become plain snippets, so they
        // count as errors.
        if (!e || e->contains("Picture") || !expansion || !expansion->isString()) {
          ++errors;
          continue;
        }
        auto s = SXSnippet::create();
        if (const auto* a = e->get("Abbreviation"); a && a->isString()) s->setAbbreviation(*a->asString());
        s->setPlainSnippetReplacement(mapTypinatorCodes(*expansion->asString()));
        int entryMode = mode;
        // The entry's own case rule overrides the caller's mode; an absent or unknown value leaves
        // that mode in force.
        if (const auto* c = e->get("Case"); c && c->isString()) {
          if (*c->asString() == "match") entryMode = 0;
          else if (*c->asString() == "ignore") entryMode = 1;
          else if (*c->asString() == "apply") entryMode = 2;
        }
        s->setAbbreviationMode(entryMode);
        add(s);
      }
    }
    // One error gives up the whole import: the group has not been appended yet, so the entries
    // already converted go with it.
    if (errors > 0) {
      SXLog(text::format("[Snippets] %d error(s) while importing Typinator data", errors));
      return false;
    }
  } else if (const auto* entries = d.get("entries")) {
    if (const auto* list = entries->asArray()) {
      for (const auto& entry : *list) {
        const auto* e = entry.asDictionary();
        if (!e) continue;
        const auto* a = e->get("abbreviation");
        // The short key is tried only when the long one is absent, not when it holds something
        // other than text.
        if (!a) a = e->get("abbr");
        const auto* x = e->get("expansion");
        if (!x) x = e->get("exp");
        auto s = SXSnippet::create();
        if (a && a->isString()) s->setAbbreviation(*a->asString());
        if (x && x->isString()) s->setPlainSnippetReplacement(mapListEntry(*x->asString()));
        s->setAbbreviationMode(mode);
        add(s);
      }
    }
  } else {
    const auto* modifications = d.get("modifications");
    const auto* typos = modifications && modifications->asDictionary() ? modifications->asDictionary()->get("typos") : nullptr;
    const auto* custom = typos && typos->asDictionary() ? typos->asDictionary()->get("custom") : nullptr;
    // This is the last format tried, so a missing or empty table means the dictionary is not
    // recognised.
    if (!custom || !custom->asDictionary() || custom->asDictionary()->empty()) return false;
    keepsWritable = true;
    for (const auto& [abbreviation, value] : *custom->asDictionary()) {
      if (!value.isString()) continue;
      auto s = SXSnippet::create();
      s->setAbbreviation(text::trimWhitespaceAndNewlines(abbreviation));
      s->setPlainSnippetReplacement(*value.asString());
      s->setAbbreviationMode(mode);
      add(s);
    }
  }
  if (!localCopy && !keepsWritable) group->setWritable(false);
  appendGroup(group, localCopy);
  return true;
}

bool SXSnippetsController::appendSnippetsFromTypeIt4MeFile(const std::string& path, int mode, bool localCopy) {
  if (lowerExtension(path) != "typeit4me") return true;
  auto content = readFile(path);
  auto d = content ? sxdict::deeplyMutableDictionaryWithData(*content) : std::nullopt;
  if (!d) return false;
  auto group = SXSnippetGroup::create();
  group->setName(baseName(path));
  if (const auto* clippings = d->get("Clippings"); clippings && clippings->asArray()) {
    for (const auto& entry : *clippings->asArray()) {
      const auto* e = entry.asDictionary();
      const auto* plain = e ? e->get("Plain Text") : nullptr;
      if (!plain || !plain->isString()) continue;
      std::string t = *plain->asString();
      // The other tool's symbols stand for actions: "⌘" becomes the clipboard token, "▶" a tab and
      // "⏎" a carriage return.
      t = replaceAllLiteral(t, "\xE2\x8C\x98", "%clipboard");
      t = replaceAllLiteral(t, "\xE2\x96\xB6", "\t");
      t = replaceAllLiteral(t, "\xE2\x8F\x8E", "\r");
      auto s = SXSnippet::create();
      if (const auto* a = e->get("Abbreviation"); a && a->isString())
        s->setAbbreviation(text::trimWhitespaceAndNewlines(*a->asString()));
      s->setPlainSnippetReplacement(t);
      s->setAbbreviationMode(mode);
      group->insertObjectInSnippets(s, group->snippets().size());
    }
  }
  appendGroup(group, localCopy);
  return true;
}

bool SXSnippetsController::addGroupFromFile(const std::string& path, bool localCopy, const GroupPtr& replace) {
  // Comes before the default mode is asked for below, so the two calls should stay in this order.
  clearSettings();
  if (!appendSnippetsFromFile(path, int(integerForSetting("Default Abbreviation Mode")), localCopy)) return false;
  if (snippetGroups_.empty()) return false;
  auto group = snippetGroups_.back();
  if (!localCopy) {
    group->setWritable(false);
    group->setSource("file://" + path);
    group->setLastUpdate(Date::now());
  }
  if (replace) {
    auto it = std::find(snippetGroups_.begin(), snippetGroups_.end(), replace);
    if (it != snippetGroups_.end()) {
      // The replaced group sits before the new one, so removing the last element leaves `it`
      // valid. Replacing B by D in A, B, C goes from A, B, C, D to A, D, C.
      snippetGroups_.pop_back();
      *it = group;
    }
  }
  return true;
}

bool SXSnippetsController::addGroupFromData(std::string_view data, const std::string& name) {
  clearSettings();
  // The group is not a local copy, so the dictionary import decides whether it stays writable, and
  // no source is recorded.
  return appendSnippetsFromDictionaryData(data, int(integerForSetting("Default Abbreviation Mode")), false, name);
}

bool SXSnippetsController::addGroupFromDownload(const SXDownload& download, const std::string& path,
                                                const GroupPtr& replace) {
  clearSettings();
  // The result is held back rather than returned at once, because the downloaded file is deleted
  // whether or not the import worked.
  bool ok = appendSnippetsFromFile(path, int(integerForSetting("Default Abbreviation Mode")), false);
  ::unlink(path.c_str());
  if (!ok || snippetGroups_.empty()) return false;
  auto group = snippetGroups_.back();
  group->setWritable(false);
  group->setSource(download.requestURL);
  group->setLastUpdate(Date::now());
  if (replace) {
    auto it = std::find(snippetGroups_.begin(), snippetGroups_.end(), replace);
    if (it != snippetGroups_.end()) {
      // The new group takes over the identity and update frequency of the one it replaces, so a
      // UUID remembered elsewhere still leads to it.
      group->setUUIDString(replace->uuidString());
      group->setUpdateFrequency(replace->updateFrequency());
      snippetGroups_.pop_back();
      *it = group;
    }
  }
  return true;
}

// The record's UUID list decides which snippets go in and in what order; the snippet records only
// supply their contents. A listed UUID without a record is skipped, and a record that is not
// listed is left out.
bool SXSnippetsController::addGroupFromPlist(const Dictionary& record) {
  auto group = SXSnippetGroup::fromPlist(record);
  group->setWritable(true);
  std::unordered_map<std::string, SnippetPtr> byUUID;
  if (const auto* plists = record.get("snippetPlists"); plists && plists->asArray()) {
    for (const auto& entry : *plists->asArray()) {
      const auto* e = entry.asDictionary();
      if (!e) continue;
      auto s = SXSnippet::fromPlist(*e);
      s->clearZeroCharacters();
      s->shouldAbandonDelimiter = false;
      normaliseTrailingMarks(*s, false, false);
      // emplace keeps the first snippet when two records share a UUID.
      byUUID.emplace(s->uuidString(), s);
    }
  }
  for (const auto& uuid : group->snippetUUIDs()) {
    auto it = byUUID.find(uuid);
    // A snippet that already belongs to a group is passed over, so it is not inserted a second
    // time.
    if (it == byUUID.end() || it->second->group()) continue;
    group->insertObjectInSnippets(it->second, group->snippets().size());
  }
  snippetGroups_.push_back(group);
  // The group was added without appendGroup, so the stale mark has to be set here as well.
  longestGeneration_ = 0;
  return true;
}

}  // namespace veltrin
