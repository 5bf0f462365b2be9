/*
 * Builds the debug text of a page: RecordText::page renders the count, list and start index, and
 * the photo id follows.
 */
#include "Comments.h"

#include "RecordText.h"
#include "Comment.h"

namespace veltrin {

std::string Comments::description() const {
  std::string text = "\r\nComments\r\n___\r\n";
  text += RecordText::page(count(), list_, startIndex());
  text += ", photoId=";
  text += std::to_string(photoId());
  text += "\r\n";
  return text;
}

}  // namespace veltrin
