#pragma once
// The demo program sending while the stand-in holds or refuses a step of the send: taps on the controls,
// and the main loop turned while the service's output is waited for.
#include <functional>

#include "DemoShellTest.h"
#include "support/controls/ControlFinder.h"

namespace veltrin::testing {

class HeldSendTest : public DemoShellTest {
 protected:
  bool tap(const ControlFinder::Query& control) { return ControlFinder::find(*delegate->window(), control).tap(); }
  // Turns the main loop until `done`, looking again every few milliseconds: what the service prints wakes
  // no source of the loop.
  bool turnUntil(const std::function<bool()>& done, double seconds) {
    for (double waited = 0; waited < seconds; waited += 0.01) {
      if (realTime.runUntil(done, 0.01)) return true;
    }
    return done();
  }
};

}  // namespace veltrin::testing
