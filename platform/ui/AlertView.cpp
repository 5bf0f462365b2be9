/*
 * Presents alerts, centres them and reports to the delegate how they closed. show lists the alert,
 * places it and adds it to the key window; taps and dismissal from code both end in finish, which
 * undoes this. The list of shown alerts is shared, and reposition walks it to centre each one
 * again.
 */
#include "platform/ui/AlertView.h"

#include <algorithm>

#include "platform/graphics/StringDrawing.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace platform::ui {

namespace {
// Holds strong references, so an alert stays alive here until finish erases it.
std::vector<std::shared_ptr<AlertView>>& shownAlerts() {
  static std::vector<std::shared_ptr<AlertView>> list;
  return list;
}
constexpr double kAlertWidth = 284;
constexpr double kAlertHeight = 180;
}  // namespace

AlertView::AlertView() = default;

AlertView::AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
                     const std::string& cancelButtonTitle, const std::vector<std::string>& otherButtonTitles)
    : title_(std::move(title)), message_(std::move(message)), delegate_(std::move(delegate)) {
  // Added first so that it gets index 0; without a cancel title the first of the others takes 0
  // and cancelIndex_ stays -1.
  if (!cancelButtonTitle.empty()) cancelIndex_ = addButtonWithTitle(cancelButtonTitle);
  for (const auto& other : otherButtonTitles) addButtonWithTitle(other);
}

AlertView::~AlertView() = default;

void AlertView::setAlertViewStyle(int style) {
  style_ = style;
  // Setting a style rebuilds the inputs, so text already entered is lost even when the style is
  // the same.
  inputs_.clear();
  switch (style) {
    case SecureTextInput: inputs_.push_back({"", true}); break;
    case PlainTextInput: inputs_.push_back({"", false}); break;
    case LoginAndPasswordInput:
      inputs_.push_back({"", false});
      inputs_.push_back({"", true});
      break;
    default: break;
  }
}

std::string AlertView::textOfInput(int index) const {
  if (index < 0 || index >= numberOfTextInputs()) return {};
  return inputs_[std::size_t(index)].text;
}

void AlertView::setTextOfInput(int index, std::string text) {
  if (index >= 0 && index < numberOfTextInputs()) inputs_[std::size_t(index)].text = std::move(text);
}

bool AlertView::isInputSecure(int index) const {
  return index >= 0 && index < numberOfTextInputs() && inputs_[std::size_t(index)].secure;
}

void AlertView::show() {
  auto self = sharedAs<AlertView>();
  // An alert already up is left alone, which keeps it from being listed twice; one not owned by a
  // shared_ptr cannot be shown.
  if (!self || visible_) return;
  auto delegate = delegate_.lock();
  if (delegate) delegate->willPresentAlertView(*this);
  visible_ = true;
  shownAlerts().push_back(self);
  place();
  if (auto* window = Window::keyWindow()) window->addSubview(self);
  if (delegate) delegate->didPresentAlertView(*this);
}

void AlertView::place() {
  // The screen as it stands: turned on its side it is as wide as it is high upright.
  const bool landscape = Device::isLandscape(Application::shared().statusBarOrientation());
  const double width = landscape ? Screen::kHeight : Screen::kWidth;
  const double height = landscape ? Screen::kWidth : Screen::kHeight;
  // The box grows only by what exceeds kMessageRoom: a message 100 high gives 180 + 20 = 200, and
  // one of 80 or less keeps 180. It is measured here, so a message changed while the alert is up
  // alters the box at the next reposition.
  const double boxHeight = kAlertHeight + std::max(0.0, messageHeight() - kMessageRoom);
  setFrame(Rect((width - kAlertWidth) / 2, (height - boxHeight) / 2, kAlertWidth, boxHeight));
}

void AlertView::reposition() {
  for (auto& alert : shownAlerts()) alert->place();
}

double AlertView::messageHeight() const {
  if (message_.empty()) return 0;
  constexpr double kInset = 12;
  // Lines wrap at 284 - 24 = 260; the height limit of 1e6 is there so that long messages are
  // measured in full.
  return graphics::StringDrawing::sizeWithFont(message_, graphics::Font::systemFont(16),
                                               graphics::Size{kAlertWidth - 2 * kInset, 1e6},
                                               graphics::LineBreakMode::WordWrap)
      .height;
}

void AlertView::finish(int index, bool clicked) {
  // Erasing the list entry may drop the last other reference, and the did-dismiss call still needs
  // the alert.
  auto self = sharedAs<AlertView>();
  auto delegate = delegate_.lock();
  // Stored before the delegate is told, so clickedButtonIndex already answers with this index
  // inside the calls.
  clickedIndex_ = index;
  if (clicked && delegate) delegate->alertViewClickedButtonAtIndex(*this, index);
  if (delegate) delegate->alertViewWillDismissWithButtonIndex(*this, index);
  visible_ = false;
  removeFromSuperview();
  auto& shown = shownAlerts();
  shown.erase(std::remove(shown.begin(), shown.end(), self), shown.end());
  if (delegate) delegate->alertViewDidDismissWithButtonIndex(*this, index);
}

void AlertView::dismissWithClickedButtonIndex(int index, bool) {
  if (visible_) finish(index, false);
}

bool AlertView::tapButton(int index) {
  // Once closed, an alert ignores further taps, so the delegate hears nothing of them.
  if (!visible_ || !buttons_.contains(index)) return false;
  finish(index, true);
  return true;
}

bool AlertView::tapButton(const std::string& title) {
  int index = buttons_.indexOf(title);
  return index >= 0 && tapButton(index);
}

std::vector<std::shared_ptr<AlertView>> AlertView::visibleAlerts() { return shownAlerts(); }

}  // namespace platform::ui
