#pragma once
// Credentials by protection space, kept in memory for the process (session and "permanent" alike, since
// nothing here may be written in the clear).
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "URLCredential.h"
#include "URLProtectionSpace.h"

namespace platform::net {

class CredentialStorage {
 public:
  static CredentialStorage& shared();

  // Credentials of the space by user name.
  std::map<std::string, URLCredential> credentialsForProtectionSpace(const URLProtectionSpace& space) const;
  // Stores a credential (one with persistence None is not kept); the first one of a space becomes its default.
  void setCredential(const URLCredential& credential, const URLProtectionSpace& space);
  void removeCredential(const URLCredential& credential, const URLProtectionSpace& space);
  std::optional<URLCredential> defaultCredentialForProtectionSpace(const URLProtectionSpace& space) const;
  void setDefaultCredential(const URLCredential& credential, const URLProtectionSpace& space);
  std::vector<URLProtectionSpace> allProtectionSpaces() const;
  // Forgets the credentials kept for the session only.
  void removeSessionCredentials();
  void removeAll();

 private:
  struct Entry {
    URLProtectionSpace space;
    std::vector<URLCredential> credentials;
    std::string defaultUser;
    bool hasDefault = false;
  };
  Entry* find(const URLProtectionSpace& space);
  const Entry* find(const URLProtectionSpace& space) const;

  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
};

}  // namespace platform::net
