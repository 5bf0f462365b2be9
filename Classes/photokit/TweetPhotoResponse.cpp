/*
 * Builds a CRLF-framed text dump of an upload result, with the fields as name=value pairs on one
 * line. The three ids are loaded one by one, so a dump taken while another thread sets them is not
 * a single snapshot.
 */
#include "TweetPhotoResponse.h"

#include "RecordText.h"

namespace veltrin {

std::string TweetPhotoResponse::description() const {
  std::string text = "\r\nTweetPhotoResponse\r\n___\r\n";
  text += "large=";
  text += RecordText::text(large_);
  text += ", mediaId=";
  text += std::to_string(mediaId());
  text += ", mediaUrl=";
  text += RecordText::text(mediaUrl_);
  text += ", medium=";
  text += RecordText::text(medium_);
  text += ", original=";
  text += RecordText::text(original_);
  text += ", photoId=";
  text += std::to_string(photoId());
  text += ", sessionKeyResponse=";
  text += RecordText::text(sessionKeyResponse_);
  text += ", thumbnail=";
  text += RecordText::text(thumbnail_);
  text += ", status=";
  text += RecordText::text(status_);
  text += ", userId=";
  text += std::to_string(userId());
  text += "\r\n";
  return text;
}

}  // namespace veltrin
