#pragma once
// The author of a status as a user record, for the profile screens: no ID, image, password or token.
#include <memory>

#include "Classes/store/MyStatus.h"
#include "Classes/store/UserAccount.h"

namespace veltrin {

class StatusAuthor {
 public:
  static std::shared_ptr<UserAccount> accountOf(const MyStatus& status);
};

}  // namespace veltrin
