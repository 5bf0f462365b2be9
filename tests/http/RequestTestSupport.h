#pragma once
// Helpers of the request engine's tests: a delegate that records what it heard, and running a request in
// each of the three ways a request runs (synchronously, asynchronously on the main loop, as an operation
// on its own thread).
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "Classes/http/HTTPRequest.h"
#include "Classes/http/HTTPRequestDelegate.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"

namespace veltrin::testing {

class RecordingDelegate : public HTTPRequestDelegate {
 public:
  void requestStarted(HTTPRequest&) override { events.push_back("started"); }
  void requestFinished(HTTPRequest&) override {
    events.push_back("finished");
    ++finished;
    mainThread = mainThread && platform::foundation::RunLoop::isMainThread();
  }
  void requestFailed(HTTPRequest&) override {
    events.push_back("failed");
    ++failed;
    mainThread = mainThread && platform::foundation::RunLoop::isMainThread();
  }
  int outcomes() const { return finished + failed; }

  std::vector<std::string> events;
  int finished = 0;
  int failed = 0;
  bool mainThread = true;
};

enum class RunMode { Synchronous, Asynchronous, Operation };

inline const char* runModeName(RunMode mode) {
  switch (mode) {
    case RunMode::Synchronous: return "synchronous";
    case RunMode::Asynchronous: return "asynchronous";
    case RunMode::Operation: return "operation";
  }
  return "";
}

// Runs the request to its end with `delegate` attached; false when it did not report within `seconds`.
inline bool runRequest(const std::shared_ptr<HTTPRequest>& request, RunMode mode,
                       const std::shared_ptr<RecordingDelegate>& delegate, double seconds = 60) {
  request->setDelegate(delegate);
  auto& loop = platform::foundation::RunLoop::main();
  switch (mode) {
    case RunMode::Synchronous:
      request->startSynchronous();
      break;
    case RunMode::Asynchronous:
      request->startAsynchronous();
      break;
    case RunMode::Operation: {
      platform::foundation::OperationQueue queue;
      queue.addOperation(request);
      bool ended = loop.runUntil([&] { return delegate->outcomes() > 0 && request->isFinished(); }, seconds);
      // Callbacks queued for the main loop run before the queue goes.
      loop.runUntil([] { return false; }, 0.01);
      return ended;
    }
  }
  bool ended = loop.runUntil([&] { return delegate->outcomes() > 0; }, seconds);
  loop.runUntil([] { return false; }, 0.01);
  return ended;
}

inline std::string text(const std::optional<platform::foundation::Data>& data) {
  return data ? std::string(data->begin(), data->end()) : std::string("(none)");
}

inline platform::foundation::URL parseURL(const std::string& text) {
  auto url = platform::foundation::URL::parse(text);
  EXPECT_TRUE(url.has_value()) << text;
  return url ? *url : *platform::foundation::URL::parse("http://invalid/");
}

}  // namespace veltrin::testing
