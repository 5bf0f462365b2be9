/*
 * Builds a profile's debug text from its two numbers and its text fields, with absent texts shown
 * as a marker by RecordText. The picture's bytes are left out; the profileImage text stands in the
 * output instead.
 */
#include "Profile.h"

#include "RecordText.h"

namespace veltrin {

std::string Profile::description() const {
  std::string text = "\r\nProfile:\r\n---\r\n";
  text += "id=";
  text += std::to_string(id());
  text += ", serviceId=";
  text += std::to_string(serviceId());
  text += ", comments=";
  text += RecordText::text(comments_);
  text += ", description=";
  // This is the stored description field, not a call to this method, so there is no recursion.
  text += RecordText::text(description_);
  text += ", favorites=";
  text += RecordText::text(favorites_);
  text += ", firstName=";
  text += RecordText::text(firstName_);
  text += ", friends=";
  text += RecordText::text(friends_);
  text += ", homepage=";
  text += RecordText::text(homepage_);
  text += ", mapTypeForProfile=";
  text += RecordText::text(mapTypeForProfile_);
  text += ", photos=";
  text += RecordText::text(photos_);
  text += ", profileImage=";
  text += RecordText::text(profileImage_);
  text += ", screenName=";
  text += RecordText::text(screenName_);
  text += ", settings=";
  text += RecordText::text(settings_);
  text += ", views=";
  // Views is text in a profile, so it prints as it was stored and can be absent.
  text += RecordText::text(views_);
  text += "\r\n---\r\n\n";
  return text;
}

}  // namespace veltrin
