/*
 * Builds an account from values that are already decoded: the initialiser list moves in the id,
 * picture and most texts, then the body adjusts the avatar address, fills in absent texts and
 * stores the counts and flags.
 */
#include "Classes/store/UserAccount.h"

#include "Classes/store/AvatarURL.h"

namespace veltrin {

UserAccount::UserAccount(platform::foundation::Value ID, DecodedText username, DecodedText name,
                         DecodedText profileImageURL, DecodedText bio, DecodedText website,
                         platform::graphics::Image image, DecodedText password, int oauthEnabled,
                         DecodedText token_info, DecodedText location, int statusCount, int favesCount, int friends,
                         int followers, DecodedText createdAt, int verified)
    : ID_(std::move(ID)),
      username_(std::move(username)),
      password_(std::move(password)),
      name_(std::move(name)),
      location_(std::move(location)),
      bio_(std::move(bio)),
      website_(std::move(website)),
      createdAt_(std::move(createdAt)),
      pImage_(std::move(image)) {
  profileImageURL_ = biggerAvatarURL(profileImageURL);
  // Tests the member, not the parameter, which has been moved from by now.
  if (bio_.isMissing()) bio_ = DecodedText(std::string());
  // The test here is isNull, unlike isMissing for bio and location; exchanging them would change
  // which absent values become empty texts.
  if (website_.isNull()) website_ = DecodedText(std::string());
  if (location_.isMissing()) location_ = DecodedText(std::string());
  setFollowers(followers);
  setFriends(friends);
  setStatusCount(statusCount);
  setFavesCount(favesCount);
  setOauthEnabled(oauthEnabled);
  setToken_info(std::move(token_info));
  setVerified(verified);
}

}  // namespace veltrin
