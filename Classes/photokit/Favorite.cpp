/*
 * Builds the debug text of a favorite, leaving the photo to RecordText::record; the user id is not
 * part of the text.
 */
#include "Favorite.h"

#include "RecordText.h"
#include "Photo.h"

namespace veltrin {

std::string Favorite::description() const {
  std::string text = "\r\nFavorite\r\n---\r\n";
  text += "favoriteDate=";
  text += std::to_string(favoriteDate());
  text += ", favoriteDateString=";
  text += RecordText::text(favoriteDateString_);
  text += ", imageId=";
  text += std::to_string(imageId());
  text += ", photo=";
  text += RecordText::record(photo_);
  text += "\r\n";
  return text;
}

}  // namespace veltrin
