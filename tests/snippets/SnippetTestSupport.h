#pragma once
// A clean engine for each case: a temporary data home, the virtual clock at a fixed instant, a fixed zone
// and locale, empty pasteboards, an empty store with settings given by the case.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "SXSnippet.h"
#include "SXSnippetGroup.h"
#include "SXSnippetsController.h"
#include "support/TempHome.h"
#include "support/VirtualClock.h"
#include "platform/foundation/Value.h"

namespace veltrin::testing {

// 2026-03-14 15:09:26 UTC, a Saturday: 11:09 in New York.
inline constexpr double kFixedNow = 1773500966;
inline constexpr const char* kZone = "America/New_York";

struct SnippetSpec {
  std::string abbreviation;
  std::string text;
  int mode = 0;
};

class SnippetEngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  SXSnippetsController& store() { return SXSnippetsController::snippetsController(); }
  // Replaces the store's settings (no pasteboard, no bundled default) and groups.
  void useSettings(platform::foundation::Dictionary settings);
  std::shared_ptr<SXSnippetGroup> addGroup(const std::vector<SnippetSpec>& snippets, unsigned expandAfterMode = 0,
                                           const std::string& name = "Group");
  // Settings holding one group of these snippets, already converted from the older layout.
  static platform::foundation::Dictionary snippetSettings(const std::vector<SnippetSpec>& snippets,
                                                          platform::foundation::Dictionary extra = {});
  // Runs a command and answers its standard output (trailing newline removed).
  static std::string run(const std::string& command);
  // Writes `content` to a file in the temporary home and answers its path.
  std::string writeFile(const std::string& name, const std::string& content);
  // The XML text of a property list.
  static std::string xml(const platform::foundation::Value& value);

  std::unique_ptr<TempHome> home_;
  std::unique_ptr<VirtualClock> clock_;
};

}  // namespace veltrin::testing
