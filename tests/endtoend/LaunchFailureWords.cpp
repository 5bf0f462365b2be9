/*
 * Maps tab indexes to launch error texts; the duplicate-free list and the membership test both
 * derive from that one switch.
 */
#include "LaunchFailureWords.h"

#include <algorithm>

#include "Classes/shell/ShellScreens.h"

namespace veltrin::endtoend {

std::string ownLaunchFailure(int tab) {
  switch (tab) {
    case 0:
    case 1: return "Could not connect to the server.";
    case 2: return "Error Loading DMs!";
    case 5: return "Error Loading tweets!";
    default: return {};
  }
}

std::vector<std::string> launchFailureWords() {
  std::vector<std::string> words;
  // Tab 1 repeats tab 0's text, so it adds nothing here.
  for (int tab = 0; tab < ShellScreens::kTabCount; ++tab)
    if (std::string word = ownLaunchFailure(tab); !word.empty() && std::ranges::find(words, word) == words.end())
      words.push_back(word);
  return words;
}

bool isLaunchFailureWord(const std::string& word) {
  // Empty words never enter this list, so an empty `word` gives false.
  const auto words = launchFailureWords();
  return std::ranges::find(words, word) != words.end();
}

}  // namespace veltrin::endtoend
