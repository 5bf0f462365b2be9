#include "Classes/store/DraftSaves.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"

namespace veltrin {

namespace {

using Steady = std::chrono::steady_clock;

struct Running {
  std::mutex mutex;
  std::condition_variable none;
  int count = 0;
  // When the saves give up, in ticks of the steady clock; never until a quit waits.
  std::atomic<Steady::rep> giveUpAt{std::numeric_limits<Steady::rep>::max()};
};

// Never destroyed: a worker still running when the process ends must find it whole.
Running& running() {
  static Running* shared = new Running;
  return *shared;
}

}  // namespace

void DraftSaves::start(std::function<std::function<void()>()> save) {
  Running& saves = running();
  {
    std::lock_guard lock(saves.mutex);
    ++saves.count;
  }
  auto work = [save] {
    std::function<void()> report = save();
    // The main loop outlives every object of the program, so the report can always be posted.
    if (report) platform::foundation::RunLoop::main().post(std::move(report));
    Running& saves = running();
    std::lock_guard lock(saves.mutex);
    --saves.count;
    saves.none.notify_all();
  };
  try {
    platform::foundation::Thread::detach(work);
  } catch (const std::system_error&) {
    work();  // no thread to be had: the save runs here, and still answers on a later turn
  }
}

bool DraftSaves::waitForAll(double seconds) {
  Running& saves = running();
  const auto now = Steady::now();
  auto after = [&](double span) { return now + std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(span)); };
  const auto end = after(seconds);
  saves.giveUpAt = after(seconds - std::min(kLettingGoSeconds, seconds / 2)).time_since_epoch().count();
  std::unique_lock lock(saves.mutex);
  const bool none = saves.none.wait_until(lock, end, [&] { return saves.count == 0; });
  // With every save done, a later one works as before; one still running must keep giving up.
  if (none) saves.giveUpAt = std::numeric_limits<Steady::rep>::max();
  return none;
}

bool DraftSaves::givingUp() { return Steady::now().time_since_epoch().count() >= running().giveUpAt.load(); }

}  // namespace veltrin
