#pragma once
// The drawn part of a friends-picker row: the avatar frame, the friend's name and "@screen name".
#include <memory>

#include "Classes/store/UserAccount.h"
#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

namespace veltrin {

class ContactCellView : public platform::ui::View {
 public:
  explicit ContactCellView(const platform::ui::Rect& frame);

  const std::shared_ptr<UserAccount>& newUser() const { return newUser_; }
  // Always redraws.
  void setNewUser(std::shared_ptr<UserAccount> user);
  bool isHighlighted() const { return highlighted_; }
  // Redraws only when the flag changes.
  void setHighlighted(bool highlighted);
  void drawRect(const platform::ui::Rect& rect) override;

  // The cached avatar shapes: 72 points (and 26 for the small twin), cut about the centre, rounded.
  static platform::graphics::Image resizeImage(const platform::graphics::Image& image);
  static platform::graphics::Image convertImage(const platform::graphics::Image& image);
  static platform::graphics::Image resizeImageRT(const platform::graphics::Image& image);
  static platform::graphics::Image convertImageRT(const platform::graphics::Image& image);

 private:
  std::shared_ptr<UserAccount> newUser_;
  bool highlighted_ = false;
};

}  // namespace veltrin
