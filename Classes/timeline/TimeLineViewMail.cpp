// Mail of a status or a photo, and translation of a status into the user's language.
#include "Classes/timeline/StatusMail.h"
#include "Classes/timeline/StatusPageRenderer.h"
#include "Classes/timeline/TimeLineView.h"
#include "platform/ui/AlertView.h"

namespace veltrin {

namespace {
constexpr double kTranslateDelay = 0.05;
}  // namespace

void TimeLineView::emailTweet() {
  closePopover();
  closeSheet();
  if (activeStatus) mailStatus(activeStatus, false);
}

void TimeLineView::emailTweetWithStatus(const std::shared_ptr<MyStatus>& status) {
  if (status) mailStatus(status, true);
}

std::optional<std::string> TimeLineView::mailSubjectName(const MyStatus& status) const { return status.name().text(); }

std::optional<std::string> TimeLineView::mailBoxName(const MyStatus& status, bool) const { return status.name().text(); }

void TimeLineView::mailStatus(const std::shared_ptr<MyStatus>& status, bool fromRow) {
  const std::string web = StatusMail::webHost();
  const std::string text = StatusPageRenderer::parseWebContentEmail(
      StatusPageRenderer::Pane::Home, status->tweetText().text(), status->sinceTime().text(), app().theTheme(), web);
  const std::string box =
      StatusMail::box(status->pImageURL().text(), mailBoxName(*status, fromRow), status->screenname().text(), text,
                      StatusMail::authorPage(status->screenname().text()));
  presentMail(StatusMail::statusComposer(StatusMail::subject(mailSubjectName(*status), status->screenname().text()),
                                         StatusMail::body(box, app().productAddress()), app().navBarTintColor()));
}

void TimeLineView::emailPhoto(const platform::graphics::Image* image) {
  presentMail(StatusMail::photoComposer(image, app().productAddress(), app().navBarTintColor()));
}

void TimeLineView::presentMail(const std::shared_ptr<platform::ui::MailComposeViewController>& composer) {
  mailComposer = composer;
  composer->setMailComposeDelegate(std::weak_ptr<platform::ui::MailComposeViewControllerDelegate>(self()));
  presentModalViewController(composer, true);
}

void TimeLineView::mailComposeControllerDidFinishWithResult(platform::ui::MailComposeViewController&, int result,
                                                             const std::optional<platform::foundation::Error>&) {
  if (result == platform::ui::MailComposeViewController::Failed) flashNotice("Error Sending!", kErrorSeconds);
  dismissModalViewControllerAnimated(true);
  mailComposer.reset();
}

void TimeLineView::translateTweet() {
  closePopover();
  closeSheet();
  if (translator || translateTimer) return;  // one translation at a time
  putUpNotice("Translating...");
  std::weak_ptr<TimeLineView> weak = self();
  translateTimer = platform::foundation::Timer::schedule(kTranslateDelay, false, [weak](platform::foundation::Timer&) {
    if (auto screen = weak.lock()) {
      screen->translateTimer.reset();
      screen->doTranslateAsynEmulation(screen->activeStatus);
    }
  });
}

void TimeLineView::translateTweet2(const std::shared_ptr<MyStatus>& status) {
  if (!status || translator || translateTimer) return;
  putUpNotice("Translating...");
  std::weak_ptr<TimeLineView> weak = self();
  translateTimer =
      platform::foundation::Timer::schedule(kTranslateDelay, false, [weak, status](platform::foundation::Timer&) {
        if (auto screen = weak.lock()) {
          auto chosen = status;  // the timer lets go of its callback when dropped
          screen->translateTimer.reset();
          screen->doTranslateAsynEmulation(chosen);
        }
      });
}

void TimeLineView::doTranslateAsynEmulation(const std::shared_ptr<MyStatus>& status) {
  if (!status) return;  // the notice stays until another action hides it
  std::weak_ptr<TimeLineView> weak = self();
  translator = StatusTranslator::translateText(
      status->tweetText().text(), "", StatusTranslator::targetLanguage(), [weak](std::optional<std::string> translated) {
        auto screen = weak.lock();
        if (!screen) return;
        screen->translator.reset();
        if (!translated) {
          screen->flashNotice("Error Translating!", kErrorSeconds);
          return;
        }
        screen->app().hideNotification(*screen->view());
        auto alert = std::make_shared<platform::ui::AlertView>("Translation", *translated,
                                                               std::weak_ptr<platform::ui::AlertViewDelegate>(), "OK",
                                                               std::vector<std::string>{});
        alert->show();
      });
}

void TimeLineView::cancelTranslation() {
  if (translateTimer) translateTimer->invalidate();
  translateTimer.reset();
  if (translator) translator->cancel();
  translator.reset();
}

}  // namespace veltrin
