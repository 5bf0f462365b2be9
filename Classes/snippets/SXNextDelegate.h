#pragma once
// The real delegate behind the expansion controller. It declares which optional questions it answers, so
// the controller hands on exactly those and answers the platform's defaults for the rest.
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/TextViewDelegate.h"
#include "platform/ui/WebViewDelegate.h"

namespace veltrin {

enum class SXDelegateMessage {
  TextViewShouldBeginEditing,
  TextViewDidBeginEditing,
  TextViewShouldEndEditing,
  TextViewDidEndEditing,
  TextViewShouldChangeText,
  TextViewDidChange,
  TextViewDidChangeSelection,
  TextFieldShouldBeginEditing,
  TextFieldDidBeginEditing,
  TextFieldShouldEndEditing,
  TextFieldDidEndEditing,
  TextFieldShouldChangeCharacters,
  TextFieldShouldClear,
  TextFieldShouldReturn,
  ScrollViewDidScroll,
  ScrollViewWillBeginDragging,
  ScrollViewDidEndDragging,
  ScrollViewWillBeginDecelerating,
  ScrollViewDidEndDecelerating,
  ScrollViewDidEndScrollingAnimation,
  ViewForZoomingInScrollView,
  ScrollViewDidZoom,
  ScrollViewDidEndZooming,
  ScrollViewShouldScrollToTop,
  ScrollViewDidScrollToTop,
  WebViewShouldStartLoad,
  WebViewDidStartLoad,
  WebViewDidFinishLoad,
  WebViewDidFailLoad,
};

class SXNextDelegate : public platform::ui::TextViewDelegate,
                       public platform::ui::TextFieldDelegate,
                       public platform::ui::WebViewDelegate {
 public:
  // Whether this delegate implements `message` (answers the question or wants the notice).
  virtual bool respondsTo(SXDelegateMessage) const { return false; }
};

}  // namespace veltrin
