#pragma once
// How the sign-in sheet ends; the owner answers both by dismissing the sheet.
namespace veltrin {

class TwitterLoginPopup;

class TwitterLoginPopupDelegate {
 public:
  virtual ~TwitterLoginPopupDelegate() = default;
  virtual void twitterLoginPopupDidCancel(TwitterLoginPopup&) = 0;
  virtual void twitterLoginPopupDidAuthorize(TwitterLoginPopup&) = 0;
};

}  // namespace veltrin
