/*
 * Runs one thread's event loop on top of poll(). Posts sit in a map ordered by ID, delayed
 * performs and timers in one ordered by due time then ID, and sources in a third. A turn (runOnce)
 * runs the queued posts, then what is due, then polls, sleeping only if nothing was handled and
 * nothing is waiting. Other threads add work under the loop's mutex and then write to an eventfd
 * that ends the sleep. A process-wide registry of live loops, with its own lock, lets callers hand
 * work to a loop that may already be gone.
 */
#include "RunLoop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <set>
#include <stdexcept>

#include "Clock.h"
#include "RunLoopImpl.h"
#include "Timer.h"

namespace platform::foundation {

namespace {

// Loops and the main-thread marker live for the whole process, so threads that outlive static
// destruction can still reach them.
std::mutex& registryMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

std::set<RunLoop*>& registry() {
  static auto* loops = new std::set<RunLoop*>;
  return *loops;
}

// The static takes the ID of whichever thread calls first, so the initialiser below makes that
// call during static initialisation.
std::atomic<std::thread::id>& mainThreadId() {
  static std::atomic<std::thread::id> id{std::this_thread::get_id()};
  return id;
}

// Static initialisation runs on the process's initial thread: that is the main thread by default.
[[maybe_unused]] const bool mainThreadRecorded = (mainThreadId(), true);

// Bounds drainPosted: a task that posts itself again gets at most this many passes per call.
constexpr int kMaxDrainTurns = 1000;

}  // namespace

// ---- Impl ----

RunLoop::Impl::Impl(RunLoop& loop) : owner(loop), ownerThread(std::this_thread::get_id()) {
  // Non-blocking, because pollSources reads this descriptor until a read fails; a blocking one
  // would hang there.
  wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wakeFd < 0) throw std::runtime_error(std::string("eventfd: ") + std::strerror(errno));
  std::lock_guard lock(registryMutex());
  registry().insert(&owner);
}

// Leaves the registry and expires the token under one lock, so postIfAlive and removeSourceIfAlive
// see the loop either whole or gone. Pending work is dropped while the members and the wake
// descriptor still exist, since destructors of captures may call back into the loop.
RunLoop::Impl::~Impl() {
  {
    std::lock_guard lock(registryMutex());
    registry().erase(&owner);
    alive.reset();
  }
  discardAll();
  ::close(wakeFd);
}

bool RunLoop::Impl::isOwnerThread() const {
  std::lock_guard lock(mutex);
  return ownerThread == std::this_thread::get_id();
}

void RunLoop::Impl::setOwnerThread(std::thread::id id) {
  std::lock_guard lock(mutex);
  ownerThread = id;
}

// Posts and scheduled work draw on the same ID counter, so cancel() can take either kind. dueOfId
// keeps the due time because the scheduled map can only be searched by the full (due, ID) key.
RunLoop::TaskId RunLoop::Impl::schedule(double due, Task task) {
  std::lock_guard lock(mutex);
  TaskId id = nextId++;
  scheduled.emplace(DueKey{due, id}, Scheduled{std::move(task), nullptr});
  dueOfId.emplace(id, due);
  return id;
}

void RunLoop::Impl::scheduleTimer(const std::shared_ptr<Timer>& timer) {
  std::lock_guard lock(mutex);
  TaskId id = nextId++;
  scheduled.emplace(DueKey{timer->fireDate_, id}, Scheduled{nullptr, timer});
  dueOfId.emplace(id, timer->fireDate_);
  timer->scheduleId_ = id;
}

// Finds the entry through dueOfId rather than the timer's fireDate_, so a changed fire date
// doesn't hide it. The loop's reference is handed back instead of being dropped here, where the
// mutex is held. Returns null when the timer isn't scheduled, which a scheduleId_ of 0 marks.
std::shared_ptr<Timer> RunLoop::Impl::unscheduleTimer(Timer& timer) {
  std::lock_guard lock(mutex);
  if (timer.scheduleId_ == 0) return nullptr;
  auto due = dueOfId.find(timer.scheduleId_);
  std::shared_ptr<Timer> held;
  if (due != dueOfId.end()) {
    auto entry = scheduled.find(DueKey{due->second, timer.scheduleId_});
    if (entry != scheduled.end()) {
      held = std::move(entry->second.timer);
      scheduled.erase(entry);
    }
    dueOfId.erase(due);
  }
  timer.scheduleId_ = 0;
  return held;
}

std::optional<double> RunLoop::Impl::nextDue() {
  std::lock_guard lock(mutex);
  if (scheduled.empty()) return std::nullopt;
  return scheduled.begin()->first.first;
}

// Map keys can't be edited in place, so the map is rebuilt. IDs stay the same, which keeps
// cancel() working and preserves the order of items due at the same time.
void RunLoop::Impl::shiftDueTimes(double delta) {
  std::lock_guard lock(mutex);
  std::map<DueKey, Scheduled> shifted;
  for (auto& [key, item] : scheduled) {
    if (item.timer) item.timer->fireDate_ += delta;
    dueOfId[key.second] = key.first + delta;
    shifted.emplace(DueKey{key.first + delta, key.second}, std::move(item));
  }
  scheduled = std::move(shifted);
}

bool RunLoop::Impl::hasPosted() {
  std::lock_guard lock(mutex);
  return !posted.empty();
}

bool RunLoop::Impl::runPosted() {
  TaskId limit;
  {
    std::lock_guard lock(mutex);
    if (posted.empty()) return false;
    // IDs only grow, so this marks the end of the pass. With posts 4 and 5 queued and nextId 6, a
    // post made by task 4 gets ID 6 or more and waits for the next call.
    limit = nextId;
  }
  bool ran = false;
  for (;;) {
    Task task;
    {
      std::lock_guard lock(mutex);
      if (posted.empty() || posted.begin()->first >= limit) break;
      task = std::move(posted.begin()->second);
      posted.erase(posted.begin());
    }
    ran = true;
    dispatch([&] {
      // Moved into a local so the captures are destroyed inside this event's release frame, before
      // the next post starts.
      Task running = std::move(task);
      if (running) running();
    });
  }
  return ran;
}

bool RunLoop::Impl::drainPosted() {
  bool ran = false;
  for (int turn = 0; turn < kMaxDrainTurns && runPosted(); ++turn) ran = true;
  return ran;
}

bool RunLoop::Impl::runDue(double now) {
  TaskId limit;
  {
    std::lock_guard lock(mutex);
    limit = nextId;
  }
  // Work scheduled during this pass waits for the next turn, so a zero delay cannot starve the loop.
  bool ran = false;
  while (fireFirstDue(now, limit)) ran = true;
  return ran;
}

// With the largest ID as the limit, even work scheduled a moment ago qualifies if it is due.
bool RunLoop::Impl::fireNextDue(double now) { return fireFirstDue(now, std::numeric_limits<TaskId>::max()); }

// Skips items that are due but too new. With now at 2.0 and a limit of 8, an item due at 1.0 with
// ID 9 is passed over and one due at 2.0 with ID 3 fires. The entry leaves both maps before its
// code runs, and that code runs without the mutex, so it may schedule or cancel freely.
bool RunLoop::Impl::fireFirstDue(double now, TaskId scheduledBefore) {
  Scheduled item;
  {
    std::lock_guard lock(mutex);
    auto it = scheduled.begin();
    while (it != scheduled.end() && it->first.first <= now && it->first.second >= scheduledBefore) ++it;
    if (it == scheduled.end() || it->first.first > now) return false;
    item = std::move(it->second);
    dueOfId.erase(it->first.second);
    if (item.timer) item.timer->scheduleId_ = 0;
    scheduled.erase(it);
  }
  if (item.timer) {
    fireTimer(item.timer);
  } else {
    dispatch([&] {
      Task running = std::move(item.task);
      if (running) running();
    });
  }
  return true;
}

void RunLoop::Impl::fireTimer(const std::shared_ptr<Timer>& timer) {
  if (!timer->valid_) return;
  dispatch([&] {
    timer->runCallback();
    // The callback may have invalidated its own timer; it must not be scheduled again then.
    if (!timer->valid_) return;
    if (!timer->repeats_) {
      timer->invalidate();
      return;
    }
    double interval = timer->interval_;
    double next = timer->fireDate_ + interval;
    double now = Clock::monotonic();
    // Missed firings are skipped and the original rhythm is kept. With a fire date of 10, an
    // interval of 2 and now at 15, next would be 12, so it becomes 10 + (2 + 1) * 2 = 16.
    if (next <= now) next = timer->fireDate_ + (std::floor((now - timer->fireDate_) / interval) + 1) * interval;
    timer->fireDate_ = next;
    scheduleTimer(timer);
  });
}

bool RunLoop::Impl::pollSources(double timeoutSeconds) {
  std::vector<pollfd> fds;
  std::vector<SourceId> ids;
  // The wake descriptor takes slot 0, so fds[i] belongs to ids[i - 1] below.
  fds.push_back(pollfd{wakeFd, POLLIN, 0});
  {
    std::lock_guard lock(sourcesMutex);
    for (const auto& [id, source] : sources) {
      // Left out entirely, because poll() reports errors and hang-ups even when no events are
      // requested.
      if (source.events == 0) continue;
      fds.push_back(pollfd{source.fd, source.events, 0});
      ids.push_back(id);
    }
  }
  int timeoutMs = -1;
  if (timeoutSeconds >= 0) {
    // Rounded up: a wait of 0.0004 s becomes 1 ms, not 0, which would spin until the work is due.
    // The cap keeps the value within int.
    double ms = std::ceil(timeoutSeconds * 1000.0);
    timeoutMs = ms > 86400000.0 ? 86400000 : static_cast<int>(ms);
  }
  int ready = ::poll(fds.data(), fds.size(), timeoutMs);
  if (ready <= 0) return false;
  if (fds[0].revents) {
    std::uint64_t count;
    // The first read resets the counter, however many wake-ups it holds; the next one fails and
    // ends the loop.
    while (::read(wakeFd, &count, sizeof count) > 0) {
    }
  }
  bool handled = false;
  for (std::size_t i = 1; i < fds.size(); ++i) {
    if (!fds[i].revents) continue;
    // Held past the lock: the handler may remove its own source, and the last copy goes unlocked.
    std::shared_ptr<std::function<void(short)>> handler;
    {
      std::lock_guard lock(sourcesMutex);
      // An earlier handler of this turn, or another thread, may have removed or changed this source.
      auto it = sources.find(ids[i - 1]);
      if (it == sources.end() || it->second.fd != fds[i].fd) continue;
      handler = it->second.handler;
    }
    short revents = fds[i].revents;
    handled = true;
    dispatch([&] { (*handler)(revents); });
  }
  return handled;
}

// Everything is swapped into locals and destroyed after the locks are released, as destructors of
// captures may use the loop. A pending stop request is cleared too.
void RunLoop::Impl::discardAll() {
  std::map<TaskId, Task> droppedPosts;
  std::map<DueKey, Scheduled> droppedScheduled;
  std::map<SourceId, Source> droppedSources;
  {
    std::lock_guard lock(sourcesMutex);
    droppedSources.swap(sources);
  }
  {
    std::lock_guard lock(mutex);
    droppedPosts.swap(posted);
    droppedScheduled.swap(scheduled);
    dueOfId.clear();
    stopRequested = false;
  }
  for (auto& [key, item] : droppedScheduled) {
    if (!item.timer) continue;
    item.timer->scheduleId_ = 0;
    item.timer->loop_ = nullptr;
    item.timer->invalidate();
  }
  // Emptied by moving out first, so a destructor that calls releaseLater appends to a valid frame.
  auto released = std::move(releaseFrames.front());
  releaseFrames.front().clear();
}

std::map<RunLoop::SourceId, RunLoop::Impl::Source>::node_type RunLoop::Impl::extractSource(SourceId id) {
  std::lock_guard lock(sourcesMutex);
  return sources.extract(id);
}

void RunLoop::Impl::releaseLater(std::shared_ptr<void> object) {
  releaseFrames.back().push_back(std::move(object));
}

// `fn` runs under the registry lock, which is not recursive: it must not create or destroy a loop
// or call postIfAlive, wakeUpIfAlive or removeSourceIfAlive.
void RunLoop::Impl::forEachLoop(const std::function<void(RunLoop&)>& fn) {
  std::lock_guard lock(registryMutex());
  for (RunLoop* loop : registry()) fn(*loop);
}

// ---- RunLoop ----

RunLoop::RunLoop() : impl_(std::make_unique<Impl>(*this)) {}

RunLoop::~RunLoop() = default;

RunLoop& RunLoop::main() {
  // Never deleted. The first caller may be on another thread, so the owner is set explicitly
  // instead of keeping the creating thread.
  static RunLoop* loop = [] {
    auto* created = new RunLoop();
    created->impl_->setOwnerThread(mainThreadId().load());
    return created;
  }();
  return *loop;
}

RunLoop& RunLoop::current() {
  if (isMainThread()) return main();
  thread_local std::unique_ptr<RunLoop> loop;
  if (!loop) loop.reset(new RunLoop());
  return *loop;
}

bool RunLoop::isMainThread() { return mainThreadId().load() == std::this_thread::get_id(); }

void RunLoop::makeMainThread() {
  mainThreadId().store(std::this_thread::get_id());
  main().impl_->setOwnerThread(std::this_thread::get_id());
}

RunLoop::TaskId RunLoop::post(Task task) {
  TaskId id;
  {
    std::lock_guard lock(impl_->mutex);
    id = impl_->nextId++;
    impl_->posted.emplace(id, std::move(task));
  }
  // The owner needs no wake-up: runOnce checks for posts before it sleeps. This stays outside the
  // block above because isOwnerThread takes the same mutex.
  if (!impl_->isOwnerThread()) wakeUp();
  return id;
}

RunLoop::TaskId RunLoop::performAfter(double seconds, Task task) {
  TaskId id = impl_->schedule(Clock::monotonic() + std::max(0.0, seconds), std::move(task));
  if (!impl_->isOwnerThread()) wakeUp();
  return id;
}

bool RunLoop::cancel(TaskId id) {
  // The task's captures are destroyed after the lock is released: their destructors may use the loop.
  Task dropped;
  {
    std::lock_guard lock(impl_->mutex);
    if (auto it = impl_->posted.find(id); it != impl_->posted.end()) {
      dropped = std::move(it->second);
      impl_->posted.erase(it);
      return true;
    }
    auto due = impl_->dueOfId.find(id);
    if (due == impl_->dueOfId.end()) return false;
    auto entry = impl_->scheduled.find(Impl::DueKey{due->second, id});
    if (entry == impl_->scheduled.end() || entry->second.timer) return false;  // timers use invalidate()
    dropped = std::move(entry->second.task);
    impl_->scheduled.erase(entry);
    impl_->dueOfId.erase(due);
  }
  return true;
}

void RunLoop::discardPendingWork() { impl_->discardAll(); }

void RunLoop::releaseLater(std::shared_ptr<void> object) {
  if (!object) return;
  if (!impl_->isOwnerThread()) {
    // From another thread the object waits for a turn of the owner.
    post([held = std::move(object)] {});
    return;
  }
  impl_->releaseLater(std::move(object));
}

RunLoop::SourceId RunLoop::addSource(int fd, short events, std::function<void(short revents)> handler) {
  // Shared so that pollSources can hold the handler while it runs, even if the source is removed
  // meanwhile.
  auto held = std::make_shared<std::function<void(short)>>(std::move(handler));
  std::lock_guard lock(impl_->sourcesMutex);
  SourceId id = impl_->nextSourceId++;
  impl_->sources.emplace(id, Impl::Source{fd, events, std::move(held)});
  return id;
}

void RunLoop::updateSource(SourceId id, short events) {
  std::lock_guard lock(impl_->sourcesMutex);
  if (auto it = impl_->sources.find(id); it != impl_->sources.end()) it->second.events = events;
}

void RunLoop::removeSource(SourceId id) { auto removed = impl_->extractSource(id); }

std::weak_ptr<const void> RunLoop::lifetime() const { return impl_->alive; }

bool RunLoop::removeSourceIfAlive(RunLoop* loop, const std::weak_ptr<const void>& lifetime, SourceId id) {
  std::map<SourceId, Impl::Source>::node_type removed;  // its handler goes after the lock is let go
  std::lock_guard lock(registryMutex());
  if (!loop || lifetime.expired()) return false;
  removed = loop->impl_->extractSource(id);
  return true;
}

void RunLoop::run() {
  while (!impl_->stopRequested.exchange(false)) runOnce(-1);
}

void RunLoop::stop() {
  // Set before the wake-up, so a loop leaving poll() finds the request.
  impl_->stopRequested = true;
  wakeUp();
}

bool RunLoop::runOnce(double maxWaitSeconds) {
  Impl& impl = *impl_;
  bool handled = impl.runPosted();
  handled |= impl.runDue(Clock::monotonic());
  double wait = 0;
  if (!handled && !impl.hasPosted() && !impl.stopRequested) {
    wait = maxWaitSeconds;
    // Under a virtual clock due times are not real seconds, so they don't shorten the wait.
    if (!Clock::isVirtual()) {
      if (auto next = impl.nextDue()) {
        double untilDue = std::max(0.0, *next - Clock::monotonic());
        // With an item due in 2 s, a limit of 5 s and an unlimited wait (negative) both become 2
        // s.
        wait = wait < 0 ? untilDue : std::min(wait, untilDue);
      }
    }
  }
  bool fromSources = impl.pollSources(wait);
  // After a real wait, work that arrived or came due during it is handled in this same turn.
  if (wait != 0 && !handled) {
    handled |= impl.runPosted();
    handled |= impl.runDue(Clock::monotonic());
  }
  handled |= fromSources;
  auto released = std::move(impl.releaseFrames.front());
  impl.releaseFrames.front().clear();
  return handled;
}

bool RunLoop::runUntil(const std::function<bool()>& done, double timeoutSeconds) {
  using SteadyClock = std::chrono::steady_clock;
  // Measured on the steady clock, so the timeout holds even while Clock is virtual.
  auto deadline = SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                           std::chrono::duration<double>(std::max(0.0, timeoutSeconds)));
  while (!done()) {
    auto remaining = std::chrono::duration<double>(deadline - SteadyClock::now()).count();
    if (remaining <= 0) break;
    runOnce(remaining);
  }
  // Asked once more, since the last turn may have met the condition just as time ran out.
  return done();
}

void RunLoop::performOnMain(Task task, bool wait) {
  if (isMainThread()) {
    task();
    return;
  }
  if (!wait) {
    main().post(std::move(task));
    return;
  }
  struct Waiter {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
  };
  // The signal fires when the posted task is destroyed: after it ran, or when the main loop drops it,
  // so the caller never waits for work that will not run.
  struct Signal {
    std::shared_ptr<Waiter> waiter;
    ~Signal() {
      if (!waiter) return;
      std::lock_guard lock(waiter->mutex);
      waiter->finished = true;
      waiter->done.notify_all();
    }
  };
  auto waiter = std::make_shared<Waiter>();
  {
    // Scoped so the caller's own reference is gone before it waits; otherwise the signal could
    // never fire. It is shared because std::function needs a copyable callable, and only the last
    // copy may signal.
    auto signal = std::make_shared<Signal>();
    signal->waiter = waiter;
    main().post([task = std::move(task), signal]() mutable {
      task();
      // Destroys the task's captures on the main thread before the waiting caller is released.
      task = nullptr;
    });
  }
  std::unique_lock lock(waiter->mutex);
  waiter->done.wait(lock, [&] { return waiter->finished; });
}

bool RunLoop::postIfAlive(RunLoop* loop, Task task) {
  // The registry lock keeps a loop from being destroyed while work is handed to it.
  std::lock_guard lock(registryMutex());
  if (!loop || !registry().count(loop)) return false;
  loop->post(std::move(task));
  return true;
}

bool RunLoop::wakeUpIfAlive(RunLoop* loop) {
  std::lock_guard lock(registryMutex());
  if (!loop || !registry().count(loop)) return false;
  loop->wakeUp();
  return true;
}

void RunLoop::wakeUp() {
  // Writes add to the eventfd's counter, so several wake-ups before a poll merge into one, and one
  // sent before the loop sleeps is not lost.
  std::uint64_t one = 1;
  [[maybe_unused]] auto written = ::write(impl_->wakeFd, &one, sizeof one);
}

}  // namespace platform::foundation
