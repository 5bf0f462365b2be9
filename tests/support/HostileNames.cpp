/*
 * Keeps one fixed table of display names and serves it two ways: as command-line arguments, and as
 * a search for the first name that occurs in a text.
 */
#include "support/HostileNames.h"

namespace veltrin::testing {

const std::vector<HostileName>& HostileNames::all() {
  static const std::vector<HostileName> names = {
      {"an Arabic name", "فرح الحسيني"},
      {"a Hebrew name", "נועה כהן"},
      {"a right-to-left override left open", "\u202Eyelraf anad"},
      {"Latin, Hebrew and digits", "Dana דנה 42"},
      {"a long name under an override", "\u202EAlexandrina Konstantinopolskaya-Rimskaya-Korsakova von "
                                        "Hohenzollern-Sigmaringen und Oppenheimer-Wittelsbach"},
      {"a long Arabic name with a Latin override inside",
       "\u202Bعبد الرحمن بن محمد \u202Dvan der Berg-Oppenheimer\u202C الحسيني القحطاني الشمري العتيبي"},
  };
  return names;
}

std::vector<std::string> HostileNames::serviceArguments() {
  std::vector<std::string> arguments;
  // Each name follows a flag of its own, so the six entries give twelve arguments.
  for (const HostileName& name : all()) arguments.insert(arguments.end(), {"--display-name", name.name});
  return arguments;
}

// The list is static, so the returned pointer stays valid; the match is byte for byte, directional
// marks included.
const HostileName* HostileNames::foundIn(std::string_view text) {
  for (const HostileName& name : all())
    if (text.find(name.name) != std::string_view::npos) return &name;
  return nullptr;
}

}  // namespace veltrin::testing
