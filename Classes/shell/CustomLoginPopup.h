#pragma once
// The sign-in sheet as the accounts screen opens it: its page comes from the interface file
// "TwitterLoginCallbackFlow" (a scroll view holding the web view and the sign-in button).
#include <memory>

#include "Classes/shell/TwitterLoginPopup.h"

namespace veltrin {

class CustomLoginPopup : public TwitterLoginPopup {
 public:
  static constexpr const char* kInterfaceFile = "TwitterLoginCallbackFlow";

  explicit CustomLoginPopup(std::shared_ptr<OAuth> oAuth, OAuthExchange::Maker makeExchange = {});
};

}  // namespace veltrin
