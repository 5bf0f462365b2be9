#pragma once
// What the XML reply readers tell the engine: the dictionaries read from one reply, or why the reply
// could not be read.
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace veltrin {

class ZTTwitterParserDelegate {
 public:
  virtual ~ZTTwitterParserDelegate() = default;
  virtual void parsingSucceededForRequest(const std::string& identifier, int responseType,
                                          const platform::foundation::Array& parsedObjects) = 0;
  virtual void parsingFailedForRequest(const std::string& identifier, int responseType,
                                       const platform::foundation::Error& error) = 0;
};

}  // namespace veltrin
