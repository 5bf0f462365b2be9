/*
 * Puts a third row under a two-choice list. Rows 0 and 1 are left to the base class, which is
 * given the setting they stand for, while row 2 is built here and opens the account form.
 */
#include "URLShortnrViewController.h"

#include "Classes/shell/SettingsKeys.h"
#include "platform/ui/TableViewCell.h"

namespace veltrin {

URLShortnrViewController::URLShortnrViewController()
    : SingleChoiceViewController({"URL Shortener", std::nullopt, std::nullopt, {{kBitLyName, 0}, {"TinyURL", 1}},
                                  SettingsKeys::UrlShorteningService, &VeltrinHDAppDelegate::UrlShorteningService,
                                  AfterChoice::None}) {}

std::shared_ptr<platform::ui::TableViewCell> URLShortnrViewController::cellForRow(platform::ui::TableView& table,
                                                                                  const platform::ui::IndexPath& path) {
  if (path.row != 2) return SingleChoiceViewController::cellForRow(table, path);
  auto cell = std::make_shared<platform::ui::TableViewCell>();
  cell->setSelectionStyle(platform::ui::TableViewCell::SelectionStyle::Gray);
  cell->textLabel()->setText(kAccountRow);
  return cell;
}

void URLShortnrViewController::didSelectRow(platform::ui::TableView& table, const platform::ui::IndexPath& path) {
  if (path.row != 2) {
    SingleChoiceViewController::didSelectRow(table, path);
    return;
  }
  shared().showBitLyView();
  // This row is an action and not a choice, so it does not stay marked once the form has been
  // asked for.
  table.deselectRow(path, true);
}

}  // namespace veltrin
