#pragma once
// A button: per-state title, title colour, title shadow colour, image and background image (states 0
// normal, 1 highlighted, 2 disabled, 4 selected; a state without its own value shows the normal one),
// and target-actions (touch-up-inside is the tap).
#include <map>
#include <memory>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace platform::ui {

class Button : public Control {
 public:
  enum class Type : int { Custom = 0, RoundedRect = 1, DetailDisclosure = 2, InfoLight = 3, InfoDark = 4, ContactAdd = 5 };

  Button();
  explicit Button(const Rect& frame, Type type = Type::Custom);
  static std::shared_ptr<Button> buttonWithType(Type type);

  Type buttonType() const { return type_; }

  void setTitle(const std::string& title, int state);
  void setTitleColor(const Color& color, int state);
  void setTitleShadowColor(const Color& color, int state);
  void setImage(const Image& image, int state);
  void setBackgroundImage(const Image& image, int state);

  // The value set for exactly `state`, else the normal state's (the empty title, the null image).
  std::string titleForState(int state) const;
  Color titleColorForState(int state) const;
  Color titleShadowColorForState(int state) const;
  Image imageForState(int state) const;
  Image backgroundImageForState(int state) const;
  // Whether a value was set for exactly this state.
  bool hasImageForState(int state) const { return images_.count(state) > 0; }

  // What shows now, for the control's present state.
  std::string currentTitle() const { return titleForState(displayState()); }
  Color currentTitleColor() const { return titleColorForState(displayState()); }
  Image currentImage() const { return imageForState(displayState()); }
  Image currentBackgroundImage() const { return backgroundImageForState(displayState()); }

  // The label and image view that show the current title and image.
  std::shared_ptr<Label> titleLabel();
  std::shared_ptr<ImageView> imageView();
  void setFont(const Font& font) { titleLabel()->setFont(font); }

  EdgeInsets contentEdgeInsets() const { return contentInsets_; }
  void setContentEdgeInsets(EdgeInsets insets) { contentInsets_ = insets; }
  EdgeInsets titleEdgeInsets() const { return titleInsets_; }
  void setTitleEdgeInsets(EdgeInsets insets) { titleInsets_ = insets; }
  EdgeInsets imageEdgeInsets() const { return imageInsets_; }
  void setImageEdgeInsets(EdgeInsets insets) { imageInsets_ = insets; }
  bool showsTouchWhenHighlighted() const { return showsTouch_; }
  void setShowsTouchWhenHighlighted(bool shows) { showsTouch_ = shows; }
  bool adjustsImageWhenHighlighted() const { return adjustsImageHighlighted_; }
  void setAdjustsImageWhenHighlighted(bool adjusts) { adjustsImageHighlighted_ = adjusts; }
  bool adjustsImageWhenDisabled() const { return adjustsImageDisabled_; }
  void setAdjustsImageWhenDisabled(bool adjusts) { adjustsImageDisabled_ = adjusts; }

  void setEnabled(bool enabled) override;
  void setSelected(bool selected) override;
  void setHighlighted(bool highlighted) override;
  void layoutSubviews() override;
  Size sizeThatFits(Size size) const override;

 private:
  // The state used for lookups: highlighted wins over selected, as the toolkit shows it.
  int displayState() const;
  void refresh();

  Type type_ = Type::Custom;
  std::map<int, std::string> titles_;
  std::map<int, Color> titleColors_;
  std::map<int, Color> titleShadowColors_;
  std::map<int, Image> images_;
  std::map<int, Image> backgroundImages_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<ImageView> imageView_;
  EdgeInsets contentInsets_, titleInsets_, imageInsets_;
  bool showsTouch_ = false;
  bool adjustsImageHighlighted_ = true;
  bool adjustsImageDisabled_ = true;
};

}  // namespace platform::ui
