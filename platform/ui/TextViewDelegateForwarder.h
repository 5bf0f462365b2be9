#pragma once
// A text-view delegate that stands in front of another: every call goes on to the target (answering
// the defaults when there is none). Subclasses override what they intercept and call the base for the rest.
#include <memory>

#include "platform/ui/TextViewDelegate.h"

namespace platform::ui {

class TextViewDelegateForwarder : public TextViewDelegate {
 public:
  explicit TextViewDelegateForwarder(std::weak_ptr<TextViewDelegate> target = {}) : target_(std::move(target)) {}
  void setTarget(std::weak_ptr<TextViewDelegate> target) { target_ = std::move(target); }
  std::shared_ptr<TextViewDelegate> target() const { return target_.lock(); }

  bool textViewShouldBeginEditing(TextView& v) override { auto t = target(); return t ? t->textViewShouldBeginEditing(v) : true; }
  void textViewDidBeginEditing(TextView& v) override { if (auto t = target()) t->textViewDidBeginEditing(v); }
  bool textViewShouldEndEditing(TextView& v) override { auto t = target(); return t ? t->textViewShouldEndEditing(v) : true; }
  void textViewDidEndEditing(TextView& v) override { if (auto t = target()) t->textViewDidEndEditing(v); }
  bool shouldChangeTextInRange(TextView& v, foundation::Range r, const std::string& s) override {
    auto t = target();
    return t ? t->shouldChangeTextInRange(v, r, s) : true;
  }
  void textViewDidChange(TextView& v) override { if (auto t = target()) t->textViewDidChange(v); }
  void textViewDidChangeSelection(TextView& v) override { if (auto t = target()) t->textViewDidChangeSelection(v); }
  void scrollViewDidScroll(ScrollView& v) override { if (auto t = target()) t->scrollViewDidScroll(v); }
  void scrollViewWillBeginDragging(ScrollView& v) override { if (auto t = target()) t->scrollViewWillBeginDragging(v); }
  void scrollViewDidEndDragging(ScrollView& v, bool d) override { if (auto t = target()) t->scrollViewDidEndDragging(v, d); }
  void scrollViewDidEndDecelerating(ScrollView& v) override { if (auto t = target()) t->scrollViewDidEndDecelerating(v); }

 private:
  std::weak_ptr<TextViewDelegate> target_;
};

}  // namespace platform::ui
