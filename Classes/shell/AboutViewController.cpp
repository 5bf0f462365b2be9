/*
 * Fills a grouped table with the program's version, the meaning of its name, a link to the iPhone
 * program's store page and the credits. The texts are gathered in contentArray_ when the view
 * loads, and the section number is the index into it for both row heights and cells. Section 2 is
 * the one that reacts to a tap, so its position ties together the array, the headers, the cell
 * style and the selection handler.
 */
#include "AboutViewController.h"

#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

namespace veltrin {

using platform::ui::Rect;

namespace {

constexpr const char* kNameMeaning =
    "Veltrin is a made-up word: a small, swift bird that carries short messages between friends.";
constexpr const char* kCredits =
    "\nThe program's icons and images were drawn for Veltrin HD by its own designers.\n\n"
    "Snippet expansion is supported: abbreviations typed in the composer expand into their full text.\n\n"
    "The snippet-expansion engine is the property of its vendor; its name and marks are its vendor's "
    "trademarks. It is provided as is, without warranty of any kind.";

}  // namespace

// Reads CFBundleVersion from the bundled Info.plist. A missing file, an unreadable list, an absent
// key or a value that is not a string all give an empty string, so the caller needs no error
// handling.
std::string AboutViewController::bundleVersion() {
  std::string path = platform::foundation::Paths::resourcePath("Info.plist");
  if (!path.empty()) {
    auto info = platform::foundation::PropertyList::readFile(path);
    if (info && info->asDictionary()) {
      if (const auto* version = info->asDictionary()->get("CFBundleVersion")) {
        if (const auto* text = version->asString()) return *text;
      }
    }
  }
  return "";
}

void AboutViewController::loadView() {
  tableView_ = makeGroupedTableView();
  tableView_->setTag(1);
}

void AboutViewController::viewDidLoad() {
  view()->setAutoresizingMask(platform::ui::View::FlexibleWidth | platform::ui::View::FlexibleHeight);
  setTitle("About Veltrin HD");
  // The order is the section order: moving an entry means changing the header titles and the tests
  // for section 2 as well. With no version found, the first text is just the word Version and a
  // space.
  contentArray_ = {"Version " + bundleVersion(), kNameMeaning, "Try Veltrin for iPhone", kCredits};
}

void AboutViewController::viewWillAppear(bool) {
  tableView_->reloadSections({0, 1, 2}, platform::ui::TableView::RowAnimation::None);
}

std::optional<std::string> AboutViewController::titleForHeader(platform::ui::TableView&, int section) {
  switch (section) {
    case 0: return std::string("Version");
    case 1: return std::string("Veltrin?");
    case 2: return std::string("Veltrin for iPhone");
    // The credits, at index 3, get no title.
    default: return std::nullopt;
  }
}

double AboutViewController::heightForRow(platform::ui::TableView& table, const platform::ui::IndexPath& path) {
  // A section outside the array counts as empty text, which ends up at the minimum row height.
  std::string text = path.section >= 0 && path.section < static_cast<int>(contentArray_.size()) ? contentArray_[path.section] : "";
  // The 40 points taken off match the label made in cellForRow: a table 320 wide leaves 280 for
  // the text, the label's starting width. Measuring with another width or font than the label uses
  // would give rows that don't fit their text.
  double width = table.bounds().size.width - 40;
  double height = text.empty() ? 0
                               : platform::graphics::StringDrawing::sizeWithFont(
                                     text, platform::graphics::Font::systemFont(kFontSize), {width, 1000})
                                     .height;
  // The padding is added only to text that reaches the minimum height; shorter text gets the
  // minimum alone.
  return height < kMinimumRowHeight ? kMinimumRowHeight : height + kRowPadding;
}

std::shared_ptr<platform::ui::TableViewCell> AboutViewController::cellForRow(platform::ui::TableView&,
                                                                             const platform::ui::IndexPath& path) {
  auto cell = std::make_shared<platform::ui::TableViewCell>();
  auto label = std::make_shared<platform::ui::Label>(Rect{10, 0, 280, 44});
  // Zero lifts the limit on lines, so the long texts wrap.
  label->setNumberOfLines(0);
  label->setTag(1);
  label->setFont(platform::graphics::Font::systemFont(kFontSize));
  label->setTextColor(platform::graphics::Color::black());
  label->setBackgroundColor(platform::graphics::Color::clear());
  label->setTextAlignment(platform::ui::TextAlignment::Left);
  // The label grows with its row, so a long text is read whole.
  label->setAutoresizingMask(platform::ui::View::FlexibleWidth | platform::ui::View::FlexibleHeight |
                             platform::ui::View::FlexibleBottomMargin);
  if (path.section >= 0 && path.section < static_cast<int>(contentArray_.size())) label->setText(contentArray_[path.section]);
  cell->contentView()->addSubview(label);
  // Grey highlight and arrow mark the row that didSelectRow acts on; the two tests must name the
  // same section.
  if (path.section == 2) {
    cell->setSelectionStyle(platform::ui::TableViewCell::SelectionStyle::Gray);
    cell->setAccessoryType(platform::ui::TableViewCell::AccessoryType::DisclosureIndicator);
  } else {
    cell->setSelectionStyle(platform::ui::TableViewCell::SelectionStyle::None);
  }
  return cell;
}

void AboutViewController::didSelectRow(platform::ui::TableView&, const platform::ui::IndexPath& path) {
  if (path.section != 2) return;
  // Nothing opens if the address does not parse.
  if (auto url = platform::foundation::URL::parse(kStorePage)) platform::ui::Application::shared().openURL(*url);
}

}  // namespace veltrin
