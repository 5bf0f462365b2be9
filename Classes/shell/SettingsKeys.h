/*
 * Names the strings under which the shell's settings are stored, so that the code that reads a
 * setting and the code that writes it use the same key. The strings belong to the stored data:
 * after a change to one, values saved under the old string are no longer found.
 */
#pragma once
// The keys of the settings store the shell reads and writes, and the per-account key formats.
namespace veltrin {

// Holds compile-time constants only, so no object of it is needed. The last entry is a pattern and
// not yet a key: filled with the name anna it gives didCheckFollowanna, which keeps the accounts
// apart.
struct SettingsKeys {
  static constexpr const char* fontsize = "fontsize";
  static constexpr const char* theme = "theme";
  static constexpr const char* scrollToTop = "scrollToTop";
  static constexpr const char* soundonoff = "soundonoff";
  static constexpr const char* badges = "badges";
  static constexpr const char* split = "split";
  static constexpr const char* imageService = "imageService";
  static constexpr const char* UrlShorteningService = "UrlShorteningService";
  static constexpr const char* tweetsToLoad = "tweetsToLoad";
  static constexpr const char* rotateMode = "rotateMode";
  static constexpr const char* refreshMode = "refreshMode";
  static constexpr const char* showNameOption = "showNameOption";
  static constexpr const char* videoService = "videoService";
  static constexpr const char* buttonColors = "buttonColors";
  static constexpr const char* SnippetExpansion = "SnippetExpansion";
  static constexpr const char* ReadLaterMenu = "ReadLaterMenu";
  static constexpr const char* ffnumber = "ffnumber";
  static constexpr const char* followfriday = "followfriday";
  // The stored string differs from the constant's name here, so search for both.
  static constexpr const char* timeZoneName = "kSettings_TimeZoneName";
  static constexpr const char* savedAccount = "savedAccount";
  static constexpr const char* lastTabBarVisited = "lastTabBarVisited";
  static constexpr const char* firstLaunchAfterOAuthStuff = "firstLaunchAfterOAuthStuff";
  static constexpr const char* accUnver = "accUnver";
  static constexpr const char* housecleaningTimer = "housecleaningTimer";
  static constexpr const char* composeActive = "composeActive";
  static constexpr const char* InstaPaperLogin = "InstaPaperLogin";
  static constexpr const char* ReadItLaterLogin = "ReadItLaterLogin";
  // Filled with the active screen name.
  static constexpr const char* didCheckFollowFormat = "didCheckFollow%s";
};

}  // namespace veltrin
