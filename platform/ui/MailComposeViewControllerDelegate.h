#pragma once
// What the mail composer tells its delegate when the person closes it.
#include <optional>

#include "platform/foundation/Error.h"

namespace platform::ui {

class MailComposeViewController;

class MailComposeViewControllerDelegate {
 public:
  virtual ~MailComposeViewControllerDelegate() = default;
  // result: 0 cancelled, 1 saved, 2 sent, 3 failed (with the error).
  virtual void mailComposeControllerDidFinishWithResult(MailComposeViewController&, int /*result*/,
                                                        const std::optional<foundation::Error>&) {}
};

}  // namespace platform::ui
