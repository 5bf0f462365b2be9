/*
 * Turns confirmed replies into the follow, block and report flags and tells the caller whether to
 * store or remove the contact.
 */
#include "ProfileRelationship.h"

namespace veltrin {

void ProfileRelationship::relationshipArrived(const platform::foundation::Value& reply) {
  const platform::foundation::Value& relationship = reply["relationship"];
  iFollow = relationship["source"]["following"].boolValue();
  heFollow = relationship["target"]["following"].boolValue();
}

ProfileRelationship::ContactChange ProfileRelationship::followConfirmed(bool follow) {
  iFollow = follow;
  return iFollow ? ContactChange::Store : ContactChange::Remove;
}

ProfileRelationship::ContactChange ProfileRelationship::blockConfirmed() {
  // No direction is passed in, so the flag is flipped; calling this twice for one reply would undo
  // the change.
  iBlock = !iBlock;
  if (iBlock) {
    iFollow = heFollow = false;
    return ContactChange::Remove;
  }
  return ContactChange::Store;
}

ProfileRelationship::ContactChange ProfileRelationship::spamConfirmed() {
  reported = true;
  return ContactChange::Remove;
}

}  // namespace veltrin
