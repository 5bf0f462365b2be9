#include "ProgramEnd.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace platform::foundation {

namespace {

struct EndState {
  std::mutex mutex;
  std::condition_variable threadEnded;
  int threads = 0;
  std::uint64_t lastId = 0;
  std::map<std::uint64_t, std::function<void()>> underWay;
};

EndState& endState() {
  static auto* shared = new EndState;  // never destroyed: a counted thread may end after static destruction
  return *shared;
}

void threadEnded() {
  EndState& shared = endState();
  std::lock_guard lock(shared.mutex);
  if (--shared.threads == 0) shared.threadEnded.notify_all();
}

// Made first on its thread, so destroyed after every other thread-local of the thread: a task still queued
// on the thread's run loop is discarded, and its captures destroyed, before the thread counts as ended.
struct ThreadEndCount {
  bool counted = false;
  ~ThreadEndCount() {
    if (counted) threadEnded();
  }
};

ThreadEndCount& threadEndCount() {
  thread_local ThreadEndCount count;
  return count;
}

}  // namespace

void ProgramEnd::startThread(std::function<void()> body) {
  threadsLetGo(1);
  try {
    std::thread([body = std::move(body)]() mutable {
      threadStarts();
      countOutAtThreadEnd();
      body();
    }).detach();
  } catch (...) {
    threadEnded();
    throw;
  }
}

void ProgramEnd::threadsLetGo(int count) {
  EndState& shared = endState();
  std::lock_guard lock(shared.mutex);
  shared.threads += count;
}

void ProgramEnd::threadStarts() { threadEndCount(); }

void ProgramEnd::countOutAtThreadEnd() { threadEndCount().counted = true; }

bool ProgramEnd::waitForThreads(double seconds) {
  EndState& shared = endState();
  std::unique_lock lock(shared.mutex);
  return shared.threadEnded.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return shared.threads == 0; });
}

int ProgramEnd::threadsRunning() {
  EndState& shared = endState();
  std::lock_guard lock(shared.mutex);
  return shared.threads;
}

ProgramEnd::UnderWay::UnderWay(std::function<void()> breakOff) {
  EndState& shared = endState();
  std::lock_guard lock(shared.mutex);
  id_ = ++shared.lastId;
  shared.underWay.emplace(id_, std::move(breakOff));
}

ProgramEnd::UnderWay::~UnderWay() {
  if (id_ == 0) return;
  std::function<void()> breakOff;
  {
    EndState& shared = endState();
    std::lock_guard lock(shared.mutex);
    auto it = shared.underWay.find(id_);
    if (it == shared.underWay.end()) return;
    breakOff = std::move(it->second);
    shared.underWay.erase(it);
  }
  // Released outside the lock: what it holds may end work of its own.
}

ProgramEnd::UnderWay::UnderWay(UnderWay&& other) noexcept : id_(std::exchange(other.id_, 0)) {}

ProgramEnd::UnderWay& ProgramEnd::UnderWay::operator=(UnderWay&& other) noexcept {
  if (this != &other) {
    UnderWay dropped(std::move(*this));
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

void ProgramEnd::breakOffAll() {
  std::map<std::uint64_t, std::function<void()>> underWay;
  {
    EndState& shared = endState();
    std::lock_guard lock(shared.mutex);
    underWay.swap(shared.underWay);
  }
  // Outside the lock: a break-off may end its work at once, which then lets go of its registration.
  for (auto& [id, breakOff] : underWay) breakOff();
}

}  // namespace platform::foundation
