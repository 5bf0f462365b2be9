/*
 * Keeps a button's titles, colours and images by control state and shows those of the state it is
 * in. The setters store a value and call refresh, which copies the current values into the label
 * and image view, as far as these exist, and asks for layout and drawing. Both subviews are made
 * on first request, so until then a title or image is only stored and measured. layoutSubviews
 * then places the two side by side as one group.
 */
#include "platform/ui/Button.h"

#include <algorithm>

#include "platform/graphics/StringDrawing.h"

namespace platform::ui {

namespace {
// Falls back from the state asked for to Normal, then to the given default. With a title stored
// only for Normal, Highlighted shows that same title; an empty title stored for Highlighted is
// still an entry and hides the Normal one.
template <typename Map, typename Value>
Value lookup(const Map& map, int state, Value fallback) {
  auto it = map.find(state);
  if (it != map.end()) return it->second;
  it = map.find(Control::Normal);
  return it != map.end() ? it->second : fallback;
}
}  // namespace

Button::Button() : Button(Rect()) {}

Button::Button(const Rect& frame, Type type) : Control(frame), type_(type) {
  if (type == Type::RoundedRect) {
    setBackgroundColor(Color::white());
    layer().setCornerRadius(8);
    titleColors_[Normal] = Color(0.22, 0.33, 0.53);
  } else {
    titleColors_[Normal] = Color::white();
  }
  titleShadowColors_[Normal] = Color::fromWhite(0, 0.5);
}

std::shared_ptr<Button> Button::buttonWithType(Type type) { return std::make_shared<Button>(Rect(), type); }

// The order of the tests is the priority: a button both disabled and selected shows its Disabled
// look, and a press outranks selection.
int Button::displayState() const {
  if (!isEnabled()) return Disabled;
  if (isHighlighted()) return Highlighted;
  if (isSelected()) return Selected;
  return Normal;
}

void Button::setTitle(const std::string& title, int state) {
  titles_[state] = title;
  refresh();
}

void Button::setTitleColor(const Color& color, int state) {
  titleColors_[state] = color;
  refresh();
}

void Button::setTitleShadowColor(const Color& color, int state) {
  titleShadowColors_[state] = color;
  refresh();
}

void Button::setImage(const Image& image, int state) {
  images_[state] = image;
  refresh();
}

void Button::setBackgroundImage(const Image& image, int state) {
  backgroundImages_[state] = image;
  refresh();
}

std::string Button::titleForState(int state) const { return lookup(titles_, state, std::string()); }
Color Button::titleColorForState(int state) const { return lookup(titleColors_, state, Color::white()); }
Color Button::titleShadowColorForState(int state) const { return lookup(titleShadowColors_, state, Color()); }
Image Button::imageForState(int state) const { return lookup(images_, state, Image()); }
Image Button::backgroundImageForState(int state) const { return lookup(backgroundImages_, state, Image()); }

std::shared_ptr<Label> Button::titleLabel() {
  if (!titleLabel_) {
    titleLabel_ = std::make_shared<Label>();
    titleLabel_->setBackgroundColor(Color::clear());
    // sizeThatFits assumes this same font while there is no label, so making the label does not
    // change the measured size.
    titleLabel_->setFont(Font::boldSystemFont(15));
    titleLabel_->setTextAlignment(TextAlignment::Center);
    addSubview(titleLabel_);
    // Runs after titleLabel_ is assigned, so the new label picks up the title and colours stored
    // before it existed.
    refresh();
  }
  return titleLabel_;
}

std::shared_ptr<ImageView> Button::imageView() {
  if (!imageView_) {
    imageView_ = std::make_shared<ImageView>();
    // Index 0 puts the image behind the title and any other subview.
    insertSubviewAtIndex(imageView_, 0);
    refresh();
  }
  return imageView_;
}

void Button::setEnabled(bool enabled) {
  // The base class has to take the flag first, since refresh picks its values through
  // displayState, which reads it back.
  Control::setEnabled(enabled);
  refresh();
}

void Button::setSelected(bool selected) {
  Control::setSelected(selected);
  refresh();
}

void Button::setHighlighted(bool highlighted) {
  Control::setHighlighted(highlighted);
  refresh();
}

void Button::refresh() {
  if (titleLabel_) {
    titleLabel_->setText(currentTitle());
    titleLabel_->setTextColor(currentTitleColor());
    titleLabel_->setShadowColor(titleShadowColorForState(displayState()));
  }
  if (imageView_) imageView_->setImage(currentImage());
  setNeedsLayout();
  setNeedsDisplay();
}

void Button::layoutSubviews() {
  Rect content = bounds();
  content = Rect(content.origin.x + contentInsets_.left, content.origin.y + contentInsets_.top,
                 content.size.width - contentInsets_.left - contentInsets_.right,
                 content.size.height - contentInsets_.top - contentInsets_.bottom);
  // Insets wider than the button would leave a negative size, so the content stops at zero.
  content.size.width = std::max(0.0, content.size.width);
  content.size.height = std::max(0.0, content.size.height);
  Image image = currentImage();
  Size imageSize = image.isNull() ? Size{} : image.size();
  // An image larger than the content is scaled down to fit it, its aspect kept; a smaller one keeps its size.
  if (imageSize.width > content.size.width || imageSize.height > content.size.height) {
    // The smaller ratio makes both sides fit: a 100 by 50 image in 40 by 40 content gets min(0.4,
    // 0.8) = 0.4 and becomes 40 by 20.
    double scale = std::min(content.size.width / imageSize.width, content.size.height / imageSize.height);
    imageSize = Size{imageSize.width * scale, imageSize.height * scale};
  }
  Size titleSize = titleLabel_ ? titleLabel_->sizeThatFits(content.size) : Size{};
  // The image takes its width first and the title gets what is left: with 100 of content, a 40
  // wide image and an 80 wide title, the title is cut to 60.
  titleSize.width = std::min(titleSize.width, std::max(0.0, content.size.width - imageSize.width));
  double total = imageSize.width + titleSize.width;
  // Image and title go together to the content's side the alignment names (fill centres them).
  double x = content.midX() - total / 2;
  // For content from 0 to 100 and a group 60 wide, x is 20 when centred, 0 for left and 40 for
  // right.
  if (contentHorizontalAlignment() == HorizontalAlignment::Left) x = content.minX();
  if (contentHorizontalAlignment() == HorizontalAlignment::Right) x = content.maxX() - total;
  if (imageView_)
    imageView_->setFrame(Rect(x + imageInsets_.left - imageInsets_.right, content.midY() - imageSize.height / 2,
                              imageSize.width, imageSize.height));
  // Title insets move the label without resizing it: 10 on the left and 4 on the right shift it 6
  // to the right.
  if (titleLabel_)
    titleLabel_->setFrame(Rect(x + imageSize.width + titleInsets_.left - titleInsets_.right,
                               content.midY() - titleSize.height / 2 + titleInsets_.top - titleInsets_.bottom,
                               titleSize.width, titleSize.height));
}

// The proposed size is ignored. A 20 by 20 image beside a 50 by 18 title without insets gives 70
// by 20, and an 80 by 30 background raises that to 80 by 30. The current state's values are
// measured, so the result can change with the state.
Size Button::sizeThatFits(Size) const {
  Image image = currentImage();
  Image background = currentBackgroundImage();
  Size imageSize = image.isNull() ? Size{} : image.size();
  std::string title = currentTitle();
  Font font = titleLabel_ ? titleLabel_->font() : Font::boldSystemFont(15);
  Size titleSize = title.empty() ? Size{} : graphics::StringDrawing::sizeWithFont(title, font);
  Size size{imageSize.width + titleSize.width + contentInsets_.left + contentInsets_.right,
            std::max(imageSize.height, titleSize.height) + contentInsets_.top + contentInsets_.bottom};
  if (!background.isNull()) {
    size.width = std::max(size.width, background.size().width);
    size.height = std::max(size.height, background.size().height);
  }
  return size;
}

}  // namespace platform::ui
