#include "Comments.h"

#include "RecordText.h"
#include "Comment.h"

namespace veltrin {

std::string Comments::description() const {
  std::string text = "\r\nComments\r\n___\r\n";
  text += "count=";
  text += std::to_string(count());
  text += ", list=";
  text += RecordText::list(list_);
  text += ", startIndex=";
  text += std::to_string(startIndex());
  text += ", photoId=";
  text += std::to_string(photoId());
  text += "\r\n";
  return text;
}

}  // namespace veltrin
