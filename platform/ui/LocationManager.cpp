/*
 * Keeps one list of updating managers and feeds them timed events. startUpdatingLocation joins the
 * list and stopUpdatingLocation leaves it, each telling the updates observer where needed.
 * deliverAfter queues an event on the main run loop and, when it falls due, hands it to deliver
 * for the managers updating then; loadFeed turns a property list into such events. The list, the
 * services switch and the observer are statics shared by all managers and carry no lock.
 */
#include "platform/ui/LocationManager.h"

#include <algorithm>

#include "platform/foundation/Clock.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"

namespace platform::ui {

namespace {
// Weak entries, so the list keeps no manager alive. Expired ones are skipped by updatingManagers
// and erased at the next stopUpdatingLocation.
std::vector<std::weak_ptr<LocationManager>>& updating() {
  static std::vector<std::weak_ptr<LocationManager>> list;
  return list;
}

std::optional<double> number(const foundation::Value* value) {
  if (!value || !value->isNumber()) return std::nullopt;
  return value->doubleValue();
}
}  // namespace

bool& LocationManager::servicesEnabled() {
  static bool enabled = true;
  return enabled;
}

LocationManager::LocationManager() = default;

LocationManager::~LocationManager() = default;

namespace {
std::function<void(bool)>& updatesObserver() {
  static std::function<void(bool)> observer;
  return observer;
}
}  // namespace

void LocationManager::setUpdatesObserver(std::function<void(bool updating)> observer) {
  updatesObserver() = std::move(observer);
}

void LocationManager::startUpdatingLocation() {
  // A second start changes nothing, so a manager is listed once and gets each event once.
  if (updating_) return;
  auto self = weak_from_this();
  if (self.expired()) return;  // only shared managers hear the feed
  updating_ = true;
  updating().push_back(self);
  if (!servicesEnabled()) {
    // The user refused: the platform reports it on a later turn.
    std::weak_ptr<LocationManager> weak = self;
    // The flag is checked again on the later turn: a manager stopped in the meantime hears no
    // refusal.
    foundation::RunLoop::main().post([weak] {
      if (auto manager = weak.lock(); manager && manager->updating_)
        manager->deliver(foundation::Error(kErrorDomain, Denied, "The operation couldn't be completed."));
    });
  } else if (auto observer = updatesObserver()) {
    observer(true);
  }
}

void LocationManager::stopUpdatingLocation() {
  updating_ = false;
  auto& list = updating();
  list.erase(std::remove_if(list.begin(), list.end(),
                            [this](const std::weak_ptr<LocationManager>& m) {
                              auto locked = m.lock();
                              return !locked || locked.get() == this;
                            }),
             list.end());
  // Asked after the erase, so this manager no longer counts. With two updating, stopping the first
  // tells the observer nothing and stopping the second sends false.
  if (auto observer = updatesObserver(); observer && updatingManagers().empty()) observer(false);
}

std::vector<std::shared_ptr<LocationManager>> LocationManager::updatingManagers() {
  std::vector<std::shared_ptr<LocationManager>> result;
  for (auto& weak : updating())
    if (auto manager = weak.lock(); manager && manager->updating_) result.push_back(std::move(manager));
  return result;
}

void LocationManager::deliver(const FeedEvent& event) {
  // Holds the manager through the callback, in which the delegate may drop its last other
  // reference.
  auto keep = shared_from_this();
  auto delegate = delegate_.lock();
  if (auto* fix = std::get_if<Location>(&event)) {
    // Copied before location_ is overwritten, so the delegate gets both fixes while location()
    // already returns the new one.
    auto old = location_;
    location_ = *fix;
    if (delegate) delegate->locationManagerDidUpdateToLocation(*this, *fix, old);
  } else if (delegate) {
    delegate->locationManagerDidFailWithError(*this, std::get<foundation::Error>(event));
  }
}

void LocationManager::deliverAfter(double seconds, FeedEvent event) {
  // A negative delay counts as 0. The managers are looked up when the event falls due, so one
  // started after this call still receives it.
  foundation::RunLoop::main().performAfter(std::max(0.0, seconds), [event = std::move(event)] {
    // This loops over a snapshot. The flag is tested again because an earlier delegate may have
    // stopped a later manager.
    for (auto& manager : updatingManagers())
      if (manager->updating_) manager->deliver(event);
  });
}

bool LocationManager::loadFeed(const std::string& path, std::string* error) {
  auto fail = [error](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  foundation::Error readError;
  auto root = foundation::PropertyList::readFile(path, &readError);
  if (!root) return fail("cannot read the feed: " + readError.localizedDescription());
  const auto* entries = root->asArray();
  if (!entries) return fail("the feed is not an array");
  // Events are collected first and scheduled only after the whole file has passed, so a bad third
  // entry also holds back the two before it.
  std::vector<std::pair<double, FeedEvent>> events;
  for (const auto& entry : *entries) {
    const auto* dict = entry.asDictionary();
    if (!dict) return fail("a feed entry is not a dictionary");
    double delay = 0;
    delay = number(dict->get("delay")).value_or(0);
    // An "error" key wins: coordinates in the same entry are not read.
    if (dict->contains("error")) {
      auto value = number(dict->get("error"));
      if (!value) return fail("an error entry has no code");
      events.emplace_back(delay, foundation::Error(kErrorDomain, (long long)*value, "The operation couldn't be completed."));
      continue;
    }
    auto latitude = number(dict->get("latitude"));
    auto longitude = number(dict->get("longitude"));
    if (!latitude || !longitude) return fail("a fix has no latitude or longitude");
    Location fix;
    fix.coordinate = {*latitude, *longitude};
    if (!fix.coordinate.isValid()) return fail("a fix lies outside the earth's coordinates");
    fix.horizontalAccuracy = 10;
    fix.horizontalAccuracy = number(dict->get("accuracy")).value_or(10);
    fix.timestamp = foundation::Date(foundation::Clock::now() + delay);
    events.emplace_back(delay, fix);
  }
  // Delays count from loading, not from the previous entry: delays of 1 and 3 fall due 1 and 3
  // seconds from now.
  for (auto& [delay, event] : events) deliverAfter(delay, std::move(event));
  return true;
}

}  // namespace platform::ui
