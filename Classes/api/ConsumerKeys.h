#pragma once
// The application's consumer key pair and the outside services' keys, read from configuration: the bundle's keys.plist holds the
// defaults (the pair the stand-in service accepts) and a keys.plist in the data home overrides them.
// The pair is never logged.
#include <string>

#include "OAConsumer.h"

namespace veltrin {

class ConsumerKeys {
 public:
  static constexpr const char* kFileName = "keys.plist";
  static constexpr const char* kConsumerKey = "ConsumerKey";
  static constexpr const char* kConsumerSecret = "ConsumerSecret";

  // The pair for signing; a member missing from both files reads as the empty text.
  static OAConsumer applicationConsumer();
  // Any other key of the same files (the outside services' API keys); empty when neither has it.
  static std::string value(const char* key);
};

}  // namespace veltrin
