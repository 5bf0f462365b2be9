/*
 * Asks the settings on each call and keeps no copy, so a changed address shows at the next call.
 */
#include "Classes/api/ProductWebAddress.h"

#include "platform/foundation/UserDefaults.h"

namespace veltrin {

std::string ProductWebAddress::current() {
  std::string address = platform::foundation::UserDefaults::standardUserDefaults().stringForKey(kSettingKey);
  return address.empty() ? kDefault : address;
}

}  // namespace veltrin
