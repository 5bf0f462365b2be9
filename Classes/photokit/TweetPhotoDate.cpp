/*
 * Builds the date's debug text: a fixed heading, then both fields on one line, ended by CRLF.
 */
#include "TweetPhotoDate.h"

#include "RecordText.h"

namespace veltrin {

std::string TweetPhotoDate::description() const {
  std::string text = "\r\nTweetPhotoDate\r\n___\r\n";
  text += "updateDate=";
  text += std::to_string(uploadDate());
  text += ", updateDateString=";
  text += RecordText::text(uploadDateString_);
  text += "\r\n";
  return text;
}

}  // namespace veltrin
