/*
 * Adds a hidden grey label to a list and reveals it only when a page fails while the list is
 * empty.
 */
#include "Classes/views/EmptyListWord.h"

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"

namespace veltrin {

std::shared_ptr<EmptyListWord> EmptyListWord::addTo(platform::ui::View& list) {
  auto word = std::make_shared<EmptyListWord>(platform::ui::Rect(0, 40, list.bounds().size.width, 30));
  word->setAutoresizingMask(platform::ui::View::FlexibleWidth);
  word->setTextAlignment(platform::graphics::TextAlignment::Center);
  word->setFont(platform::graphics::Font::boldSystemFont(16));
  word->setTextColor(platform::graphics::Color::fromWhite(0.5));
  word->setBackgroundColor(platform::graphics::Color::clear());
  word->setHidden(true);
  list.addSubview(word);
  return word;
}

void EmptyListWord::pageFailed(const std::string& why, bool listEmpty) {
  if (!listEmpty) {
    // Hides a word left from an earlier failure too, since it would otherwise lie over the rows
    // that have arrived.
    setHidden(true);
    return;
  }
  setText(why);
  setHidden(false);
}

}  // namespace veltrin
