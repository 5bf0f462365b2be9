#pragma once
// Threads of the program besides the main one. Each has its own run loop (RunLoop::current() on it).
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace platform::foundation {

class RunLoop;

class Thread {
 public:
  using Body = std::function<void()>;

  // Runs `body` on a new thread that nobody joins; it ends when the body returns.
  static void detach(Body body);
  static bool isMainThread();

  Thread() = default;
  // Stops the loop and waits for the thread.
  ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Starts the thread: `setup` (when given) runs first on it, then its run loop runs until stop() (a
  // stop of the loop itself by work on the thread only ends one run; the loop runs again).
  // Work posted to runLoop() before the loop runs waits for it. Does nothing when already started.
  void start(Body setup = nullptr);
  // The thread's run loop (starting the thread when it has not been started); valid until stop().
  RunLoop& runLoop();
  // Stops the run loop and waits for the thread to end (from the thread itself it only stops the loop).
  void stop();
  bool isRunning() const { return loop_ != nullptr; }

 private:
  std::thread thread_;
  RunLoop* loop_ = nullptr;
  std::shared_ptr<std::atomic<bool>> exitRequested_;
};

}  // namespace platform::foundation
