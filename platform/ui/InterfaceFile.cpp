/*
 * Keeps one process-wide table of builder functions by name and runs them on request. Both load
 * forms end in run(), which differs for them only in the owner pointer, and every access to the
 * table holds its mutex.
 */
#include "platform/ui/InterfaceFile.h"

#include <map>
#include <mutex>

#include "platform/ui/Responder.h"

namespace platform::ui {

namespace {
struct Registry {
  std::mutex mutex;
  std::map<std::string, InterfaceFile::Builder> builders;
  // Kept apart from the builders, so a count survives replacing or unregistering its builder.
  std::map<std::string, int> loads;
};

// Built on first use, so static registrations in other files may run in any order.
Registry& registry() {
  static Registry instance;
  return instance;
}
}  // namespace

void InterfaceFile::registerBuilder(const std::string& name, Builder builder) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.builders[name] = std::move(builder);
}

void InterfaceFile::unregisterBuilder(const std::string& name) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.builders.erase(name);
}

bool InterfaceFile::exists(const std::string& name) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  return r.builders.count(name) != 0;
}

std::optional<InterfaceFile::Objects> InterfaceFile::load(const std::string& name, Responder& owner) {
  return run(name, &owner);
}

std::optional<InterfaceFile::Objects> InterfaceFile::load(const std::string& name) { return run(name, nullptr); }

std::optional<InterfaceFile::Objects> InterfaceFile::run(const std::string& name, Responder* owner) {
  Builder builder;
  {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.builders.find(name);
    // An empty function counts as nothing to load, since calling it would throw.
    if (it == r.builders.end() || !it->second) return std::nullopt;
    builder = it->second;  // a copy: the builder may register or load other files
    // Counted before the builder runs, so a builder asking for its own count sees this load
    // included.
    ++r.loads[name];
  }
  // Runs after the lock is released: the mutex is not recursive, so a builder that registers or
  // loads would otherwise lock it twice.
  return builder(owner);
}

int InterfaceFile::loadCount(const std::string& name) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  auto it = r.loads.find(name);
  return it == r.loads.end() ? 0 : it->second;
}

}  // namespace platform::ui
