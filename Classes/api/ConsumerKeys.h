#pragma once
// The application's consumer key pair, read from configuration: the bundle's keys.plist holds the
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
};

}  // namespace veltrin
