/*
 * Writes one feed page as debug text, with the scalars read through their atomic getters and the
 * event list handed to RecordText.
 */
#include "SocialFeed.h"

#include "RecordText.h"
#include "SocialFeedEvent.h"

namespace veltrin {

std::string SocialFeed::description() const {
  std::string text = "\r\nSocialFeed\r\n___\r\n";
  text += "count=";
  text += std::to_string(count());
  text += ", startIndex=";
  text += std::to_string(startIndex());
  text += ", filter=";
  text += RecordText::text(filter_);
  text += ", list=";
  text += RecordText::list(list_);
  text += "\r\n";
  return text;
}

}  // namespace veltrin
