/*
 * Builds the debug text of a settings record in one pass, field by field.
 */
#include "Settings.h"

#include "RecordText.h"

namespace veltrin {

// Each flag is loaded on its own, so a setter running meanwhile can leave old and new values in
// one text.
std::string Settings::description() const {
  std::string text = "\r\nSettings\r\n---\r\n";
  text += "doNotTweetFavoritePhoto=";
  text += doNotTweetFavoritePhoto() ? "True" : "False";
  text += ", email=";
  text += RecordText::text(email_);
  text += ", hideViewingPatterns=";
  text += hideViewingPatterns() ? "True" : "False";
  text += ", hideVotes=";
  text += hideVotes() ? "True" : "False";
  text += ", mapType=";
  text += RecordText::text(mapType_);
  text += ", pin=";
  text += std::to_string(pin());
  text += ", shortenURL=";
  text += shortenUrl() ? "True" : "False";
  text += "\r\n\n";
  return text;
}

}  // namespace veltrin
