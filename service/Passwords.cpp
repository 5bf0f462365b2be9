/*
 * Compares salted password hashes; a user without a stored hash is matched by no password.
 */
#include "Passwords.h"

#include "Crypto.h"

namespace veltrin::service {

bool Passwords::matches(const UserRecord& user, const std::string& password) {
  return !user.passwordHash.empty() &&
         Crypto::constantTimeEquals(Crypto::passwordHash(password, user.passwordSalt), user.passwordHash);
}

}  // namespace veltrin::service
