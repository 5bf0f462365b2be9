/*
 * Reads the paging members and result dictionaries out of a search reply, derives the request body
 * for the next page, and supplies the table row that asks for it. Members are taken leniently: one
 * that is absent or of an unusable type becomes an empty field, not an error.
 */
#include "Classes/search/SearchPaging.h"

#include "Classes/store/NumberText.h"
#include "Classes/views/BundleImages.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace veltrin {

using platform::foundation::Value;
using platform::graphics::Color;
namespace ui = platform::ui;

namespace {
// Accepts a string or a number, the number being written out through numberText; any other type
// gives nullopt.
std::optional<std::string> textMember(const Value& reply, const char* key) {
  const Value& member = reply[key];
  if (const auto* text = member.asString()) return *text;
  if (member.isNumber()) return numberText(member);
  return std::nullopt;
}

// Makes a Value of its own from the member, so the paging fields do not point into the reply. A
// null member gives a null pointer.
std::shared_ptr<Value> valueMember(const Value& reply, const char* key) {
  const Value& member = reply[key];
  return member.isNull() ? nullptr : std::make_shared<Value>(member);
}
}  // namespace

SearchPaging SearchPaging::of(const Value& reply) {
  SearchPaging paging;
  paging.sinceID = valueMember(reply, "since_id");
  paging.maxID = valueMember(reply, "max_id");
  paging.query = textMember(reply, "query");
  paging.page = valueMember(reply, "page");
  paging.refresh_url = textMember(reply, "refresh_url");
  paging.next_page = textMember(reply, "next_page");
  return paging;
}

// The pointers lead into the reply itself, so they hold only as long as the reply lives and is not
// changed.
std::vector<const Value*> SearchPaging::results(const Value& reply) {
  std::vector<const Value*> out;
  const Value& results = reply["results"];
  if (results.isArray())
    for (const Value& element : *results.asArray())
      if (element.isDictionary()) out.push_back(&element);
  return out;
}

std::optional<std::string> SearchPaging::nextPageBody() const {
  // An empty text counts as no next page; without this test substr(1) would throw on it. Otherwise
  // "?page=2&q=cat" becomes "page=2&q=cat", the first character being dropped without a look at
  // what it is.
  if (!next_page || next_page->empty()) return std::nullopt;
  return next_page->substr(1);
}

std::shared_ptr<ui::TableViewCell> SearchPaging::loadMoreCell(ui::TableView& table, const std::string& background) {
  auto cell = table.dequeueReusableCell("loadcell");
  std::shared_ptr<ui::Label> label;
  // The label and spinner are added only to a new cell. A recycled one already carries them, so
  // its label is looked up by tag; adding again would stack views.
  if (!cell) {
    cell = std::make_shared<ui::TableViewCell>(ui::TableViewCell::Style::Default, "loadcell");
    label = std::make_shared<ui::Label>(ui::Rect(0, 0, 320, 57));
    label->setTextColor(Color::darkGray());
    label->setFont(platform::graphics::Font("Helvetica-Bold", 14));
    label->setBackgroundColor(Color::clear());
    label->setTextAlignment(platform::graphics::TextAlignment::Center);
    label->setTag(33);
    label->setAutoresizingMask(ui::View::FlexibleLeftMargin | ui::View::FlexibleRightMargin);
    label->setHighlightedTextColor(Color::white());
    cell->contentView()->addSubview(label);
    auto spinner = std::make_shared<ui::ActivityIndicator>(ui::Rect(50, 18, 20, 20), ui::ActivityIndicator::Gray);
    spinner->setHidesWhenStopped(true);
    spinner->setTag(34);
    spinner->setAutoresizingMask(ui::View::FlexibleLeftMargin | ui::View::FlexibleRightMargin);
    cell->contentView()->addSubview(spinner);
  } else {
    label = cell->contentView()->viewWithTagAs<ui::Label>(33);
  }
  if (label) label->setText("Load More");
  // Set on new and recycled cells alike, so a recycled row takes the background named in this
  // call.
  cell->setBackgroundView(std::make_shared<ui::ImageView>(BundleImages::named(background)));
  cell->setSelectedBackgroundView(std::make_shared<ui::ImageView>(BundleImages::named("cellBackSelected.png")));
  cell->setSelectionStyle(ui::TableViewCell::SelectionStyle::Gray);
  return cell;
}

}  // namespace veltrin
