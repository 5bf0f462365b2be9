#pragma once
// An alert: a title, a message and buttons in a box in the middle of the screen as it stands (upright or
// on its side); the cancel button comes first (index 0), then the others in order. An alert may carry
// text inputs (plain, secure, or a login and a password). A shown alert is kept alive by the system until
// a button closes it; make alerts with std::make_shared.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/ButtonTitles.h"
#include "platform/ui/View.h"

namespace platform::ui {

class AlertView : public View {
 public:
  enum Style : int { Default = 0, SecureTextInput = 1, PlainTextInput = 2, LoginAndPasswordInput = 3 };

  AlertView();
  // Empty titles mean no such button.
  AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
            const std::string& cancelButtonTitle, const std::vector<std::string>& otherButtonTitles);
  ~AlertView() override;

  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }
  const std::string& message() const { return message_; }
  void setMessage(std::string message) { message_ = std::move(message); }
  AlertViewDelegate* delegate() const { return delegate_.lock().get(); }
  void setDelegate(std::weak_ptr<AlertViewDelegate> delegate) { delegate_ = std::move(delegate); }

  int addButtonWithTitle(const std::string& title) { return buttons_.add(title); }
  int numberOfButtons() const { return buttons_.count(); }
  std::string buttonTitleAtIndex(int index) const { return buttons_.at(index); }
  const std::vector<std::string>& buttonTitles() const { return buttons_.all(); }
  int cancelButtonIndex() const { return cancelIndex_; }
  void setCancelButtonIndex(int index) { cancelIndex_ = index; }
  int firstOtherButtonIndex() const { return buttons_.firstOther(cancelIndex_); }

  // The text inputs: none by default, one for the plain and secure styles, two for login and password.
  int alertViewStyle() const { return style_; }
  void setAlertViewStyle(int style);
  int numberOfTextInputs() const { return int(inputs_.size()); }
  // Empty for an index out of range.
  std::string textOfInput(int index) const;
  void setTextOfInput(int index, std::string text);
  bool isInputSecure(int index) const;

  void show();
  // The message laid out across the box (its line breaks kept, long lines wrapped); the box grows when
  // the message needs more than the room it leaves by default.
  double messageHeight() const;
  static constexpr double kMessageRoom = 80;
  bool isVisible() const { return visible_; }
  // Closes the alert from code: the delegate hears the will- and did-dismiss of `index`, not a click.
  void dismissWithClickedButtonIndex(int index, bool animated);
  // Which button closed it last; −1 until one did.
  int clickedButtonIndex() const { return clickedIndex_; }

  // A person's tap on a button; false when not visible or no such button.
  bool tapButton(int index);
  bool tapButton(const std::string& title);

  // The alerts on screen now, oldest first.
  static std::vector<std::shared_ptr<AlertView>> visibleAlerts();
  // Centres every alert on screen on the screen as it now stands (after the interface turned).
  static void reposition();

 private:
  void place();
  void finish(int index, bool clicked);

  std::string title_;
  std::string message_;
  std::weak_ptr<AlertViewDelegate> delegate_;
  ButtonTitles buttons_;
  int cancelIndex_ = -1;
  int style_ = Default;
  struct Input {
    std::string text;
    bool secure = false;
  };
  std::vector<Input> inputs_;
  bool visible_ = false;
  int clickedIndex_ = -1;
};

}  // namespace platform::ui
