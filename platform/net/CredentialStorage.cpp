/*
 * Keeps credentials in memory, grouped into one entry per protection space, each with an optional
 * default user. The default is stored as a user name, not a copy, so looking it up searches the
 * entry's credentials again. A single mutex guards all entries; public methods lock it and the
 * private find() relies on that. Removal drops an entry once it has no credentials left.
 */
#include "CredentialStorage.h"

#include <algorithm>

namespace platform::net {

CredentialStorage& CredentialStorage::shared() {
  static CredentialStorage storage;
  return storage;
}

// Call with mutex_ held. The pointer goes into entries_, so it is good only until that vector
// grows or erases.
CredentialStorage::Entry* CredentialStorage::find(const URLProtectionSpace& space) {
  for (auto& e : entries_) {
    if (e.space == space) return &e;
  }
  return nullptr;
}

const CredentialStorage::Entry* CredentialStorage::find(const URLProtectionSpace& space) const {
  for (const auto& e : entries_) {
    if (e.space == space) return &e;
  }
  return nullptr;
}

std::map<std::string, URLCredential> CredentialStorage::credentialsForProtectionSpace(
    const URLProtectionSpace& space) const {
  std::lock_guard lock(mutex_);
  std::map<std::string, URLCredential> out;
  if (const Entry* e = find(space)) {
    for (const auto& c : e->credentials) out[c.user()] = c;
  }
  return out;
}

void CredentialStorage::setCredential(const URLCredential& credential, const URLProtectionSpace& space) {
  // A credential with persistence None is never stored, and an existing one for the same user
  // stays untouched.
  if (credential.persistence() == URLCredential::Persistence::None) return;
  std::lock_guard lock(mutex_);
  Entry* e = find(space);
  if (!e) {
    entries_.push_back(Entry{space, {}, {}, false});
    e = &entries_.back();
  }
  auto it = std::find_if(e->credentials.begin(), e->credentials.end(),
                         [&](const URLCredential& c) { return c.user() == credential.user(); });
  if (it != e->credentials.end()) {
    *it = credential;
  } else {
    e->credentials.push_back(credential);
  }
  // The first credential stored for a space becomes its default; later ones don't displace it.
  // Storing "ann" and then "bob" leaves "ann" as the default.
  if (!e->hasDefault) {
    e->defaultUser = credential.user();
    e->hasDefault = true;
  }
}

void CredentialStorage::removeCredential(const URLCredential& credential, const URLProtectionSpace& space) {
  std::lock_guard lock(mutex_);
  Entry* e = find(space);
  if (!e) return;
  std::erase_if(e->credentials, [&](const URLCredential& c) { return c.user() == credential.user(); });
  // No other user is promoted. The space has no default until the next setCredential() or
  // setDefaultCredential() names one.
  if (e->hasDefault && e->defaultUser == credential.user()) e->hasDefault = false;
  // This may destroy the entry `e` points to, so it has to come last.
  if (e->credentials.empty()) std::erase_if(entries_, [&](const Entry& x) { return x.space == space; });
}

std::optional<URLCredential> CredentialStorage::defaultCredentialForProtectionSpace(
    const URLProtectionSpace& space) const {
  std::lock_guard lock(mutex_);
  const Entry* e = find(space);
  if (!e || !e->hasDefault) return std::nullopt;
  for (const auto& c : e->credentials) {
    if (c.user() == e->defaultUser) return c;
  }
  return std::nullopt;
}

void CredentialStorage::setDefaultCredential(const URLCredential& credential, const URLProtectionSpace& space) {
  // Runs before the lock below because setCredential() takes the same non-recursive mutex. It also
  // creates the entry if the space is new, which the find() below then picks up.
  setCredential(credential, space);
  std::lock_guard lock(mutex_);
  if (Entry* e = find(space)) {
    e->defaultUser = credential.user();
    // With persistence None nothing was stored above, so an entry that already exists ends up with
    // no default.
    e->hasDefault = credential.persistence() != URLCredential::Persistence::None;
  }
}

std::vector<URLProtectionSpace> CredentialStorage::allProtectionSpaces() const {
  std::lock_guard lock(mutex_);
  std::vector<URLProtectionSpace> spaces;
  for (const auto& e : entries_) spaces.push_back(e.space);
  return spaces;
}

void CredentialStorage::removeSessionCredentials() {
  std::lock_guard lock(mutex_);
  for (auto& e : entries_) {
    std::erase_if(e.credentials,
                  [](const URLCredential& c) { return c.persistence() == URLCredential::Persistence::ForSession; });
    // The default is cleared only if its user was among those just removed; a permanent default
    // survives.
    if (e.hasDefault && std::none_of(e.credentials.begin(), e.credentials.end(),
                                     [&](const URLCredential& c) { return c.user() == e.defaultUser; })) {
      e.hasDefault = false;
    }
  }
  // Emptied entries go after the loop, since erasing inside it would invalidate the iteration.
  std::erase_if(entries_, [](const Entry& e) { return e.credentials.empty(); });
}

void CredentialStorage::removeAll() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

}  // namespace platform::net
