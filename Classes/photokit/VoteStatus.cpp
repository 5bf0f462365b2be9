/*
 * Builds a CRLF-framed text dump of a vote result, with both ids first and the status last.
 */
#include "VoteStatus.h"

#include "RecordText.h"

namespace veltrin {

std::string VoteStatus::description() const {
  std::string text = "\r\nVoteStatus\r\n___\r\n";
  text += "photoId=";
  text += std::to_string(photoId());
  text += ", userId=";
  text += std::to_string(userId());
  text += ", status=";
  text += RecordText::text(status_);
  text += "\r\n";
  return text;
}

}  // namespace veltrin
