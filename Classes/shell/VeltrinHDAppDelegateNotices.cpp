// The one notice panel of the program: a message with a spinner zoomed in over a screen.
#include "Classes/shell/VeltrinHDAppDelegate.h"
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Classes/views/BundleImages.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/net/NetworkActivity.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Window.h"

namespace veltrin {

using platform::ui::Rect;
using platform::ui::View;

namespace {

constexpr double kNoticeLabelWidth = 220;
constexpr double kNoticeLabelHeight = 60;
constexpr double kNoticeFontSize = 19;
constexpr double kNoticeSmallestFontSize = 10;

// The panel that is up; expired or empty when none is.
std::weak_ptr<View> gNoticePanel;
// Whether it went up over a host on screen: once that host has left the screen (its tab left, its sheet
// closed) nobody reads it, and it gives way to the next notice.
bool gNoticeShownOnScreen = false;

// Notices for a window that has not drawn its first frame yet (a launch's failures on a slow start), which
// nobody could read: the panel keeps them, and with that frame puts one up over the screen the window shows,
// for a result's time from then. A launch whose frame comes first has its requests still answering after
// it: until they all have, a notice over a screen out of the window (another tab's) is kept likewise, and
// put up once they have, since a failure nobody sees would otherwise hold the one panel off screen while
// the tab shown says nothing. A hide meanwhile drops those of its host: a work notice ("Loading…") whose
// work has ended is not put up afterwards. Of those left, the latest over the screen the window shows is
// kept ahead of one over a screen it does not (another tab's), else the latest.
struct HeldNotice {
  std::string message;
  std::weak_ptr<View> host;
};
std::vector<HeldNotice> gHeld;
platform::foundation::NotificationCenter::Token gFirstFrameObserver = 0;
// From the first frame until the launch's requests have all answered.
std::shared_ptr<platform::foundation::Timer> gLaunchAnswers;
// How often the launch's requests are looked at after the first frame.
constexpr double kAnswersCheckSeconds = 0.05;

platform::ui::Window* awaitedWindow(const View& host) {
  platform::ui::Window* window = host.window() ? host.window() : platform::ui::Window::keyWindow();
  return window && window->awaitsFirstFrame() ? window : nullptr;
}

// The view a person reads in the window: the content of a popover open over the tab (the lists' picker at
// a launch on Lists), else the selected tab's screen.
View* frontScreen() {
  for (const auto& popover : platform::ui::Popover::visiblePopovers())
    if (const auto& content = popover->contentViewController(); content && content->isViewLoaded() && content->view()->window())
      return content->view().get();
  auto* shell = VeltrinHDAppDelegate::getDelegate();
  return shell ? shell->selectedTabView() : nullptr;
}

void showHeld() {
  if (auto watch = std::exchange(gLaunchAnswers, nullptr)) watch->invalidate();
  const std::vector<HeldNotice> held = std::exchange(gHeld, {});
  const HeldNotice* chosen = nullptr;
  std::shared_ptr<View> over;
  for (const auto& notice : held) {
    auto host = notice.host.lock();
    if (!host) continue;
    const bool shown = host->window() != nullptr;
    if (shown || !over) {
      chosen = &notice;
      over = shown ? host : nullptr;
    }
  }
  if (!chosen) return;
  View* target = over.get();
  if (!target) target = frontScreen();
  if (target && target->window())
    VeltrinHDAppDelegate::showNotificationFor(chosen->message, target, VeltrinHDAppDelegate::kNoticeCloseDelay);
}

// With the window's first frame: the held notices go up once the launch's requests have answered.
void firstFrameShown() {
  platform::foundation::NotificationCenter::defaultCenter().removeObserver(std::exchange(gFirstFrameObserver, 0));
  if (platform::net::NetworkActivity::count() == 0) {
    showHeld();
    return;
  }
  gLaunchAnswers = platform::foundation::Timer::schedule(kAnswersCheckSeconds, true, [](platform::foundation::Timer&) {
    if (platform::net::NetworkActivity::count() == 0) showHeld();
  });
}

void awaitFirstFrame(platform::ui::Window* window) {
  if (gFirstFrameObserver) return;
  gFirstFrameObserver = platform::foundation::NotificationCenter::defaultCenter().addObserver(
      platform::ui::Window::kDidShowFirstFrameNotification, window,
      [](const platform::foundation::Notification&) { firstFrameShown(); });
}

// Whether the notice is kept for the window's first frame, or for the launch's answers after it.
bool holdForFirstFrame(const std::string& message, View& host) {
  platform::ui::Window* window = awaitedWindow(host);
  if (window) awaitFirstFrame(window);
  else if (!gLaunchAnswers || host.window() != nullptr) return false;
  gHeld.push_back({message, std::static_pointer_cast<View>(host.shared_from_this())});
  return true;
}

// Drops the held notices of a host a hide came for (or of a view inside it).
void dropHeld(View& host) {
  std::erase_if(gHeld, [&host](const HeldNotice& notice) {
    auto held = notice.host.lock();
    return !held || held.get() == &host || held->isDescendantOfView(&host);
  });
}

void animatePanel(View& panel, double alpha, double scale) {
  View::beginAnimations("anim");
  View::setAnimationDuration(0.2);
  View::setAnimationDelay(0);
  View::setAnimationCurve(View::AnimationCurve::EaseIn);
  panel.setAlpha(alpha);
  panel.setTransform(platform::graphics::AffineTransform::makeScale(scale, scale));
  View::commitAnimations();
}

// The label's type: 19 points, smaller for a text that would not fit its two lines, since an error cut
// off mid-sentence is one nobody can read.
platform::graphics::Font noticeFont(const std::string& message) {
  using platform::graphics::Font;
  using platform::graphics::StringDrawing;
  const Rect box(0, 0, kNoticeLabelWidth, kNoticeLabelHeight);
  for (double size = kNoticeFontSize; size > kNoticeSmallestFontSize; size -= 1) {
    Font font("HelveticaNeue-Bold", size);
    const double height = StringDrawing::sizeWithFont(message, font, platform::graphics::Size{box.size.width, 1e6}).height;
    if (height <= std::min(box.size.height, 2 * font.lineHeight()) + 0.5) return font;
  }
  return Font("HelveticaNeue-Bold", kNoticeSmallestFontSize);
}

}  // namespace

void VeltrinHDAppDelegate::holdLaunchNotices() {
  // Any window's first frame: the window a host shows is marked only as it opens.
  awaitFirstFrame(nullptr);
}

bool VeltrinHDAppDelegate::isNoticeShowing() { return !gNoticePanel.expired(); }

void VeltrinHDAppDelegate::showNotification(const std::string& message, View* host) {
  // Without a host nothing could be seen, so nothing is marked as up either.
  if (host == nullptr || holdForFirstFrame(message, *host)) return;
  if (auto up = gNoticePanel.lock()) {
    // Left behind off screen, the panel would drop every notice elsewhere until some hide came.
    if (!gNoticeShownOnScreen || up->window() != nullptr) return;
    animatePanel(*up, 0, 0.1);
    gNoticePanel.reset();
  }
  if (auto old = host->viewWithTag(kNoticeTag); old && old.get() != host) old->removeFromSuperview();

  auto panel = makeNoticePanel(message, host->bounds());
  const auto& parts = panel->subviews();
  // The spinner and the word come in with the panel.
  for (const auto& part : parts)
    if (part != parts.front()) part->setAlpha(0);
  gNoticePanel = panel;
  gNoticeShownOnScreen = host->window() != nullptr;
  host->addSubview(panel);
  panel->setAlpha(0);
  panel->setTransform(platform::graphics::AffineTransform::makeScale(2.0, 2.0));
  animatePanel(*panel, 1, 1.0);
  for (const auto& part : parts) part->setAlpha(1);
}

std::shared_ptr<View> VeltrinHDAppDelegate::makeNoticePanel(const std::string& message, Rect bounds) {
  auto panel = std::make_shared<View>(Rect(bounds.size.width / 2 - 150, bounds.size.height / 2 - 150, 300, 300));
  panel->setTag(kNoticeTag);
  panel->setAutoresizesSubviews(false);
  panel->setAutoresizingMask(View::FlexibleLeftMargin | View::FlexibleRightMargin | View::FlexibleTopMargin |
                             View::FlexibleBottomMargin);

  auto background = std::make_shared<platform::ui::ImageView>(Rect(0, 0, 300, 300));
  background->setImage(BundleImages::named("noteImage.png"));
  panel->addSubview(background);

  auto label = std::make_shared<platform::ui::Label>(Rect(40, 190, kNoticeLabelWidth, kNoticeLabelHeight));
  label->setTextAlignment(platform::ui::TextAlignment::Center);
  label->setTextColor(platform::graphics::Color(1, 1, 1, 1));
  label->setBackgroundColor(platform::graphics::Color::clear());
  label->setShadowColor(platform::graphics::Color::black());
  label->setShadowOffset({0, 1});
  label->setNumberOfLines(2);
  label->setFont(noticeFont(message));
  label->setText(message);
  panel->addSubview(label);

  auto spinner = std::make_shared<platform::ui::ActivityIndicator>(Rect(132, 100, 37, 37),
                                                                    platform::ui::ActivityIndicator::WhiteLarge);
  spinner->setHidesWhenStopped(true);
  spinner->startAnimating();
  panel->addSubview(spinner);

  return panel;
}

void VeltrinHDAppDelegate::hideNotification(View* host) {
  // A hide takes down the panel of its own host, and the mark goes only with the panel it marks. A panel up
  // in another host that is still on screen stays up and marked: a hide from another screen (a notice of
  // its own that never showed, a timer of an earlier notice) must neither cut short what is being read
  // there nor let a second panel go up beside it. One whose host has left the screen goes now, so that
  // none comes back on screen stranded.
  if (host != nullptr) dropHeld(*host);
  auto up = gNoticePanel.lock();
  std::shared_ptr<View> own;
  if (host != nullptr) {
    own = up && up.get() != host && up->isDescendantOfView(host) ? up : host->viewWithTag(kNoticeTag);
    if (own && own.get() != host) animatePanel(*own, 0, 0.1);
  }
  if (!up || (up != own && up->window() != nullptr)) return;
  if (up != own) animatePanel(*up, 0, 0.1);
  gNoticePanel.reset();
}

bool VeltrinHDAppDelegate::putUpNotification(const std::string& message, View* host) {
  auto before = gNoticePanel.lock();
  showNotification(message, host);
  auto now = gNoticePanel.lock();
  return now && now != before;
}

void VeltrinHDAppDelegate::showNotificationFor(const std::string& message, View* host, double seconds) {
  // A dropped show leaves nothing of ours to take down.
  if (!putUpNotification(message, host)) return;
  std::weak_ptr<View> shown = gNoticePanel;
  platform::foundation::Timer::schedule(seconds, false, [shown](platform::foundation::Timer&) {
    // Only while our panel is still the one up: a later notice is not ours to close.
    auto panel = shown.lock();
    if (panel && panel == gNoticePanel.lock()) hideNotification(panel->superview());
  });
}

View* VeltrinHDAppDelegate::selectedTabView() const {
  if (!tabBarController_) return nullptr;
  auto selected = tabBarController_->selectedViewController();
  return selected ? selected->view().get() : nullptr;
}

void VeltrinHDAppDelegate::dismissError() { hideNotification(selectedTabView()); }

void VeltrinHDAppDelegate::showAlert(const std::string& message) {
  if (tabBarController_) showNotificationFor(message, tabBarController_->view().get(), kAlertCloseDelay);
}

}  // namespace veltrin
