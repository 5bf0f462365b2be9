#include "Photos.h"

#include "RecordText.h"
#include "Photo.h"

namespace veltrin {

std::string Photos::description() const {
  std::string text = "\r\nPhotos\r\n___\r\n";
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
