/*
 * Writes the coordinates as debug text; the two loads are separate, so a concurrent update may
 * show half done.
 */
#include "Location.h"

#include "RecordText.h"

namespace veltrin {

std::string Location::description() const {
  std::string text = "\r\nLocation\r\n---\r\n";
  text += "latitude=";
  text += RecordText::decimal(latitude());
  text += ", longitude=";
  text += RecordText::decimal(longitude());
  return text;
}

}  // namespace veltrin
