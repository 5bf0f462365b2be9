#pragma once
// The first few words of a status's text that its page shows as they stand: four letters or more, no
// names, tags, links or punctuation, which the page wraps or escapes.
#include <cctype>
#include <sstream>
#include <string>
#include <vector>

namespace veltrin::testing {

inline std::vector<std::string> plainWords(const std::string& text, std::size_t most = 3) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word && words.size() < most;) {
    bool plain = word.size() >= 4;
    for (unsigned char c : word) plain = plain && std::isalpha(c);
    if (plain) words.push_back(word);
  }
  return words;
}

}  // namespace veltrin::testing
