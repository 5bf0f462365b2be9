/*
 * Builds a row's labels and image view when they are first asked for, tracks the row's selected,
 * highlighted, editing and Delete-button state, and places the content to suit. Setters that
 * affect geometry mostly store a value and call setNeedsLayout; layoutSubviews then works out the
 * frames from the stored state. Selection and highlight skip layout and go through applyHighlight,
 * which lights the row while either flag is set. The Delete button and the minus exist here only
 * as rectangles computed from the bounds, not as subviews.
 */
#include "platform/ui/TableViewCell.h"

#include <algorithm>

#include "platform/graphics/StringDrawing.h"
#include "platform/ui/Control.h"

namespace platform::ui {

namespace {
constexpr double kAccessoryWidth = 20;
// Used at both ends of the row and as the gap after the image.
constexpr double kMargin = 10;
// While editing the row's delete control stands at its left; the content moves right to clear it.
constexpr double kEditingIndent = 32;
// The minus takes a tap a finger's width about it; the Delete button is sized to its title.
constexpr double kEditingControlWidth = 42;
constexpr double kDeleteButtonHeight = 30;
constexpr double kDeleteButtonPadding = 24;
}  // namespace

TableViewCell::TableViewCell(Style style, std::string reuseIdentifier)
    : View(Rect(0, 0, 320, 44)), style_(style), reuseIdentifier_(std::move(reuseIdentifier)) {
  setBackgroundColor(Color::white());
  contentView_ = std::make_shared<View>(bounds());
  contentView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
  addSubview(contentView_);
}

// The cell gets the Default style, so detailTextLabel() returns null for it.
TableViewCell::TableViewCell(const Rect& frame, std::string reuseIdentifier)
    : TableViewCell(Style::Default, std::move(reuseIdentifier)) {
  setFrame(frame);
}

// Clears row state only. Texts, image, accessories and the editing flag stay as the previous row
// left them, so code filling a reused cell must set them again.
void TableViewCell::prepareForReuse() {
  setHighlighted(false, false);
  setSelected(false, false);
  showingDeleteConfirmation_ = false;
}

// Asking for the label creates it, so even a read adds a subview. Layout passes over a label that
// was never asked for.
std::shared_ptr<Label> TableViewCell::textLabel() {
  if (!textLabel_) {
    textLabel_ = std::make_shared<Label>();
    textLabel_->setBackgroundColor(Color::clear());
    textLabel_->setFont(Font::boldSystemFont(style_ == Style::Value2 ? 12 : 20));
    textLabel_->setHighlightedTextColor(Color::white());
    if (style_ == Style::Value2) {
      textLabel_->setTextAlignment(TextAlignment::Right);
      textLabel_->setTextColor(Color(0.32, 0.4, 0.57));
    }
    contentView_->addSubview(textLabel_);
    setNeedsLayout();
  }
  return textLabel_;
}

std::shared_ptr<Label> TableViewCell::detailTextLabel() {
  if (style_ == Style::Default) return nullptr;
  if (!detailTextLabel_) {
    detailTextLabel_ = std::make_shared<Label>();
    detailTextLabel_->setBackgroundColor(Color::clear());
    detailTextLabel_->setHighlightedTextColor(Color::white());
    switch (style_) {
      case Style::Value1:
        detailTextLabel_->setFont(Font::systemFont(17));
        detailTextLabel_->setTextAlignment(TextAlignment::Right);
        detailTextLabel_->setTextColor(Color(0.22, 0.33, 0.53));
        break;
      case Style::Value2: detailTextLabel_->setFont(Font::boldSystemFont(15)); break;
      default:
        detailTextLabel_->setFont(Font::systemFont(14));
        detailTextLabel_->setTextColor(Color::gray());
        break;
    }
    contentView_->addSubview(detailTextLabel_);
    setNeedsLayout();
  }
  return detailTextLabel_;
}

// Inserted at index 0 so that labels made earlier stay in front of it.
std::shared_ptr<ImageView> TableViewCell::imageView() {
  if (!imageView_) {
    imageView_ = std::make_shared<ImageView>();
    contentView_->insertSubviewAtIndex(imageView_, 0);
    setNeedsLayout();
  }
  return imageView_;
}

void TableViewCell::setAccessoryType(AccessoryType type) {
  accessoryType_ = type;
  setNeedsLayout();
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> view) {
  if (accessoryView_) accessoryView_->removeFromSuperview();
  accessoryView_ = std::move(view);
  if (accessoryView_) addSubview(accessoryView_);
  setNeedsLayout();
}

void TableViewCell::setBackgroundView(std::shared_ptr<View> view) {
  if (backgroundView_) backgroundView_->removeFromSuperview();
  backgroundView_ = std::move(view);
  if (backgroundView_) {
    backgroundView_->setFrame(bounds());
    backgroundView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    // Index 0 puts it behind the content, and pushes an existing selected background up to sit in
    // front of it.
    insertSubviewAtIndex(backgroundView_, 0);
  }
}

void TableViewCell::setSelectedBackgroundView(std::shared_ptr<View> view) {
  if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
  selectedBackgroundView_ = std::move(view);
  if (selectedBackgroundView_) {
    selectedBackgroundView_->setFrame(bounds());
    selectedBackgroundView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    // The row may already be lit when the view arrives, so its visibility is taken from the
    // current flags.
    selectedBackgroundView_->setHidden(!(selected_ || highlighted_));
    insertSubviewAtIndex(selectedBackgroundView_, backgroundView_ ? 1 : 0);
  }
}

void TableViewCell::applyHighlight(bool on) {
  // The selected and highlighted flags keep their values; only the look is suppressed.
  if (selectionStyle_ == SelectionStyle::None) on = false;
  if (selectedBackgroundView_) selectedBackgroundView_->setHidden(!on);
  // Labels, images and buttons inside show their highlighted look while the row does.
  std::vector<View*> pending{contentView_.get()};
  // Depth-first walk with an explicit stack of raw pointers, so the view tree must not change
  // during it. It starts at the content view, so an accessory view is not reached.
  while (!pending.empty()) {
    View* v = pending.back();
    pending.pop_back();
    if (auto* label = dynamic_cast<Label*>(v))
      label->setHighlighted(on);
    else if (auto* image = dynamic_cast<ImageView*>(v))
      image->setHighlighted(on);
    else if (auto* control = dynamic_cast<Control*>(v))
      control->setHighlighted(on);
    for (auto& sub : v->subviews()) pending.push_back(sub.get());
  }
}

void TableViewCell::setSelected(bool selected, bool) {
  selected_ = selected;
  // With both flags combined, ending a touch's highlight leaves a selected row lit.
  applyHighlight(selected_ || highlighted_);
}

void TableViewCell::setHighlighted(bool highlighted, bool) {
  highlighted_ = highlighted;
  applyHighlight(selected_ || highlighted_);
}

void TableViewCell::setEditing(bool editing, bool) {
  editing_ = editing;
  if (!editing) showingDeleteConfirmation_ = false;
  setNeedsLayout();
}

void TableViewCell::setShowingDeleteConfirmation(bool showing) {
  if (showing == showingDeleteConfirmation_) return;
  showingDeleteConfirmation_ = showing;
  setNeedsLayout();
}

void TableViewCell::setDeleteConfirmationTitle(std::string title) {
  deleteConfirmationTitle_ = std::move(title);
  // The button's width depends on its title, so a visible button needs the content laid out again.
  if (showingDeleteConfirmation_) setNeedsLayout();
}

Rect TableViewCell::deleteConfirmationButtonFrame() const {
  Rect b = bounds();
  double width = graphics::StringDrawing::sizeWithFont(deleteConfirmationTitle_, Font::boldSystemFont(15)).width +
                 kDeleteButtonPadding;
  // In a 320 by 44 cell, a title measuring 46 gives 46 + 24 = 70, placed at x 240, y 7. A long
  // title stops at 300, leaving a margin on both sides.
  width = std::min(width, std::max(0.0, b.width() - 2 * kMargin));
  return Rect(b.width() - width - kMargin, (b.height() - kDeleteButtonHeight) / 2, width, kDeleteButtonHeight);
}

Rect TableViewCell::editingControlFrame() const {
  Rect b = bounds();
  return Rect(0, 0, std::min(kEditingControlWidth, b.width()), b.height());
}

void TableViewCell::layoutSubviews() {
  Rect b = bounds();
  // The accessory drawn is the editing one while editing.
  const AccessoryType shownAccessory = editing_ ? editingAccessoryType_ : accessoryType_;
  // An accessory view wins over the accessory type and reserves its own width plus the margin; a
  // type reserves 30.
  double accessory = accessoryView_ ? accessoryView_->frame().width() + kMargin
                     : shownAccessory != AccessoryType::None ? kAccessoryWidth + kMargin
                                                             : 0;
  // The Delete button takes the accessory's place, and the content gives way to it rather than lie under it.
  double trailing = showingDeleteConfirmation_ ? b.size.width - deleteConfirmationButtonFrame().minX() : accessory;
  double indent = editing_ ? std::min(kEditingIndent, b.size.width) : 0;
  // At 320 wide, editing with an editing accessory type set, the content starts at 32 and is 320 -
  // 30 - 32 = 258 wide. The clamp keeps a very narrow row from getting a negative width.
  contentView_->setFrame(Rect(indent, 0, std::max(0.0, b.size.width - trailing - indent), b.size.height));
  if (accessoryView_) {
    Rect a = accessoryView_->frame();
    accessoryView_->setFrame(Rect(b.size.width - a.width() - kMargin, (b.size.height - a.height()) / 2, a.width(), a.height()));
  }
  // Read after the content view's frame is set, because the labels below are placed within its new
  // size.
  Rect c = contentView_->bounds();
  double x = kMargin + indentationLevel_ * 10;
  // An image view without an image takes no room, so the text starts at the margin.
  if (imageView_ && !imageView_->image().isNull()) {
    Size is = imageView_->image().size();
    imageView_->setFrame(Rect(x, (c.size.height - is.height) / 2, is.width, is.height));
    x += is.width + kMargin;
  }
  // A 320-wide content view without image or indentation leaves 300; a 30-wide image moves x to 50
  // and leaves 260.
  double width = std::max(0.0, c.size.width - x - kMargin);
  switch (style_) {
    case Style::Default:
      if (textLabel_) textLabel_->setFrame(Rect(x, 0, width, c.size.height));
      break;
    case Style::Value1:
      if (textLabel_) textLabel_->setFrame(Rect(x, 0, width / 2, c.size.height));
      if (detailTextLabel_) detailTextLabel_->setFrame(Rect(x + width / 2, 0, width / 2, c.size.height));
      break;
    case Style::Value2:
      // The title column is fixed at 67, and the detail starts 6 further on, at 73.
      if (textLabel_) textLabel_->setFrame(Rect(x, 0, 67, c.size.height));
      if (detailTextLabel_) detailTextLabel_->setFrame(Rect(x + 73, 0, std::max(0.0, width - 73), c.size.height));
      break;
    case Style::Subtitle:
      // At height 44 the title spans 2 to 26.2 and the detail 24.2 to 41.8, so the two frames
      // overlap slightly.
      if (textLabel_) textLabel_->setFrame(Rect(x, 2, width, c.size.height * 0.55));
      if (detailTextLabel_) detailTextLabel_->setFrame(Rect(x, c.size.height * 0.55, width, c.size.height * 0.4));
      break;
  }
}

}  // namespace platform::ui
