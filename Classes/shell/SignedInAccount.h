#pragma once
// What a sign-in does to the shared state once the service has answered with the user's profile, and
// what it must give back when the attempt fails or is abandoned before that: the account that was active.
#include <memory>
#include <optional>
#include <string>

#include "Classes/store/UserAccount.h"
#include "platform/foundation/Value.h"

namespace veltrin {

class VeltrinHDAppDelegate;

class SignedInAccount {
 public:
  // The active account as it was before an attempt made its own account active.
  struct Previous {
    std::shared_ptr<UserAccount> activeUser;
    std::optional<std::string> activeUsername;
    std::string activePassword;
    std::optional<std::string> myMentionString;
    int savedAccount = 0;
  };
  static Previous remember(const VeltrinHDAppDelegate& shared);
  static void restore(VeltrinHDAppDelegate& shared, const Previous& previous);

  // An account that is active only so the profile read is signed with its token.
  static std::shared_ptr<UserAccount> provisional(const std::string& screenName, const std::string& tokenText);

  // Stores the profile `user` as the newest account with its token, makes it active, forgets the old
  // account's lists and, when the data in memory belongs to someone else, tells every tab to start over.
  static void store(VeltrinHDAppDelegate& shared, const platform::foundation::Value& user, const std::string& password,
                    const std::string& tokenText, const std::string& screenName);
};

}  // namespace veltrin
