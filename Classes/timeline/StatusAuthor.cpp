/*
 * Copies the author fields a status carries into a new UserAccount; the arguments are positional,
 * so the zero and empty ones must keep their places for the others to land right.
 */
#include "Classes/timeline/StatusAuthor.h"

namespace veltrin {

std::shared_ptr<UserAccount> StatusAuthor::accountOf(const MyStatus& s) {
  return std::make_shared<UserAccount>(platform::foundation::Value(0), s.screenname(), s.name(), s.pImageURL(),
                                       s.user_bio(), s.userUrl(), platform::graphics::Image(), DecodedText(), 0,
                                       DecodedText(), s.userLocation(), s.statusNumber(), s.favesCount(),
                                       s.followingNumber(), s.followerNumber(), s.userCreatedAt(), s.isVerified());
}

}  // namespace veltrin
