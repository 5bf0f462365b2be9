/*
 * Holds a prepared mail message and passes its outcome on. The setters fill the message in, with
 * the subject cleaned to one line and mirrored in the title of the body screen; viewDidAppear then
 * hands the composer to the shared presenter, if one is set. Whoever answers calls finish, which
 * records the result and tells the delegate.
 */
#include "platform/ui/MailComposeViewController.h"

#include "platform/ui/NavigationItem.h"

namespace platform::ui {

namespace {
// The composer's own screen under its navigation bar; its title is the subject.
class MailComposeBodyController : public ViewController {};
}  // namespace

MailComposeViewController::MailComposeViewController()
    : NavigationController(std::make_shared<MailComposeBodyController>()) {
  // Run for its side effect: the empty subject gives the body screen the title "New Message".
  setSubject("");
}

bool& MailComposeViewController::canSend() {
  static bool can = true;
  return can;
}

std::string MailComposeViewController::subjectLine(std::string_view text) {
  std::string line;
  line.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Compared as unsigned, since where char is signed the bytes of UTF-8 text from 0x80 up would
    // be negative and pass the test for below 0x20.
    const auto byte = static_cast<unsigned char>(text[i]);
    // Zero at the end of the text, so a final lone 0xC2 is copied as it is.
    const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (byte < 0x20 || byte == 0x7F) {
      line += ' ';
    } else if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) {  // C1, NEL among them
      line += ' ';
      // Skips the second byte, so a two-byte character becomes one space. "\r\n" is two characters
      // and becomes two.
      i += 1;
    } else if (text.substr(i, 3) == "\u2028" || text.substr(i, 3) == "\u2029") {
      line += ' ';
      i += 2;
    } else {
      line += text[i];
    }
  }
  return line;
}

void MailComposeViewController::setSubject(std::string subject) {
  subject_ = subjectLine(subject);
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
  // Stored before the delegate is called, so result() already answers inside the callback; the
  // reference below keeps the composer alive until that returns.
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
  // Runs at each appearance, not just the first.
  if (auto& presenter = mailComposeViewControllerPresenter()) presenter(sharedAs<MailComposeViewController>());
}

}  // namespace platform::ui
