#include "platform/ui/MailComposeViewController.h"

#include "platform/ui/NavigationItem.h"

namespace platform::ui {

namespace {
// The composer's own screen under its navigation bar; its title is the subject.
class MailComposeBodyController : public ViewController {};
}  // namespace

MailComposeViewController::MailComposeViewController()
    : NavigationController(std::make_shared<MailComposeBodyController>()) {
  setSubject("");
}

bool& MailComposeViewController::canSend() {
  static bool can = true;
  return can;
}

void MailComposeViewController::setSubject(std::string subject) {
  subject_ = std::move(subject);
  if (auto body = topViewController()) body->setTitle(subject_.empty() ? "New Message" : subject_);
}

void MailComposeViewController::setMessageBody(std::string body, bool isHTML) {
  body_ = std::move(body);
  bodyIsHTML_ = isHTML;
}

void MailComposeViewController::addAttachmentData(foundation::Data data, std::string mimeType, std::string fileName) {
  attachments_.push_back({std::move(data), std::move(mimeType), std::move(fileName)});
}

void MailComposeViewController::finish(int result, std::optional<foundation::Error> error) {
  result_ = result;
  auto keep = sharedAs<MailComposeViewController>();
  if (auto delegate = mailDelegate_.lock()) delegate->mailComposeControllerDidFinishWithResult(*this, result, error);
}

namespace {
MailComposeViewController::Presenter& mailComposeViewControllerPresenter() {
  static MailComposeViewController::Presenter presenter;
  return presenter;
}
}  // namespace

void MailComposeViewController::setPresenter(Presenter presenter) { mailComposeViewControllerPresenter() = std::move(presenter); }

void MailComposeViewController::viewDidAppear(bool animated) {
  NavigationController::viewDidAppear(animated);
  if (auto& presenter = mailComposeViewControllerPresenter()) presenter(sharedAs<MailComposeViewController>());
}

}  // namespace platform::ui
