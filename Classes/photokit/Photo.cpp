/*
 * Builds a photo's debug text as one run of name=value pairs between a heading and a closing line
 * break, reading the fields directly and turning absent ones into a marker through RecordText.
 * Image bytes, counters, location and user stay out of it.
 */
#include "Photo.h"

#include "RecordText.h"
#include "Comments.h"
#include "Location.h"
#include "Profile.h"

namespace veltrin {

std::string Photo::description() const {
  std::string text = "\r\nPhoto\r\n___\r\n";
  text += "photoId=";
  text += std::to_string(photoId());
  text += ", bigImageURL=";
  text += RecordText::text(bigImageURL_);
  text += ", detailsURL=";
  text += RecordText::text(detailsURL_);
  text += ", largeImageUrl=";
  text += RecordText::text(largeImageURL_);
  text += ", mediumImageURL=";
  text += RecordText::text(mediumImageURL_);
  text += ", message=";
  text += RecordText::text(message_);
  text += ", name=";
  text += RecordText::text(name_);
  text += ", next=";
  text += RecordText::text(next_);
  text += ", previous=";
  text += RecordText::text(previous_);
  text += ", photoComments=";
  // The comments' own debug text is nested here, which needs the full Comments type.
  text += RecordText::record(photoComments_);
  text += " uploadDateString=";
  text += RecordText::text(uploadDateString_);
  text += "\r\n";
  return text;
}

}  // namespace veltrin
