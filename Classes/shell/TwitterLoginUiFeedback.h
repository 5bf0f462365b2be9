#pragma once
// Each step of a sign-in, for the screen that opened the sheet.
namespace veltrin {

class TwitterLoginPopup;

class TwitterLoginUiFeedback {
 public:
  virtual ~TwitterLoginUiFeedback() = default;
  virtual void tokenRequestDidStart(TwitterLoginPopup&) {}
  virtual void tokenRequestDidSucceed(TwitterLoginPopup&) {}
  virtual void tokenRequestDidFail(TwitterLoginPopup&) {}
  virtual void authorizationRequestDidStart(TwitterLoginPopup&) {}
  virtual void authorizationRequestDidSucceed(TwitterLoginPopup&) {}
  virtual void authorizationRequestDidFail(TwitterLoginPopup&) {}
  virtual void reloadTable() {}
  virtual void setNeedsReloading() {}
};

}  // namespace veltrin
