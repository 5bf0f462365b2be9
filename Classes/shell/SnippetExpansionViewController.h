/*
 * Sets up the single-choice table with Off as 0 and On as 1, kept in both the shared property and
 * the settings store, with no further action after a tap.
 */
#pragma once
// Whether the composer expands snippets.
#include "Classes/shell/SettingsKeys.h"
#include "Classes/shell/SingleChoiceViewController.h"

namespace veltrin {

class SnippetExpansionViewController : public SingleChoiceViewController {
 public:
  SnippetExpansionViewController()
      : SingleChoiceViewController({"Snippet Expansion", std::nullopt, std::nullopt, {{"Off", 0}, {"On", 1}},
                                    SettingsKeys::SnippetExpansion, &VeltrinHDAppDelegate::SnippetExpansion, AfterChoice::None}) {}
};

}  // namespace veltrin
