/*
 * Each callback becomes one line of text, prefixed with the controller's name and appended to a
 * log held by shared pointer. Controllers given the same log therefore leave a single interleaved
 * record, in which a test can compare the order of events between screens.
 */
#pragma once
// A screen that writes every view and rotation event it hears, with its name, into a shared log.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace platform::ui::testing {

using EventLog = std::vector<std::string>;

class RecordingController : public ViewController {
 public:
  RecordingController(std::string name, std::shared_ptr<EventLog> log, std::string interfaceFile = {})
      : ViewController(std::move(interfaceFile)), name_(std::move(name)), log_(std::move(log)) {}

  void viewDidLoad() override { add("load"); }
  void viewDidUnload() override { add("unload"); }
  void viewWillAppear(bool) override { add("willAppear"); }
  void viewDidAppear(bool) override { add("didAppear"); }
  void viewWillDisappear(bool) override { add("willDisappear"); }
  void viewDidDisappear(bool) override { add("didDisappear"); }
  // Orientation 1 is accepted whatever the flag says; with portraitOnly set, every other value is
  // refused. The question itself leaves no line in the log.
  bool shouldAutorotateToInterfaceOrientation(int orientation) override {
    return orientation == 1 || !portraitOnly;
  }
  void willRotateToInterfaceOrientation(int orientation, double) override {
    add("willRotate " + std::to_string(orientation) + " from " + std::to_string(interfaceOrientation()));
  }
  void willAnimateRotationToInterfaceOrientation(int orientation, double duration) override {
    // The duration is logged in tenths, cut to a whole number, so 0.4 gives 4. The width is read
    // during the call and shows which bounds the view has at that moment.
    add("willAnimate " + std::to_string(orientation) + " " + std::to_string(int(duration * 10)) + " width " +
        std::to_string(int(view()->bounds().width())));
  }
  void didRotateFromInterfaceOrientation(int from) override { add("didRotate from " + std::to_string(from)); }

  bool portraitOnly = false;

 private:
  // The log pointer is used unchecked, so it must not be null.
  void add(const std::string& event) { log_->push_back(name_ + " " + event); }
  std::string name_;
  std::shared_ptr<EventLog> log_;
};

}  // namespace platform::ui::testing
