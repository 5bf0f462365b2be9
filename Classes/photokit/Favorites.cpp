#include "Favorites.h"

#include "RecordText.h"
#include "Favorite.h"

namespace veltrin {

std::string Favorites::description() const {
  std::string text = "\r\nFavorites\r\n___\r\n";
  text += "count=";
  text += std::to_string(count());
  text += ", list=";
  text += RecordText::list(list_);
  text += ", startIndex=";
  text += std::to_string(startIndex());
  text += "\r\n";
  return text;
}

}  // namespace veltrin
