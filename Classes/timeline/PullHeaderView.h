#pragma once
// The pull-to-refresh header family: a status line, an arrow that turns when the list is pulled far
// enough and a spinner while the refresh runs. The owner watches the scrolling and sets the state; the
// members differ only in their sizes, images and fonts.
#include <memory>
#include <string>

#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"

namespace veltrin {

enum PullHeaderState : int { PullHeaderPulling = 0, PullHeaderNormal = 1, PullHeaderLoading = 2 };

class PullHeaderView : public platform::ui::View {
 public:
  struct Geometry {
    double statusFromBottom, statusHeight, statusFontSize;
    double arrowX, arrowFromBottom, arrowWidth, arrowHeight;
    double spinnerX, spinnerFromBottom, spinnerSide;
    const char* arrowImage;
    int spinnerStyle;
  };

  int state() const { return _state; }
  void setState(int state);
  // While the list is dragged: Pulling once the offset is past `threshold`, Normal again when it comes
  // back while still pulled down.
  void followDrag(double offsetY, double threshold);
  void drawRect(const platform::ui::Rect&) override {}

  platform::ui::Label& statusLabel() const { return *statusLabel_; }
  platform::ui::Layer& arrowImage() const { return *arrowImage_; }
  platform::ui::ActivityIndicator& activityView() const { return *activityView_; }

  // Text and shadow colours of the lines in the current look.
  static platform::graphics::Color lineColor();
  static platform::graphics::Color lineShadowColor();

 protected:
  PullHeaderView(const platform::ui::Rect& frame, const Geometry& geometry);
  // Recolours the lines for the current look.
  virtual void applyThemeColors();
  static void styleLine(platform::ui::Label& line, const platform::graphics::Font& font);

  std::shared_ptr<platform::ui::Label> statusLabel_;
  std::shared_ptr<platform::ui::Layer> arrowImage_;
  std::shared_ptr<platform::ui::ActivityIndicator> activityView_;

 private:
  void turnArrow(bool down, bool animated);
  int _state = PullHeaderNormal;
};

}  // namespace veltrin
