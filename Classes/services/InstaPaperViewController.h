#pragma once
// The Instapaper login form: checks a user name and password with the service and keeps them for the
// link sheets' saves. Made from the interface file "InstaPaperViewController" and shown as a form sheet.
#include "ReadLaterFormController.h"

namespace veltrin {

class InstaPaperViewController : public ReadLaterFormController {
 public:
  static constexpr const char* kInterfaceFile = "InstaPaperViewController";

  InstaPaperViewController();

  void instaPaperDidSucceed(const std::string& message) override;
  void InstaPaperDidFail(const std::string& message) override;

 protected:
  Texts texts() const override;
  std::shared_ptr<ServiceConnection> startCheck(const std::string& username, const std::string& password) override;
};

}  // namespace veltrin
