/*
 * Stores the data the bar items share. The title, image and enabled setters are virtual so that
 * BarButtonItem can pass a change on to its button, while insets and tag are only stored.
 */
#pragma once
// What the items of toolbars, navigation bars and tab bars share: title, image, enabled, tag.
#include <memory>
#include <string>

#include "platform/ui/GraphicsTypes.h"

namespace platform::ui {

// Items need a shared pointer as owner, because BarButtonItem takes weak and shared pointers to
// itself.
class BarItem : public std::enable_shared_from_this<BarItem> {
 public:
  virtual ~BarItem() = default;

  const std::string& title() const { return title_; }
  virtual void setTitle(std::string title) { title_ = std::move(title); }
  const Image& image() const { return image_; }
  virtual void setImage(const Image& image) { image_ = image; }
  EdgeInsets imageInsets() const { return imageInsets_; }
  void setImageInsets(EdgeInsets insets) { imageInsets_ = insets; }
  bool isEnabled() const { return enabled_; }
  virtual void setEnabled(bool enabled) { enabled_ = enabled; }
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }

 private:
  std::string title_;
  Image image_;
  EdgeInsets imageInsets_;
  bool enabled_ = true;
  int tag_ = 0;
};

}  // namespace platform::ui
