/*
 * Keeps shared registrations in one list under a mutex and hands a posted notification to those
 * that match. Adding appends, so list order is registration order; removing erases the entry and
 * also sets its removed flag. A post copies the matching entries under the lock, then calls them
 * with the lock released, testing the flag just before each call. The flag is how a removal
 * reaches a post already under way.
 */
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace platform::foundation {

struct NotificationCenter::Registration {
  Token token = 0;
  const void* observer = nullptr;
  std::string name;
  const void* sender = nullptr;
  Callback callback;
  // Atomic because post() reads it without the lock while another thread may be removing the
  // registration.
  std::atomic<bool> removed{false};

  bool matches(const Notification& n) const {
    return (name.empty() || name == n.name) && (!sender || sender == n.object);
  }
};

NotificationCenter& NotificationCenter::defaultCenter() {
  // Never destroyed: observers may still be removed from destructors of other static objects.
  static NotificationCenter* center = new NotificationCenter();
  return *center;
}

NotificationCenter::NotificationCenter() = default;
NotificationCenter::~NotificationCenter() = default;

NotificationCenter::Token NotificationCenter::addObserver(const void* observer, std::string name, const void* sender,
                                                          Callback callback) {
  auto registration = std::make_shared<Registration>();
  registration->observer = observer;
  registration->name = std::move(name);
  registration->sender = sender;
  registration->callback = std::move(callback);
  std::lock_guard<std::mutex> lock(mutex_);
  // Numbered under the same lock as the append, so tokens are unique and rise in list order.
  registration->token = nextToken_++;
  registrations_.push_back(registration);
  return registration->token;
}

NotificationCenter::Token NotificationCenter::addObserver(std::string name, const void* sender, Callback callback) {
  return addObserver(nullptr, std::move(name), sender, std::move(callback));
}

void NotificationCenter::removeObserver(Token token) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::erase_if(registrations_, [&](const std::shared_ptr<Registration>& r) {
    if (r->token != token) return false;
    r->removed = true;
    return true;
  });
}

void NotificationCenter::removeObserver(const void* observer) {
  // Registrations made without an observer are stored with null, so letting null through would
  // remove all of those at once.
  if (!observer) return;
  std::lock_guard<std::mutex> lock(mutex_);
  std::erase_if(registrations_, [&](const std::shared_ptr<Registration>& r) {
    if (r->observer != observer) return false;
    r->removed = true;
    return true;
  });
}

void NotificationCenter::removeObserver(const void* observer, std::string_view name, const void* sender) {
  if (!observer) return;
  std::lock_guard<std::mutex> lock(mutex_);
  std::erase_if(registrations_, [&](const std::shared_ptr<Registration>& r) {
    // The wildcards are in the arguments here, not in the registration: removing "a" leaves this
    // observer's registration for every name in place.
    bool match = r->observer == observer && (name.empty() || r->name == name) && (!sender || r->sender == sender);
    if (match) r->removed = true;
    return match;
  });
}

void NotificationCenter::post(const Notification& notification) {
  // Callbacks run without the lock, so they may observe, remove and post themselves; the snapshot keeps
  // each registration (and what its callback holds) alive until the post is over.
  std::vector<std::shared_ptr<Registration>> matching;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& r : registrations_) {
      if (r->matches(notification)) matching.push_back(r);
    }
  }
  for (const auto& r : matching) {
    // An earlier callback in this loop may have removed a later one, so the flag is read at each
    // step.
    if (!r->removed) r->callback(notification);
  }
}

void NotificationCenter::post(std::string name, const void* sender, Dictionary userInfo) {
  post(Notification{std::move(name), sender, std::move(userInfo)});
}

}  // namespace platform::foundation
