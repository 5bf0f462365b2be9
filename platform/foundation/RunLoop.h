#pragma once
// One run loop per thread; the main one drives the program. Work reaches a loop as posts (next
// turn), delayed performs, timers and file-descriptor sources (poll()).
#include <cstdint>
#include <functional>
#include <memory>

namespace platform::foundation {

class Timer;

class RunLoop {
 public:
  using Task = std::function<void()>;
  using TaskId = std::uint64_t;
  using SourceId = std::uint64_t;

  // The main thread's loop. The main thread is the process's initial thread unless makeMainThread()
  // names another.
  static RunLoop& main();
  // This thread's loop, created on first use.
  static RunLoop& current();
  static bool isMainThread();
  // Declares the calling thread as the main thread (tests and the program's entry call it first).
  static void makeMainThread();

  // Runs `task` on a later turn of this loop. Thread-safe.
  TaskId post(Task task);
  // Runs `task` after `seconds` (Clock::monotonic). Thread-safe. Returns an ID for cancel().
  TaskId performAfter(double seconds, Task task);
  // Cancels a post or delayed perform that has not run yet; returns whether it was pending.
  bool cancel(TaskId id);
  // Drops every pending post, delayed perform, timer (invalidated) and source; tests call it between
  // cases so nothing scheduled by one case runs in the next.
  void discardPendingWork();

  // Keeps `object` alive until the event being handled now has finished (the deferred release).
  void releaseLater(std::shared_ptr<void> object);

  // Calls `handler(revents)` when poll() reports any of `events` (POLLIN, POLLOUT) on `fd`.
  // Owner thread only; removeSourceIfAlive removes from any thread. The handler may remove its own source.
  SourceId addSource(int fd, short events, std::function<void(short revents)> handler);
  void updateSource(SourceId id, short events);
  void removeSource(SourceId id);

  // A token that expires as the loop ends: what outlives a loop's thread (a pooled connection released
  // elsewhere) can remove its source while the loop lives (removeSourceIfAlive says whether it did). A handler
  // the loop already picked up may run once after a removal from another thread: it holds its target weakly.
  std::weak_ptr<const void> lifetime() const;
  static bool removeSourceIfAlive(RunLoop* loop, const std::weak_ptr<const void>& lifetime, SourceId id);

  // Runs until stop() is called. A stop() while the loop is not running ends the next run() at once.
  void run();
  // Thread-safe.
  void stop();
  // Handles the work that is due, waiting at most `maxWaitSeconds` (real time) for some to arrive.
  // Returns whether anything was handled.
  bool runOnce(double maxWaitSeconds = 0);
  // Runs until `done()` is true or `timeoutSeconds` of real time pass; returns done().
  bool runUntil(const std::function<bool()>& done, double timeoutSeconds);

  // Runs `task` on the main loop. Inline when called on the main thread; otherwise posted, and with
  // `wait` the caller blocks until it has run.
  static void performOnMain(Task task, bool wait);

  // Wakes the loop's poll from another thread.
  void wakeUp();

  // For work aimed at another thread's loop, which ends with its thread: these act only while `loop`
  // still exists and return whether it did.
  static bool postIfAlive(RunLoop* loop, Task task);
  static bool wakeUpIfAlive(RunLoop* loop);

  RunLoop(const RunLoop&) = delete;
  RunLoop& operator=(const RunLoop&) = delete;
  ~RunLoop();

  // For Clock and Timer.
  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  RunLoop();
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::foundation
