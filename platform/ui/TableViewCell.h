#pragma once
// A table row's view: a content view with a text label, a detail label (styles 1-3) and an image view,
// an accessory, selection and highlight (passed on to the labels and images inside), background views,
// and a reuse identifier for the table's queue.
#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace platform::ui {

class TableViewCell : public View {
 public:
  enum class Style : int { Default = 0, Value1 = 1, Value2 = 2, Subtitle = 3 };
  enum class AccessoryType : int { None = 0, DisclosureIndicator = 1, DetailDisclosureButton = 2, Checkmark = 3 };
  enum class SelectionStyle : int { None = 0, Blue = 1, Gray = 2 };
  enum class EditingStyle : int { None = 0, Delete = 1, Insert = 2 };

  explicit TableViewCell(Style style = Style::Default, std::string reuseIdentifier = {});
  TableViewCell(const Rect& frame, std::string reuseIdentifier);

  Style style() const { return style_; }
  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  // Called when the table hands the cell out again from its queue.
  virtual void prepareForReuse();

  const std::shared_ptr<View>& contentView() const { return contentView_; }
  std::shared_ptr<Label> textLabel();
  // Null for the default style.
  std::shared_ptr<Label> detailTextLabel();
  std::shared_ptr<ImageView> imageView();

  AccessoryType accessoryType() const { return accessoryType_; }
  void setAccessoryType(AccessoryType type);
  const std::shared_ptr<View>& accessoryView() const { return accessoryView_; }
  void setAccessoryView(std::shared_ptr<View> view);
  AccessoryType editingAccessoryType() const { return editingAccessoryType_; }
  void setEditingAccessoryType(AccessoryType type) {
    editingAccessoryType_ = type;
    setNeedsLayout();
  }
  SelectionStyle selectionStyle() const { return selectionStyle_; }
  void setSelectionStyle(SelectionStyle style) { selectionStyle_ = style; }
  const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
  void setBackgroundView(std::shared_ptr<View> view);
  const std::shared_ptr<View>& selectedBackgroundView() const { return selectedBackgroundView_; }
  void setSelectedBackgroundView(std::shared_ptr<View> view);
  int indentationLevel() const { return indentationLevel_; }
  void setIndentationLevel(int level) { indentationLevel_ = level; }

  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected, bool animated);
  void setSelected(bool selected) { setSelected(selected, false); }
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted, bool animated);
  void setHighlighted(bool highlighted) { setHighlighted(highlighted, false); }
  bool isEditing() const { return editing_; }
  virtual void setEditing(bool editing, bool animated);
  // The row's red Delete button, shown by a swipe across the row or a tap on its edit-mode minus.
  bool showingDeleteConfirmation() const { return showingDeleteConfirmation_; }
  void setShowingDeleteConfirmation(bool showing);
  const std::string& deleteConfirmationTitle() const { return deleteConfirmationTitle_; }
  void setDeleteConfirmationTitle(std::string title);
  // Where the Delete button lies at the row's right end, and where the edit-mode minus at its left takes a
  // tap (cell coordinates): the display draws and hit-tests them there.
  Rect deleteConfirmationButtonFrame() const;
  Rect editingControlFrame() const;

  void layoutSubviews() override;

 private:
  void applyHighlight(bool on);

  Style style_;
  std::string reuseIdentifier_;
  std::shared_ptr<View> contentView_;
  std::shared_ptr<Label> textLabel_;
  std::shared_ptr<Label> detailTextLabel_;
  std::shared_ptr<ImageView> imageView_;
  AccessoryType accessoryType_ = AccessoryType::None;
  AccessoryType editingAccessoryType_ = AccessoryType::None;
  std::shared_ptr<View> accessoryView_;
  SelectionStyle selectionStyle_ = SelectionStyle::Blue;
  std::shared_ptr<View> backgroundView_;
  std::shared_ptr<View> selectedBackgroundView_;
  int indentationLevel_ = 0;
  bool selected_ = false;
  bool highlighted_ = false;
  bool editing_ = false;
  bool showingDeleteConfirmation_ = false;
  std::string deleteConfirmationTitle_ = "Delete";
};

}  // namespace platform::ui
