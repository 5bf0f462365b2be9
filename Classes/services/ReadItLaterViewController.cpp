/*
 * Supplies the shared login form with this service's texts, storage keys and login check, and
 * passes the client's answers to the form's succeed and fail. The form stores the login under the
 * same keys that ReadItLaterClient::saveLink reads.
 */
#include "ReadItLaterViewController.h"

#include "ReadItLaterClient.h"
#include "Classes/api/OutsideServiceHosts.h"
#include "ReadLaterFormFile.h"

namespace veltrin {

namespace {
const platform::ui::InterfaceFile::Registration kReadItLaterViewControllerInterface(
    ReadItLaterViewController::kInterfaceFile,
    [](platform::ui::Responder* owner) { return buildReadLaterFormFile(owner, "Read It Later"); });
}  // namespace

ReadItLaterViewController::ReadItLaterViewController() : ReadLaterFormController(kInterfaceFile) {}

ReadLaterFormController::Texts ReadItLaterViewController::texts() const {
  // The values are positional: neither field has a placeholder, a password is required, and the
  // stored defaults are synchronized before the fields are filled.
  return {ReadItLaterClient::kLoginKey,
          ReadItLaterClient::kPasswordKey,
          "Don't have a ReadItLater account?",
          OutsideServiceHosts::address(OutsideServiceHosts::ReadItLater) + "/signup/",
          nullptr,
          nullptr,
          true,
          true};
}

std::shared_ptr<ServiceConnection> ReadItLaterViewController::startCheck(const std::string& username, const std::string& password) {
  // The client reports to this form through a weak pointer, so a check still running does not keep
  // the form alive.
  auto client = ReadItLaterClient::create(std::dynamic_pointer_cast<ReadLaterClientDelegate>(shared_from_this()));
  client->authenticate(username, password);
  return client;
}

void ReadItLaterViewController::ReadItLaterDidSucceed(const std::string& message) { succeed(message); }

void ReadItLaterViewController::ReadItLaterDidFail(const std::string& message) { fail(message); }

}  // namespace veltrin
