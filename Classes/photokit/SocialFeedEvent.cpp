/*
 * Writes one feed event as debug text; texts and nested records go through RecordText, the photo
 * id through its atomic getter.
 */
#include "SocialFeedEvent.h"

#include "RecordText.h"
#include "Profile.h"
#include "TweetPhotoDate.h"

namespace veltrin {

std::string SocialFeedEvent::description() const {
  std::string text = "\r\nSocialFeedEvent\r\n___\r\n";
  text += "content=";
  text += RecordText::text(content_);
  text += ", date=";
  // Null until setDate is called, and handed on as it is.
  text += RecordText::record(date_);
  text += ", eventType=";
  text += RecordText::text(eventType_);
  text += ", imageThumbnail=";
  text += RecordText::text(imageThumbnail_);
  text += ", photoId=";
  text += std::to_string(photoId());
  text += ", user=";
  text += RecordText::record(user_);
  text += "\r\n";
  return text;
}

}  // namespace veltrin
