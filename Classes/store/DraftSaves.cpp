#include "Classes/store/DraftSaves.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/foundation/RunLoop.h"

namespace veltrin {

namespace {

struct Running {
  std::mutex mutex;
  std::condition_variable none;
  int count = 0;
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
    std::thread(work).detach();
  } catch (const std::system_error&) {
    work();  // no thread to be had: the save runs here, and still answers on a later turn
  }
}

bool DraftSaves::waitForAll(double seconds) {
  Running& saves = running();
  std::unique_lock lock(saves.mutex);
  return saves.none.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return saves.count == 0; });
}

}  // namespace veltrin
