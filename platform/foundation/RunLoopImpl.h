#pragma once
// The inside of a run loop, shared by RunLoop, Timer and Clock (not for other callers).
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "RunLoop.h"

namespace platform::foundation {

struct RunLoop::Impl {
  // A delayed perform or a timer firing, ordered by due time and then by scheduling order.
  using DueKey = std::pair<double, std::uint64_t>;
  struct Scheduled {
    Task task;
    std::shared_ptr<Timer> timer;
  };
  struct Source {
    int fd = -1;
    short events = 0;
    std::shared_ptr<std::function<void(short)>> handler;
  };

  explicit Impl(RunLoop& owner);
  ~Impl();

  // Owner thread bookkeeping.
  bool isOwnerThread() const;
  void setOwnerThread(std::thread::id id);

  // Scheduling (thread-safe).
  TaskId schedule(double due, Task task);
  void scheduleTimer(const std::shared_ptr<Timer>& timer);
  std::shared_ptr<Timer> unscheduleTimer(Timer& timer);
  std::optional<double> nextDue();
  void shiftDueTimes(double delta);

  // Runs the posts queued before this call; returns whether any ran.
  bool runPosted();
  // Fires the scheduled work due at `now` that was scheduled before this call.
  bool runDue(double now);
  // Fires the one earliest item if it is due at `now` (virtual advance).
  bool fireNextDue(double now);
  // Fires the earliest item due at `now` among those with an ID below `scheduledBefore`.
  bool fireFirstDue(double now, TaskId scheduledBefore);
  // Runs posts until none are left (bounded, so a task that reposts itself cannot hang the caller).
  bool drainPosted();
  // Polls the sources and the wake-up descriptor for at most `timeoutSeconds` (negative: forever).
  bool pollSources(double timeoutSeconds);
  bool hasPosted();
  void discardAll();
  // Takes a source out of the map; the caller lets its handler go once no lock is held.
  std::map<SourceId, Source>::node_type extractSource(SourceId id);

  // Runs one event with its own deferred-release frame.
  template <typename Fn>
  void dispatch(Fn&& fn);
  void releaseLater(std::shared_ptr<void> object);
  void fireTimer(const std::shared_ptr<Timer>& timer);

  static void forEachLoop(const std::function<void(RunLoop&)>& fn);

  RunLoop& owner;
  mutable std::mutex mutex;
  std::thread::id ownerThread;
  int wakeFd = -1;
  TaskId nextId = 1;
  std::map<TaskId, Task> posted;
  std::map<DueKey, Scheduled> scheduled;
  std::unordered_map<TaskId, double> dueOfId;
  // Sources are the owner thread's, but any thread may remove one (a connection released elsewhere, through
  // RunLoop::removeSourceIfAlive) while the loop polls, so the map is touched only under sourcesMutex.
  // Handlers run, and are destroyed, outside it. Lock order: registry, then sourcesMutex.
  std::mutex sourcesMutex;
  std::map<SourceId, Source> sources;
  // Expires, under the registry's lock, as the loop ends.
  std::shared_ptr<const int> alive = std::make_shared<const int>(0);
  SourceId nextSourceId = 1;  // under sourcesMutex
  // Deferred releases: one frame per event being handled (events nest when a handler runs the loop);
  // frame 0 collects releases made outside any event and is emptied after the next turn.
  std::vector<std::vector<std::shared_ptr<void>>> releaseFrames{1};
  std::atomic<bool> stopRequested{false};
};

template <typename Fn>
void RunLoop::Impl::dispatch(Fn&& fn) {
  struct Frame {
    Impl& impl;
    explicit Frame(Impl& i) : impl(i) { impl.releaseFrames.emplace_back(); }
    ~Frame() {
      auto released = std::move(impl.releaseFrames.back());
      impl.releaseFrames.pop_back();
      released.clear();  // destructors may release more; that lands in the enclosing frame
    }
  } frame(*this);
  fn();
}

}  // namespace platform::foundation
