#include "Profiles.h"

#include "RecordText.h"
#include "Profile.h"

namespace veltrin {

std::string Profiles::description() const {
  std::string text = "\r\nProfiles\r\n___\r\n";
  text += "count=";
  text += std::to_string(count());
  text += ", list=";
  text += RecordText::list(list_);
  text += ", startIndex=";
  text += std::to_string(startIndex());
  text += ", filter=";
  text += RecordText::text(filter_);
  text += ", linkedServices=";
  text += RecordText::text(linkedServices_);
  text += "\r\n";
  return text;
}

}  // namespace veltrin
