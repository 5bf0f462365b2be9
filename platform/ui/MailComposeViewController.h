#pragma once
// The mail composer sheet: it keeps the message a screen prepared (recipients, subject, body as text or
// HTML, attachments with their type and file name) for tests and the display to read; the result (sent,
// saved, cancelled or failed) is chosen by them and reaches the delegate.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/ui/MailComposeViewControllerDelegate.h"
#include "platform/ui/NavigationController.h"

namespace platform::ui {

class MailComposeViewController : public NavigationController {
 public:
  enum Result : int { Cancelled = 0, Saved = 1, Sent = 2, Failed = 3 };
  struct Attachment {
    foundation::Data data;
    std::string mimeType;
    std::string fileName;
  };

  MailComposeViewController();

  // Whether a mail account is set up (tests choose; yes by default).
  static bool canSendMail() { return canSend(); }
  static void setCanSendMail(bool can) { canSend() = can; }

  MailComposeViewControllerDelegate* mailComposeDelegate() const { return mailDelegate_.lock().get(); }
  void setMailComposeDelegate(std::weak_ptr<MailComposeViewControllerDelegate> delegate) {
    mailDelegate_ = std::move(delegate);
  }

  const std::string& subject() const { return subject_; }
  // Kept as one line (subjectLine).
  void setSubject(std::string subject);
  // A subject is one line: a line break or another control character (C0, DEL, C1, the line and paragraph
  // separators) becomes a space.
  static std::string subjectLine(std::string_view text);
  const std::vector<std::string>& toRecipients() const { return to_; }
  void setToRecipients(std::vector<std::string> recipients) { to_ = std::move(recipients); }
  const std::vector<std::string>& ccRecipients() const { return cc_; }
  void setCcRecipients(std::vector<std::string> recipients) { cc_ = std::move(recipients); }
  const std::vector<std::string>& bccRecipients() const { return bcc_; }
  void setBccRecipients(std::vector<std::string> recipients) { bcc_ = std::move(recipients); }
  const std::string& messageBody() const { return body_; }
  bool isBodyHTML() const { return bodyIsHTML_; }
  void setMessageBody(std::string body, bool isHTML);
  const std::vector<Attachment>& attachments() const { return attachments_; }
  void addAttachmentData(foundation::Data data, std::string mimeType, std::string fileName);

  // --- The person closing the sheet. The delegate hears the result; a failure carries an error.
  void finish(int result, std::optional<foundation::Error> error = std::nullopt);
  // The result the sheet was closed with, none while open.
  const std::optional<int>& result() const { return result_; }

  // The display shows the desktop's own picker (or sheet) when one appears; it answers through the
  // calls above. None is set in tests, which answer themselves.
  using Presenter = std::function<void(const std::shared_ptr<MailComposeViewController>&)>;
  static void setPresenter(Presenter presenter);
  void viewDidAppear(bool animated) override;

 private:
  static bool& canSend();

  std::weak_ptr<MailComposeViewControllerDelegate> mailDelegate_;
  std::string subject_;
  std::vector<std::string> to_, cc_, bcc_;
  std::string body_;
  bool bodyIsHTML_ = false;
  std::vector<Attachment> attachments_;
  std::optional<int> result_;
};

}  // namespace platform::ui
