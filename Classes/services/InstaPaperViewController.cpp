/*
 * Fits the shared login form to Instapaper. It supplies the form's texts and storage keys, starts
 * each login check on a new InstaPaperClient, and hands the client's outcome to the base form
 * through succeed or fail. A static registration ties the interface file name to the function that
 * builds the form.
 */
#include "InstaPaperViewController.h"

#include "InstaPaperClient.h"
#include "Classes/api/OutsideServiceHosts.h"
#include "ReadLaterFormFile.h"

namespace veltrin {

namespace {
const platform::ui::InterfaceFile::Registration kInstaPaperViewControllerInterface(
    InstaPaperViewController::kInterfaceFile,
    [](platform::ui::Responder* owner) { return buildReadLaterFormFile(owner, "Instapaper"); });
}  // namespace

InstaPaperViewController::InstaPaperViewController() : ReadLaterFormController(kInterfaceFile) {}

ReadLaterFormController::Texts InstaPaperViewController::texts() const {
  return {InstaPaperClient::kLoginKey,
          InstaPaperClient::kPasswordKey,
          "Don't have an Instapaper account?",
          OutsideServiceHosts::address(OutsideServiceHosts::Instapaper) + "",
          "or Email",
          "if you have one",
          false,
          false};
}

std::shared_ptr<ServiceConnection> InstaPaperViewController::startCheck(const std::string& username, const std::string& password) {
  // shared_from_this requires a shared_ptr to own the controller already, so a check cannot start
  // in the constructor.
  auto client = InstaPaperClient::create(std::dynamic_pointer_cast<ReadLaterClientDelegate>(shared_from_this()));
  client->authenticate(username, password);
  return client;
}

void InstaPaperViewController::instaPaperDidSucceed(const std::string& message) { succeed(message); }

void InstaPaperViewController::InstaPaperDidFail(const std::string& message) { fail(message); }

}  // namespace veltrin
