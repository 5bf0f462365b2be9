#pragma once
// What the program's end must settle before its own objects go: the threads it started that nobody joins
// (a download, a loader, a released queue's workers), and the work under way on them (a request, a sign-in
// exchange). Such a thread reaches shared state (settings, cookies, the network activity count) that the
// process's exit destroys, so the exit breaks off what is under way and then waits, bounded, for those
// threads; one that outlasts the wait is left running and nothing is taken down under it. A thread counts as
// ended only once everything it owns has gone with it: its thread-locals (its run loop, whose end discards
// what is still queued there, and its connection pool) may reach that shared state too.
#include <cstdint>
#include <functional>

namespace platform::foundation {

class ProgramEnd {
 public:
  // Runs `body` on a new thread that nobody joins, counted until the thread and what it owns have ended.
  static void startThread(std::function<void()> body);
  // For threads started elsewhere and let go (a released queue's workers): counted until each ends. Each
  // calls threadStarts() first thing and countOutAtThreadEnd() once it is let go.
  static void threadsLetGo(int count);
  // Called first on a thread that may be counted later, before anything on it makes thread-locals: its
  // count then outlasts them all.
  static void threadStarts();
  // The calling thread, counted, counts itself out as it ends, after its last thread-local has gone.
  static void countOutAtThreadEnd();
  // Blocks until every counted thread has ended, for at most `seconds`; false when one still runs then.
  static bool waitForThreads(double seconds);
  // Counted threads still running.
  static int threadsRunning();

  // Work under way that breakOffAll() ends, registered for as long as it runs. `breakOff` may be called
  // from any thread, also as the work ends on its own: it holds what it breaks off weakly.
  class UnderWay {
   public:
    UnderWay() = default;
    explicit UnderWay(std::function<void()> breakOff);
    ~UnderWay();
    UnderWay(UnderWay&& other) noexcept;
    UnderWay& operator=(UnderWay&& other) noexcept;
    UnderWay(const UnderWay&) = delete;
    UnderWay& operator=(const UnderWay&) = delete;

   private:
    std::uint64_t id_ = 0;
  };
  // Breaks off all work under way (the program terminates): each registered break-off runs once.
  static void breakOffAll();
};

}  // namespace platform::foundation
