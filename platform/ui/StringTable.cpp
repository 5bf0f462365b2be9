/*
 * Answers text lookups from a process-wide cache of tables, filled from disk the first time a
 * table is asked for. A lookup takes the cache's lock, loads the table through loadTable if it is
 * absent, and falls back to the key. The loading runs parse, which drives a small Reader over the
 * text one entry at a time. One mutex guards the cache for lookups, replacements and resets alike.
 */
#include "platform/ui/StringTable.h"

#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"

namespace platform::ui {

namespace {

struct Tables {
  std::mutex mutex;
  std::map<std::string, std::map<std::string, std::string>> tables;
};

// The instance is built on the first call, so a lookup made during static initialisation finds it
// ready.
Tables& tables() {
  static Tables instance;
  return instance;
}

std::optional<std::string> readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Tries the en.lproj file first and stops at the first file that opens, even a malformed one, so
// the two are not merged. When neither opens, the result is an empty table.
std::map<std::string, std::string> loadTable(const std::string& table) {
  std::map<std::string, std::string> entries;
  const std::string folder = foundation::Paths::resourcesDirectory();
  for (const auto& path : {folder + "/en.lproj/" + table + ".strings", folder + "/" + table + ".strings"})
    if (auto text = readFile(path)) {
      // A broken file keeps the entries before the fault; the rest read as their keys.
      std::string error;
      if (!StringTable::parse(*text, entries, &error)) foundation::log(path + ": " + error);
      break;
    }
  return entries;
}

// A cursor over the text, which it views without copying, so the text must outlive it. The methods
// move the position past what they accept and leave it in place on failure.
class Reader {
 public:
  // A leading UTF-8 byte order mark is stepped over, since it would otherwise be met where the
  // first key's quote is expected.
  explicit Reader(std::string_view text) : text_(text) {
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
  }

  // Skips white space and comments; false on an unterminated comment.
  bool skip() {
    while (pos_ < text_.size()) {
      char c = text_[pos_];
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
        ++pos_;
      } else if (text_.substr(pos_, 2) == "//") {
        auto end = text_.find('\n', pos_);
        pos_ = end == std::string_view::npos ? text_.size() : end + 1;
      } else if (text_.substr(pos_, 2) == "/*") {
        auto end = text_.find("*/", pos_ + 2);
        if (end == std::string_view::npos) return false;
        pos_ = end + 2;
      } else {
        break;
      }
    }
    return true;
  }
  bool atEnd() const { return pos_ >= text_.size(); }
  // The line (from 1) the reader stands on.
  std::size_t line() const {
    std::size_t lines = 1;
    for (std::size_t i = 0; i < pos_ && i < text_.size(); ++i) lines += text_[i] == '\n';
    return lines;
  }
  bool take(char c) {
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  // A quoted string with the usual escapes.
  // On failure the reader stays at the opening quote, so an error names the line the string began on.
  std::optional<std::string> quoted() {
    const std::size_t start = pos_;
    if (!take('"')) return std::nullopt;
    std::string out;
    while (pos_ < text_.size()) {
      char c = text_[pos_++];
      if (c == '"') return out;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (pos_ >= text_.size()) break;
      char e = text_[pos_++];
      switch (e) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        default: out += e; break;  // \" \\ \' and anything else stand for themselves
      }
    }
    pos_ = start;
    return std::nullopt;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

// Reads entries of the form "key" = "value"; until the end of the text, with white space and
// comments allowed between the parts. An empty text succeeds with no entries.
bool StringTable::parse(std::string_view text, std::map<std::string, std::string>& entries, std::string* error) {
  Reader reader(text);
  auto fail = [error, &reader](const char* why) {
    if (error) *error = "line " + std::to_string(reader.line()) + ": " + why;
    return false;
  };
  while (true) {
    if (!reader.skip()) return fail("unterminated comment");
    if (reader.atEnd()) return true;
    auto key = reader.quoted();
    if (!key) return fail("expected a quoted key");
    // The reader has already moved past the white space, so the reported line is that of the
    // unexpected character, which may be below the key. An unterminated comment here gets this
    // message too.
    if (!reader.skip() || !reader.take('=')) return fail("expected '=' after a key");
    if (!reader.skip()) return fail("unterminated comment");
    auto value = reader.quoted();
    if (!value) return fail("expected a quoted value");
    if (!reader.skip() || !reader.take(';')) return fail("expected ';' after a value");
    // Stored only once the semicolon is read, so a faulty entry adds nothing. A repeated key takes
    // its last value.
    entries[*key] = std::move(*value);
  }
}

std::string StringTable::localizedString(const std::string& key, const std::string& table) {
  auto& t = tables();
  std::lock_guard lock(t.mutex);
  auto it = t.tables.find(table);
  // An empty table is cached as well, so a missing file is not looked for again until reset. The
  // lock is held during the load, which keeps two threads from reading the same table twice.
  if (it == t.tables.end()) it = t.tables.emplace(table, loadTable(table)).first;
  auto entry = it->second.find(key);
  return entry == it->second.end() ? key : entry->second;
}

// Replaces the whole table without merging; a table set before its first lookup keeps its file
// from being read.
void StringTable::setTable(const std::string& table, std::map<std::string, std::string> entries) {
  auto& t = tables();
  std::lock_guard lock(t.mutex);
  t.tables[table] = std::move(entries);
}

void StringTable::reset() {
  auto& t = tables();
  std::lock_guard lock(t.mutex);
  t.tables.clear();
}

}  // namespace platform::ui
