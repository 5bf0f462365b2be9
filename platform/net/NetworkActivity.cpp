/*
 * Keeps one process-wide request count and its observers behind a mutex; begin() and end() both go
 * through changeBy(), which notifies after unlocking.
 */
#include "NetworkActivity.h"

#include <map>
#include <mutex>
#include <vector>

namespace platform::net {

namespace {

struct State {
  std::mutex mutex;
  int count = 0;
  int nextId = 1;
  std::map<int, NetworkActivity::Observer> observers;
};

State& state() {
  static State s;
  return s;
}

void changeBy(int delta) {
  auto& s = state();
  std::vector<NetworkActivity::Observer> toCall;
  int now;
  {
    std::lock_guard lock(s.mutex);
    // An end() without a matching begin(), as after reset(), is dropped and observers hear
    // nothing.
    if (delta < 0 && s.count == 0) return;
    s.count += delta;
    now = s.count;
    for (auto& [id, o] : s.observers) toCall.push_back(o);
  }
  // Runs on copies without the lock, so an observer may call back into this class without
  // deadlock. One removed meanwhile may still be called once.
  for (auto& o : toCall) o(now);
}

}  // namespace

void NetworkActivity::begin() { changeBy(1); }
void NetworkActivity::end() { changeBy(-1); }

int NetworkActivity::count() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  return s.count;
}

int NetworkActivity::addObserver(Observer observer) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  int id = s.nextId++;
  s.observers[id] = std::move(observer);
  return id;
}

void NetworkActivity::removeObserver(int id) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.observers.erase(id);
}

void NetworkActivity::reset() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.count = 0;
}

}  // namespace platform::net
