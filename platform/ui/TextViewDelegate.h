#pragma once
// What a text view asks and tells its delegate; every method is optional.
#include <string>

#include "platform/foundation/Range.h"
#include "platform/ui/ScrollViewDelegate.h"

namespace platform::ui {

class TextView;

class TextViewDelegate : public ScrollViewDelegate {
 public:
  virtual bool textViewShouldBeginEditing(TextView&) { return true; }
  virtual void textViewDidBeginEditing(TextView&) {}
  virtual bool textViewShouldEndEditing(TextView&) { return true; }
  virtual void textViewDidEndEditing(TextView&) {}
  // Asked before every edit a person makes; the edit happens only on true.
  virtual bool shouldChangeTextInRange(TextView&, foundation::Range, const std::string& /*replacement*/) { return true; }
  virtual void textViewDidChange(TextView&) {}
  virtual void textViewDidChangeSelection(TextView&) {}
};

}  // namespace platform::ui
