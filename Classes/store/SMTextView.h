#pragma once
// The view inside a timeline or search row that draws a tweet's laid-out text and turns a tap on a link,
// @name or #tag into the application's showURL (type 0, 1 or 2). The text is laid out when the tweet, its
// layout (font size, theme) or the view's size changes, not on every draw.
#include <memory>
#include <string>
#include <vector>

#include "Classes/store/FrameSetterSource.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/View.h"

namespace veltrin {

class SMTextView : public platform::ui::View {
 public:
  // A clear view whose layer animates none of its changes.
  explicit SMTextView(const platform::ui::Rect& frame);
  SMTextView(const platform::ui::Rect& frame, std::string string, std::weak_ptr<FrameSetterSource> status,
             std::string font, float fontSize);

  void setFontWithName(std::string font, float size);
  void setFont(std::string font);
  void setFontSize(float size);
  // The tweet is not owned; asks for a redraw.
  void setStatus(std::weak_ptr<FrameSetterSource> status);
  // Only its presence matters; no redraw (the cells set the text before the tweet).
  void setString(std::string string) { string_ = std::move(string); hasString_ = true; }
  float fontSize() const { return fontSize_; }
  const std::string& font() const { return font_; }

  void drawRect(const platform::ui::Rect& rect) override;
  // Lays the tweet's text out for the current bounds in the current context, reusing the last frame
  // while the tweet's layout and the bounds are unchanged.
  void recalculateFrameSize();
  void drawFrame(const std::shared_ptr<const platform::graphics::TextLayout>& frame);
  // Kept from the first draw on.
  void setContext(std::shared_ptr<platform::graphics::GraphicsContext> context);

  void touchesBegan(const std::vector<platform::ui::Touch>& touches, const platform::ui::Event& event) override;

  // The frame of the last draw (nullptr before the first) and how many times it was laid out.
  const std::shared_ptr<const platform::graphics::TextLayout>& tFrame() const { return tFrame_; }
  int layoutCount() const { return layoutCount_; }

 private:
  std::weak_ptr<FrameSetterSource> st_;
  std::string string_;
  bool hasString_ = false;
  std::shared_ptr<const platform::graphics::TextLayout> tFrame_;
  float fontSize_ = 0;
  std::string font_;
  std::shared_ptr<platform::graphics::GraphicsContext> context_;

  std::shared_ptr<const platform::graphics::Framesetter> laidOutFrom_;
  platform::ui::Rect laidOutIn_;
  int layoutCount_ = 0;
};

}  // namespace veltrin
