/*
 * Builds the debug text of a page of favorites, leaving count, list and start index to
 * RecordText::page.
 */
#include "Favorites.h"

#include "RecordText.h"
#include "Favorite.h"

namespace veltrin {

std::string Favorites::description() const {
  std::string text = "\r\nFavorites\r\n___\r\n";
  text += RecordText::page(count(), list_, startIndex());
  text += "\r\n";
  return text;
}

}  // namespace veltrin
