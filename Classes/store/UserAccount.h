#pragma once
// A user: an account signed in to the application (password, OAuth flag, token text and avatar image)
// or any profile the screens show. It reads no JSON: creators pass the values taken out of a user
// dictionary or a stored row.
#include <memory>
#include <string>

#include "Classes/store/DecodedText.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"

namespace veltrin {

class UserAccount {
 public:
  UserAccount() = default;
  // The designated initialiser. `profileImageURL` is the avatar address (stored with "_normal" made
  // "_bigger"), `image` the avatar picture of an application account. A missing bio or location and a
  // JSON-null website become empty texts; every other value is kept as given.
  UserAccount(platform::foundation::Value ID, DecodedText username, DecodedText name, DecodedText profileImageURL,
              DecodedText bio, DecodedText website, platform::graphics::Image image, DecodedText password,
              int oauthEnabled, DecodedText token_info, DecodedText location, int statusCount, int favesCount,
              int friends, int followers, DecodedText createdAt, int verified);

  // The user id as decoded (a decimal number); idValue() is its signed 64-bit value.
  const platform::foundation::Value& ID() const { return ID_; }
  void setID(platform::foundation::Value ID) { ID_ = std::move(ID); }
  long long idValue() const { return ID_.longLongValue(); }

  const DecodedText& username() const { return username_; }
  void setUsername(DecodedText value) { username_ = std::move(value); }
  const DecodedText& password() const { return password_; }
  void setPassword(DecodedText value) { password_ = std::move(value); }
  const DecodedText& name() const { return name_; }
  void setName(DecodedText value) { name_ = std::move(value); }
  const DecodedText& location() const { return location_; }
  void setLocation(DecodedText value) { location_ = std::move(value); }
  const DecodedText& bio() const { return bio_; }
  void setBio(DecodedText value) { bio_ = std::move(value); }
  // Writers keep what they are given: a URL set later keeps "_normal".
  const DecodedText& profileImageURL() const { return profileImageURL_; }
  void setProfileImageURL(DecodedText value) { profileImageURL_ = std::move(value); }
  const DecodedText& website() const { return website_; }
  void setWebsite(DecodedText value) { website_ = std::move(value); }
  const platform::graphics::Image& pImage() const { return pImage_; }
  void setPImage(platform::graphics::Image image) { pImage_ = std::move(image); }
  int followers() const { return followers_; }
  void setFollowers(int value) { followers_ = value; }
  int friends() const { return friends_; }
  void setFriends(int value) { friends_ = value; }
  int statusCount() const { return statusCount_; }
  void setStatusCount(int value) { statusCount_ = value; }
  const DecodedText& createdAt() const { return createdAt_; }
  void setCreatedAt(DecodedText value) { createdAt_ = std::move(value); }
  int favesCount() const { return favesCount_; }
  void setFavesCount(int value) { favesCount_ = value; }
  int oauthEnabled() const { return oauthEnabled_; }
  void setOauthEnabled(int value) { oauthEnabled_ = value; }
  const DecodedText& token_info() const { return token_info_; }
  void setToken_info(DecodedText value) { token_info_ = std::move(value); }
  int verified() const { return verified_; }
  void setVerified(int value) { verified_ = value; }

 private:
  platform::foundation::Value ID_;
  DecodedText username_;
  DecodedText password_;
  DecodedText name_;
  DecodedText location_;
  DecodedText bio_;
  DecodedText profileImageURL_;
  DecodedText website_;
  DecodedText createdAt_;
  int friends_ = 0;
  int followers_ = 0;
  int statusCount_ = 0;
  int favesCount_ = 0;
  platform::graphics::Image pImage_;
  int oauthEnabled_ = 0;
  DecodedText token_info_;
  int verified_ = 0;
};

}  // namespace veltrin
