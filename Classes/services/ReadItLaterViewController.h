#pragma once
// The Read It Later login form: checks a user name and password with the service and keeps them for the
// link sheets' saves. Made from the interface file "ReadItLaterViewController" and shown as a form sheet.
#include "ReadLaterFormController.h"

namespace veltrin {

class ReadItLaterViewController : public ReadLaterFormController {
 public:
  static constexpr const char* kInterfaceFile = "ReadItLaterViewController";

  ReadItLaterViewController();

  void ReadItLaterDidSucceed(const std::string& message) override;
  void ReadItLaterDidFail(const std::string& message) override;

 protected:
  Texts texts() const override;
  std::shared_ptr<ServiceConnection> startCheck(const std::string& username, const std::string& password) override;
};

}  // namespace veltrin
