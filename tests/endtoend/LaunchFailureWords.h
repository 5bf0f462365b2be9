#pragma once
// What a launch while the service is down says over the tab bar's tabs.
#include <string>
#include <vector>

namespace veltrin::endtoend {

// The word a tab's own launch failure says over it; empty for a tab that loads nothing at launch that
// fails with a word of its own.
std::string ownLaunchFailure(int tab);
// Every tab's word, each once.
std::vector<std::string> launchFailureWords();
// Whether `word` is one of them.
bool isLaunchFailureWord(const std::string& word);

}  // namespace veltrin::endtoend
