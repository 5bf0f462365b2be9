#pragma once
// A status row drawn in one pass by the view itself: background, name, text, short age, state marks and
// the retweet line. It redraws only when its status, its highlight or its bounds change. TweetCellView
// draws the same row and also gives statuses that mention the active user their own background.
#include <memory>
#include <string>
#include <string_view>

#include "Classes/store/MyStatus.h"
#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

namespace veltrin {

class MentionCellView : public platform::ui::View {
 public:
  explicit MentionCellView(const platform::ui::Rect& frame);

  const std::shared_ptr<MyStatus>& status() const { return status_; }
  void setStatus(std::shared_ptr<MyStatus> status);
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted);
  void drawRect(const platform::ui::Rect& rect) override;

  // "5 s ", "3 m ", … "2 w ", then "months".
  static std::string getPostedTime(std::string_view createdAt);
  // Avatars at 72 × 72 (and a retweeter's at 36 × 36): scaled to cover and cut about the centre, or clipped
  // to a rounded rectangle of radius 3.
  static platform::graphics::Image resizeImage(const platform::graphics::Image& image);
  static platform::graphics::Image convertImage(const platform::graphics::Image& image);
  static platform::graphics::Image resizeImageRT(const platform::graphics::Image& image);
  static platform::graphics::Image convertImageRT(const platform::graphics::Image& image);

 protected:
  // What the twin views draw differently.
  virtual bool marksMentions() const { return false; }
  virtual platform::graphics::Color highlightedSecondary() const { return platform::graphics::Color::white(); }
  virtual double ageExtraWidth() const { return 0; }

 private:
  std::shared_ptr<MyStatus> status_;
  bool highlighted_ = false;
};

class TweetCellView : public MentionCellView {
 public:
  using MentionCellView::MentionCellView;

 protected:
  bool marksMentions() const override { return true; }
  platform::graphics::Color highlightedSecondary() const override { return platform::graphics::Color::fromWhite(0.8); }
  double ageExtraWidth() const override { return 10; }
};

}  // namespace veltrin
