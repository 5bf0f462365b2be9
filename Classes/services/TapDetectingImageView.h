#pragma once
// An image view that tells single, double and two-finger taps apart. A single tap is reported after
// 0.35 s unless a second touch comes first; two fingers count as a two-finger tap whether they lift
// together or one after the other (at the midpoint of the two lift points); three never do.
#include <memory>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/ImageView.h"

namespace veltrin {

class TapDetectingImageView;

// Every operation is optional.
class TapDetectingImageViewDelegate {
 public:
  virtual ~TapDetectingImageViewDelegate() = default;
  virtual void tapDetectingImageViewGotSingleTapAtPoint(TapDetectingImageView&, platform::ui::Point) {}
  virtual void tapDetectingImageViewGotDoubleTapAtPoint(TapDetectingImageView&, platform::ui::Point) {}
  virtual void tapDetectingImageViewGotTwoFingerTapAtPoint(TapDetectingImageView&, platform::ui::Point) {}
};

class TapDetectingImageView : public platform::ui::ImageView {
 public:
  static constexpr double kSingleTapDelay = 0.35;

  explicit TapDetectingImageView(const platform::graphics::Image& image);
  ~TapDetectingImageView() override;

  void setDelegate(std::weak_ptr<TapDetectingImageViewDelegate> delegate) { delegate_ = std::move(delegate); }
  TapDetectingImageViewDelegate* delegate() const { return delegate_.lock().get(); }
  platform::ui::Point tapLocation() const { return tapLocation_; }
  bool multipleTouches() const { return multipleTouches_; }
  bool twoFingerTapIsPossible() const { return twoFingerTapIsPossible_; }

  void handleSingleTap();
  void handleDoubleTap();
  void handleTwoFingerTap();
  static platform::ui::Point midpointOfTouchPoints(platform::ui::Point a, platform::ui::Point b);

  void touchesBegan(const std::vector<platform::ui::Touch>& touches, const platform::ui::Event& event) override;
  void touchesEnded(const std::vector<platform::ui::Touch>& touches, const platform::ui::Event& event) override;
  void touchesCancelled(const std::vector<platform::ui::Touch>& touches, const platform::ui::Event& event) override;

 private:
  void cancelPendingSingleTap();

  std::weak_ptr<TapDetectingImageViewDelegate> delegate_;
  platform::ui::Point tapLocation_;
  bool multipleTouches_ = false;
  bool twoFingerTapIsPossible_ = true;
  std::optional<platform::foundation::RunLoop::TaskId> pendingSingleTap_;
};

}  // namespace veltrin
