/*
 * Reads key and string pairs from property-list text by plain text search, without an XML parser.
 * load() reads the whole file and hands it to parse(), which strips comments, finds the dictionary
 * and walks the pairs in order into values_, where value() looks them up. Tags must be spelled
 * exactly as searched for, with no attributes or spaces.
 */
#include "KeyFile.h"

#include <fstream>
#include <sstream>

namespace veltrin::service {
namespace {

// Works in one pass, so decoded text is not decoded again: "&amp;lt;" becomes "&lt;". An ampersand
// that starts none of the five entities stays as it is.
std::string unescapeXml(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      static const std::pair<const char*, char> kEntities[] = {
          {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
      bool matched = false;
      for (const auto& [entity, c] : kEntities) {
        if (text.compare(i, std::char_traits<char>::length(entity), entity) == 0) {
          out.push_back(c);
          // The loop's own ++i steps over the entity's last character.
          i += std::char_traits<char>::length(entity) - 1;
          matched = true;
          break;
        }
      }
      if (matched) continue;
    }
    out.push_back(text[i]);
  }
  return out;
}

// The text between <tag> and </tag> starting the search at pos; advances pos past the closing tag.
std::optional<std::string> element(const std::string& text, const std::string& tag, size_t* pos) {
  std::string open = "<" + tag + ">";
  std::string close = "</" + tag + ">";
  size_t start = text.find(open, *pos);
  if (start == std::string::npos) return std::nullopt;
  size_t end = text.find(close, start + open.size());
  if (end == std::string::npos) return std::nullopt;
  *pos = end + close.size();
  return text.substr(start + open.size(), end - start - open.size());
}

std::string withoutComments(const std::string& text) {
  std::string out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t start = text.find("<!--", pos);
    if (start == std::string::npos) {
      out += text.substr(pos);
      break;
    }
    out += text.substr(pos, start - pos);
    // Searching from after the four opening characters keeps "<!-->" from closing itself.
    size_t end = text.find("-->", start + 4);
    // An unclosed comment swallows the rest of the text.
    if (end == std::string::npos) break;
    pos = end + 3;
  }
  return out;
}

}  // namespace

bool KeyFile::load(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return parse(text.str(), error);
}

bool KeyFile::parse(const std::string& rawText, std::string* error) {
  std::string text = withoutComments(rawText);
  size_t pos = text.find("<dict>");
  if (pos == std::string::npos) {
    if (error) *error = "the keys file holds no dictionary";
    return false;
  }
  // Earlier values are dropped only once a dictionary is found, so a failed load keeps them.
  values_.clear();
  while (true) {
    size_t keyPos = pos;
    auto key = element(text, "key", &keyPos);
    if (!key) break;
    size_t valuePos = keyPos;
    auto value = element(text, "string", &valuePos);
    if (!value) break;
    // A repeated key keeps its last value.
    values_[unescapeXml(*key)] = unescapeXml(*value);
    pos = valuePos;
  }
  return true;
}

std::optional<std::string> KeyFile::value(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

}  // namespace veltrin::service
