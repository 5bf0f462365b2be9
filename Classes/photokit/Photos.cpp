/*
 * Builds the debug text for a page of photos from RecordText's shared page fields.
 */
#include "Photos.h"

#include "RecordText.h"
#include "Photo.h"

namespace veltrin {

std::string Photos::description() const {
  std::string text = "\r\nPhotos\r\n___\r\n";
  text += RecordText::page(count(), list_, startIndex());
  text += "\r\n";
  return text;
}

}  // namespace veltrin
