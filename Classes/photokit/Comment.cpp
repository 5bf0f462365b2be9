/*
 * Builds the debug text field by field in alphabetical order, between a heading and a closing line
 * break. Numbers go through std::to_string; the optional strings go through RecordText::text,
 * which therefore has to handle an absent value.
 */
#include "Comment.h"

#include "RecordText.h"

namespace veltrin {

std::string Comment::description() const {
  std::string text = "\r\nComment\r\n___\r\n";
  text += "date=";
  text += std::to_string(date());
  text += ", dateString=";
  text += RecordText::text(dateString_);
  text += ", id=";
  text += std::to_string(id());
  text += ", imageId=";
  text += std::to_string(imageId());
  text += ", message=";
  text += RecordText::text(message_);
  text += ", profileId=";
  text += std::to_string(profileId());
  text += ", profileImage=";
  text += RecordText::text(profileImage_);
  text += ", screenName=";
  text += RecordText::text(screenName_);
  text += "\r\n";
  return text;
}

}  // namespace veltrin
