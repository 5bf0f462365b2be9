/*
 * Builds the debug text for a page of profiles: the shared page fields first, then the filter and
 * linked services.
 */
#include "Profiles.h"

#include "RecordText.h"
#include "Profile.h"

namespace veltrin {

std::string Profiles::description() const {
  std::string text = "\r\nProfiles\r\n___\r\n";
  text += RecordText::page(count(), list_, startIndex());
  text += ", filter=";
  text += RecordText::text(filter_);
  text += ", linkedServices=";
  text += RecordText::text(linkedServices_);
  text += "\r\n";
  return text;
}

}  // namespace veltrin
