/*
 * Keeps one process-wide table of running uploads and reports its sums to observers. Beginning,
 * advancing or ending an entry changes the table under a mutex and posts the new totals to the
 * main run loop. The observers are called from there, not from the thread that made the change.
 */
#include "UploadProgress.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "platform/foundation/RunLoop.h"

namespace platform::net {

namespace {

struct Entry {
  std::uint64_t sent = 0;
  std::uint64_t total = 0;
};

struct State {
  std::mutex mutex;
  int nextEntry = 1;
  int nextObserver = 1;
  std::map<int, Entry> entries;
  std::map<int, UploadProgress::Observer> observers;

  UploadProgress::Totals totalsLocked() const {
    UploadProgress::Totals totals;
    for (const auto& [id, entry] : entries) {
      ++totals.uploads;
      totals.sent += entry.sent;
      totals.total += entry.total;
    }
    return totals;
  }
};

State& state() {
  static State s;
  return s;
}

// Called with the lock held: the observers run later on the main loop, each with this change's totals.
void notifyLocked(State& s) {
  // With no observers nothing is posted, so one added later first hears of the next change.
  if (s.observers.empty()) return;
  auto totals = s.totalsLocked();
  foundation::RunLoop::main().post([totals] {
    auto& s = state();
    // Copied under the lock and called after its release: the mutex is not recursive, so an
    // observer that called totals or removeObserver while it was held would deadlock.
    std::vector<UploadProgress::Observer> toCall;
    {
      std::lock_guard lock(s.mutex);
      for (auto& [id, observer] : s.observers) toCall.push_back(observer);
    }
    for (auto& observer : toCall) observer(totals);
  });
}

}  // namespace

int UploadProgress::begin(std::uint64_t totalBytes) {
  if (totalBytes <= kReportAbove) return 0;
  auto& s = state();
  std::lock_guard lock(s.mutex);
  // Ids start at 1, which leaves 0 free to mean no entry.
  int id = s.nextEntry++;
  s.entries[id] = Entry{0, totalBytes};
  notifyLocked(s);
  return id;
}

void UploadProgress::update(int entry, std::uint64_t sentBytes) {
  if (entry == 0) return;
  auto& s = state();
  std::lock_guard lock(s.mutex);
  auto it = s.entries.find(entry);
  if (it == s.entries.end()) return;
  // With a total of 300000, a report of 350000 counts as 300000; a repeated or lower figure
  // returns without notifying.
  std::uint64_t sent = std::min(sentBytes, it->second.total);
  if (sent <= it->second.sent) return;
  it->second.sent = sent;
  notifyLocked(s);
}

void UploadProgress::end(int entry) {
  if (entry == 0) return;
  auto& s = state();
  std::lock_guard lock(s.mutex);
  if (s.entries.erase(entry) == 0) return;
  notifyLocked(s);
}

UploadProgress::Totals UploadProgress::totals() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  return s.totalsLocked();
}

int UploadProgress::addObserver(Observer observer) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  int id = s.nextObserver++;
  s.observers[id] = std::move(observer);
  return id;
}

void UploadProgress::removeObserver(int id) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.observers.erase(id);
}

void UploadProgress::reset() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  // The id counter is kept, so an id from before the reset cannot touch a later entry.
  s.entries.clear();
}

}  // namespace platform::net
