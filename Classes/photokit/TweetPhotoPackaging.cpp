// The photo service's XML replies made into records: each reply's top elements are walked child by child,
// later values overwriting earlier ones; lists are rebuilt on each "List"; nested records are re-read
// from their own source as replies of their own.
#include <functional>
#include <string_view>

#include "Comment.h"
#include "DocumentRoot.h"
#include "Element.h"
#include "Favorite.h"
#include "Location.h"
#include "SocialFeedEvent.h"
#include "TweetPhoto.h"
#include "TweetPhotoDate.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/URL.h"
#include "platform/net/URLConnection.h"

namespace veltrin {
namespace {

namespace text = platform::foundation::text;
using ElementPtr = std::shared_ptr<Element>;
using Text = TweetPhoto::Text;

std::int32_t int32Of(Element& element) { return text::intValue(element.contentsText()); }
// Ids above 2^31 are common: read the whole 64-bit number (saturating).
std::int64_t int64Of(Element& element) { return text::longLongValue(element.contentsText()); }
bool flagOf(Element& element) { return text::boolValue(element.contentsText()); }
float floatOf(Element& element) { return text::floatValue(element.contentsText()); }
Text textOf(Element& element) { return element.contentsText(); }
Text decodedOf(Element& element) { return TweetPhoto::xmlDecode(element.contentsText()); }
Text ageTextOf(Element& element) {
  auto date = TweetPhoto::dateFromISO8601(element.contentsText());
  // An unreadable date reads as the platform's reference date, which formats to nothing.
  std::string age = date ? TweetPhoto::describeEventTimeStamp(*date) : "on (null)";
  return "Uploaded " + age;
}
std::string nested(const char* wrapper, Element& element) {
  return std::string("<") + wrapper + ">" + element.contentsSource() + "</" + wrapper + ">";
}

// Calls `read` for every direct child of every top element named `top`, in document order.
void walk(const Text& reply, const char* top, const std::function<void(const std::string&, const ElementPtr&)>& read) {
  if (!reply) return;
  std::shared_ptr<DocumentRoot> root = Element::parseXML(std::string_view(*reply));
  if (!root) return;
  for (const ElementPtr& element : root->selectElements(std::string(top))) {
    for (const ElementPtr& child : element->childElements()) read(child->key(), child);
  }
}

template <typename Item>
std::shared_ptr<std::vector<std::shared_ptr<Item>>> newList() {
  return std::make_shared<std::vector<std::shared_ptr<Item>>>();
}

std::vector<ElementPtr> itemsFromRoot(const ElementPtr& element, const char* name) {
  ElementPtr root = element;
  while (ElementPtr parent = root->parent()) root = parent;
  return root->selectElements(std::string(name));
}

// The picture of a profile: only web links, bounded in time and size; anything else leaves it absent.
std::optional<platform::foundation::Data> fetchPicture(const std::string& link) {
  auto url = platform::foundation::URL::parse(link);
  if (!url) return std::nullopt;
  std::string scheme = text::lowercase(url->scheme());
  if (scheme != "http" && scheme != "https") return std::nullopt;
  platform::net::URLRequest request(*url);
  request.setTimeoutInterval(TweetPhoto::kPictureTimeout);
  request.setOverallTimeoutInterval(TweetPhoto::kPictureTimeout);
  request.setMaximumResponseBytes(TweetPhoto::kMaximumPictureBytes);
  std::optional<platform::net::HTTPURLResponse> response;
  std::optional<platform::foundation::Error> error;
  auto body = platform::net::URLConnection::sendSynchronousRequest(request, &response, &error);
  if (!response || error) return std::nullopt;
  return body ? body : std::optional<platform::foundation::Data>(platform::foundation::Data());
}

}  // namespace

std::shared_ptr<Photo> TweetPhoto::packagePhoto(const Text& reply) {
  auto photo = std::make_shared<Photo>();
  walk(reply, "Photo", [&](const std::string& name, const ElementPtr& child) {
    Element& e = *child;
    if (name == "BigImageUrl") photo->setBigImageURL(textOf(e));
    else if (name == "CommentCount") photo->setCommentCount(int32Of(e));
    else if (name == "DetailsUrl") photo->setDetailsURL(textOf(e));
    else if (name == "GdAlias") photo->setGdAlias(int64Of(e));
    else if (name == "Id") photo->setPhotoId(int64Of(e));
    else if (name == "LargeImageUrl") photo->setLargeImageURL(textOf(e));
    else if (name == "Location") {
      auto location = std::make_shared<Location>();
      photo->setLocation(location);
      for (const ElementPtr& part : e.childElements()) {
        if (part->key() == "Latitude") location->setLatitude(floatOf(*part));
        else if (part->key() == "Longitude") location->setLongitude(floatOf(*part));
      }
    }
    else if (name == "MediumImageUrl") photo->setMediumImageURL(textOf(e));
    else if (name == "Message") photo->setMessage(decodedOf(e));
    else if (name == "Name") photo->setName(decodedOf(e));
    else if (name == "Next") photo->setNext(decodedOf(e));
    else if (name == "Previous") photo->setPrevious(decodedOf(e));
    else if (name == "LikedVotes") photo->setLikedVotes(int32Of(e));
    else if (name == "UnLikedVotes") photo->setUnlikedVotes(int32Of(e));
    else if (name == "ThumbnailUrl") photo->setThumbnailURL(textOf(e));
    else if (name == "TinyAlias") photo->setTinyAlias(int64Of(e));
    else if (name == "UploadDate") photo->setUploadDate(int64Of(e));
    else if (name == "UploadDateString") photo->setUploadDateString(ageTextOf(e));
    else if (name == "UserId") photo->setUserId(int64Of(e));
    else if (name == "Views") photo->setViews(int32Of(e));
    else if (name == "PhotoComments") photo->setPhotoComments(packageComments(nested("Comments", e)));
  });
  return photo;
}

std::shared_ptr<Photos> TweetPhoto::packagePhotos(const Text& reply) {
  auto photos = std::make_shared<Photos>();
  walk(reply, "Photos", [&](const std::string& name, const ElementPtr& child) {
    if (name == "Count") photos->setCount(int32Of(*child));
    else if (name == "StartIndex") photos->setStartIndex(int32Of(*child));
    else if (name == "List") {
      auto list = newList<Photo>();
      photos->setList(list);
      for (const ElementPtr& item : itemsFromRoot(child, "Photo")) list->push_back(packagePhoto(nested("Photo", *item)));
    }
  });
  return photos;
}

std::shared_ptr<Profile> TweetPhoto::packageProfile(const Text& reply) {
  auto profile = std::make_shared<Profile>();
  walk(reply, "Profile", [&](const std::string& name, const ElementPtr& child) {
    Element& e = *child;
    if (name == "Id") profile->setId(int64Of(e));
    else if (name == "Comments") profile->setComments(textOf(e));
    else if (name == "Description") profile->setDescription(textOf(e));
    else if (name == "Favorites") profile->setFavorites(textOf(e));
    else if (name == "FirstName") profile->setFirstName(textOf(e));
    else if (name == "Friends") profile->setFriends(textOf(e));
    else if (name == "Homepage") profile->setHomepage(textOf(e));
    else if (name == "MapTypeForProfile") profile->setMapTypeForProfile(textOf(e));
    else if (name == "Photos") profile->setPhotos(textOf(e));
    else if (name == "ProfileImage") {
      profile->setProfileImage(textOf(e));
      profile->setProfileImageData(fetchPicture(e.contentsText()));
    }
    else if (name == "ScreenName") profile->setScreenName(textOf(e));
    else if (name == "ServiceId") profile->setServiceId(int64Of(e));
    else if (name == "Settings") profile->setSettings(textOf(e));
    else if (name == "Views") profile->setViews(textOf(e));
  });
  return profile;
}

std::shared_ptr<Profiles> TweetPhoto::packageProfiles(const Text& reply) {
  auto profiles = std::make_shared<Profiles>();
  walk(reply, "Profiles", [&](const std::string& name, const ElementPtr& child) {
    if (name == "Count") profiles->setCount(int32Of(*child));
    else if (name == "StartIndex") profiles->setStartIndex(int32Of(*child));
    else if (name == "Filter") profiles->setFilter(textOf(*child));
    else if (name == "LinkedServices") profiles->setLinkedServices(textOf(*child));
    else if (name == "List") {
      auto list = newList<Profile>();
      profiles->setList(list);
      for (const ElementPtr& item : itemsFromRoot(child, "Profile")) {
        list->push_back(packageProfile(nested("Profile", *item)));
      }
    }
  });
  return profiles;
}

std::shared_ptr<Comments> TweetPhoto::packageComments(const Text& reply) {
  auto comments = std::make_shared<Comments>();
  walk(reply, "Comments", [&](const std::string& name, const ElementPtr& child) {
    if (name == "Count") comments->setCount(int32Of(*child));
    else if (name == "StartIndex") comments->setStartIndex(int32Of(*child));
    else if (name == "PhotoId") comments->setPhotoId(int64Of(*child));
    else if (name == "List") {
      auto list = newList<Comment>();
      comments->setList(list);
      for (const ElementPtr& item : itemsFromRoot(child, "Comment")) {
        auto comment = std::make_shared<Comment>();
        for (const ElementPtr& part : item->childElements()) {
          Element& e = *part;
          const std::string& key = e.key();
          if (key == "Date") comment->setDate(int64Of(e));
          else if (key == "DateString") comment->setDateString(textOf(e));
          else if (key == "Id") comment->setId(int64Of(e));
          else if (key == "ImageId") comment->setImageId(int64Of(e));
          else if (key == "Message") comment->setMessage(xmlDecode(xmlDecode(e.contentsText())));
          else if (key == "ProfileImage") comment->setProfileImage(decodedOf(e));
          else if (key == "ScreenName") comment->setScreenName(decodedOf(e));
          else if (key == "ProfileId") comment->setProfileId(int64Of(e));
        }
        list->push_back(comment);
      }
    }
  });
  return comments;
}

std::shared_ptr<Favorites> TweetPhoto::packageFavorites(const Text& reply) {
  auto favorites = std::make_shared<Favorites>();
  walk(reply, "Favorites", [&](const std::string& name, const ElementPtr& child) {
    if (name == "Count") favorites->setCount(int32Of(*child));
    else if (name == "StartIndex") favorites->setStartIndex(int32Of(*child));
    else if (name == "List") {
      auto list = newList<Favorite>();
      favorites->setList(list);
      for (const ElementPtr& item : child->selectElements(std::string("Favorite"))) {
        auto favorite = std::make_shared<Favorite>();
        for (const ElementPtr& part : item->childElements()) {
          Element& e = *part;
          const std::string& key = e.key();
          if (key == "FavoriteDate") favorite->setFavoriteDate(int64Of(e));
          else if (key == "FavoriteDateString") favorite->setFavoriteDateString(textOf(e));
          else if (key == "ImageId") favorite->setImageId(int64Of(e));
          else if (key == "UserId") favorite->setUserId(int64Of(e));
          else if (key == "Photo") favorite->setPhoto(packagePhoto(nested("Photo", e)));
        }
        list->push_back(favorite);
      }
    }
  });
  return favorites;
}

std::shared_ptr<TweetPhotoResponse> TweetPhoto::packageResponse(const Text& reply) {
  auto response = std::make_shared<TweetPhotoResponse>();
  walk(reply, "TweetPhotoResponse", [&](const std::string& name, const ElementPtr& child) {
    Element& e = *child;
    if (name == "Large") response->setLarge(textOf(e));
    else if (name == "MediaId") response->setMediaId(int64Of(e));
    else if (name == "MediaUrl") response->setMediaUrl(textOf(e));
    else if (name == "Medium") response->setMedium(textOf(e));
    else if (name == "Original") response->setOriginal(textOf(e));
    else if (name == "PhotoId") response->setPhotoId(int64Of(e));
    else if (name == "SessionKeyResponse") response->setSessionKeyResponse(textOf(e));
    else if (name == "Status") response->setStatus(textOf(e));
    else if (name == "Thumbnail") response->setThumbnail(textOf(e));
    else if (name == "UserId") response->setUserId(int64Of(e));
  });
  return response;
}

std::shared_ptr<Settings> TweetPhoto::packageSettings(const Text& reply) {
  auto settings = std::make_shared<Settings>();
  walk(reply, "ProfileSettings", [&](const std::string& name, const ElementPtr& child) {
    Element& e = *child;
    if (name == "DoNotTweetFavoritePhoto") settings->setDoNotTweetFavoritePhoto(flagOf(e));
    else if (name == "Email") settings->setEmail(textOf(e));
    else if (name == "HideViewingPatterns") settings->setHideViewingPatterns(flagOf(e));
    else if (name == "HideVotes") settings->setHideVotes(flagOf(e));
    else if (name == "MapType") settings->setMapType(textOf(e));
    else if (name == "PIN") settings->setPin(int64Of(e));
    else if (name == "ShortenUrl") settings->setShortenUrl(flagOf(e));
  });
  return settings;
}

std::shared_ptr<SocialFeed> TweetPhoto::packageSocialFeed(const Text& reply) {
  auto feed = std::make_shared<SocialFeed>();
  walk(reply, "SocialFeed", [&](const std::string& name, const ElementPtr& child) {
    if (name == "Filter") feed->setFilter(textOf(*child));
    else if (name == "Count") feed->setCount(int32Of(*child));
    else if (name == "StartIndex") feed->setStartIndex(int32Of(*child));
    else if (name == "List") {
      auto list = newList<SocialFeedEvent>();
      feed->setList(list);
      for (const ElementPtr& item : child->selectElements(std::string("SocialFeedEvent"))) {
        auto event = std::make_shared<SocialFeedEvent>();
        for (const ElementPtr& part : item->childElements()) {
          Element& e = *part;
          const std::string& key = e.key();
          if (key == "Content") event->setContent(decodedOf(e));
          else if (key == "Date") {
            auto date = std::make_shared<TweetPhotoDate>();
            event->setDate(date);
            for (const ElementPtr& datePart : e.childElements()) {
              if (datePart->key() == "UploadDate") date->setUploadDate(int64Of(*datePart));
              else if (datePart->key() == "UploadDateString") date->setUploadDateString(ageTextOf(*datePart));
            }
          }
          else if (key == "EventType") event->setEventType(textOf(e));
          else if (key == "ImageThumbnail") event->setImageThumbnail(textOf(e));
          else if (key == "PhotoId") event->setPhotoId(int64Of(e));
          else if (key == "User") event->setUser(packageProfile(nested("Profile", e)));
        }
        list->push_back(event);
      }
    }
  });
  return feed;
}

std::shared_ptr<VoteStatus> TweetPhoto::packageVoteStatus(const Text& reply) {
  auto status = std::make_shared<VoteStatus>();
  walk(reply, "VoteStatus", [&](const std::string& name, const ElementPtr& child) {
    if (name == "PhotoId") status->setPhotoId(int64Of(*child));
    else if (name == "UserId") status->setUserId(int64Of(*child));
    else if (name == "Status") status->setStatus(textOf(*child));
  });
  return status;
}

}  // namespace veltrin
