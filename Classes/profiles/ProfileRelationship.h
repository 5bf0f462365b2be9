#pragma once
// The signed-in user's relationship with a shown user, as both forms of another user's profile keep it.
// The flags move only on a reply the service confirmed; each confirmed change says what becomes of the
// user's row in the account's contacts.
#include "platform/foundation/Value.h"

namespace veltrin {

class ProfileRelationship {
 public:
  enum class ContactChange { None, Store, Remove };

  bool iFollow = false;
  bool heFollow = false;
  bool iBlock = false;
  bool reported = false;

  // A relationship reply: who follows whom.
  void relationshipArrived(const platform::foundation::Value& reply);
  // A follow (true) or an unfollow the service confirmed.
  ContactChange followConfirmed(bool follow);
  // A block or an unblock the service confirmed. A block ends the follow both ways and takes the user out
  // of the contacts; an unblock gives the contact back.
  ContactChange blockConfirmed();
  // A spam report the service confirmed: the user leaves the contacts.
  ContactChange spamConfirmed();
};

}  // namespace veltrin
