/*
 * Gives every case the same starting state and undoes it afterwards. The store, the pasteboards,
 * the time zone and the logging preferences are shared by the whole process, so SetUp() and
 * TearDown() both reset them. The helpers then fill the store in one of two ways: addGroup() edits
 * it directly, while snippetSettings() only builds a dictionary, to be passed to useSettings() and
 * read by load().
 */
#include "SnippetTestSupport.h"

#include <fstream>

#include "SXBubbleSound.h"
#include "SXLogging.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/TimeZone.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/SystemSound.h"
#include "support/ResetDefaults.h"

namespace veltrin::testing {

using platform::foundation::Dictionary;

// The temporary home comes first because followDataHome() is to pick it up. Setting empty settings
// at the end keeps the store from reading the bundled default on first use.
void SnippetEngineTest::SetUp() {
  home_ = std::make_unique<TempHome>();
  veltrin::testing::followDataHome();
  clock_ = std::make_unique<VirtualClock>(kFixedNow);
  platform::foundation::TimeZone::setDefault(*platform::foundation::TimeZone::named(kZone));
  platform::foundation::DateFormatter::setDefaultLocale("en_US");
  platform::ui::Pasteboard::reset();
  platform::ui::SystemSound::clearPlayedSounds();
  SXLogging::forgetPreferences();
  SXSnippet::setGlobalAbbreviationModeIgnoresCase(false);
  store().setFilteredSnippetGroups({});
  store().setFilter("");
  store().setSortDescriptors({});
  useSettings(Dictionary());
}

// The sound is shut down while the home still exists. followDataHome() runs again once the home is
// released, so that nothing keeps following it.
void SnippetEngineTest::TearDown() {
  SXBubbleSound::appWillTerminate();
  store().setFilteredSnippetGroups({});
  store().clearSettings();
  SXSnippet::setGlobalAbbreviationModeIgnoresCase(false);
  platform::ui::Pasteboard::reset();
  platform::foundation::TimeZone::resetDefault();
  SXLogging::forgetPreferences();
  clock_.reset();
  home_.reset();
  veltrin::testing::followDataHome();
}

// After clearing, settings() may fill itself from the pasteboard or the default; the assignment
// replaces whatever it found.
void SnippetEngineTest::useSettings(Dictionary settings) {
  store().clearSettings();
  store().settings() = std::move(settings);
}

std::shared_ptr<SXSnippetGroup> SnippetEngineTest::addGroup(const std::vector<SnippetSpec>& snippets,
                                                            unsigned expandAfterMode, const std::string& name) {
  auto group = SXSnippetGroup::create();
  group->setName(name);
  group->setExpandAfterMode(expandAfterMode);
  // Working on a copy of the current list keeps earlier groups in place, so repeated calls add
  // groups in call order.
  auto groups = store().snippetGroups();
  groups.push_back(group);
  store().setFilteredSnippetGroups(groups);
  for (const auto& spec : snippets) {
    auto s = SXSnippet::create();
    s->setAbbreviation(spec.abbreviation);
    s->setPlainSnippetReplacement(spec.text);
    s->setAbbreviationMode(spec.mode);
    group->insertObjectInSnippets(s, group->snippets().size());
  }
  return group;
}

Dictionary SnippetEngineTest::snippetSettings(const std::vector<SnippetSpec>& snippets, Dictionary extra) {
  using platform::foundation::Array;
  using platform::foundation::Value;
  Array records, uuids;
  int n = 0;
  for (const auto& spec : snippets) {
    // The counter is padded to twelve digits: the first snippet's identifier ends in 000000000000,
    // the second's in 000000000001. The group lists the same identifiers, which ties it to its
    // records.
    std::string uuid = platform::foundation::text::format("00000000-0000-4000-8000-%012d", n++);
    records.emplace_back(Dictionary{{"abbreviation", Value(spec.abbreviation)}, {"plainText", Value(spec.text)},
                                    {"abbreviationMode", Value(spec.mode)}, {"uuidString", Value(uuid)}});
    uuids.emplace_back(uuid);
  }
  Dictionary group{{"name", Value("G")}, {"snippetUUIDs", Value(uuids)}};
  extra.set("Snippets Imported", Value(platform::foundation::DateValue{0}));
  extra.set("groupsTE2", Value(Array{Value(group)}));
  extra.set("snippetsTE2", Value(records));
  return extra;
}

// The command goes through the shell, so callers quote what needs it. If it cannot be started the
// answer is empty, just as for a command that prints nothing.
std::string SnippetEngineTest::run(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  ::pclose(pipe);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

std::string SnippetEngineTest::writeFile(const std::string& name, const std::string& content) {
  std::string path = home_->path() + "/" + name;
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // its path is returned.
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

std::string SnippetEngineTest::xml(const platform::foundation::Value& value) {
  return platform::foundation::PropertyList::write(value).value_or("");
}

}  // namespace veltrin::testing
