// The photo service's XML replies made into records: each reply's top elements are walked child by child,
// later values overwriting earlier ones; lists are rebuilt on each "List"; nested records are read as
// replies of their own, the nested element standing where their wrapper would.
#include <functional>
#include <string_view>

#include "Comment.h"
#include "DocumentRoot.h"
#include "Element.h"
#include "Favorite.h"
#include "Location.h"
#include "PictureFetcher.h"
#include "SocialFeedEvent.h"
#include "TweetPhoto.h"
#include "TweetPhotoDate.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/URL.h"
#include "platform/net/URLRequest.h"

namespace veltrin {
namespace {

namespace text = platform::foundation::text;
using ElementPtr = std::shared_ptr<Element>;
using Text = TweetPhoto::Text;

// Counts, start indexes and a photo's votes and views go through this 32-bit reader, while ids and
// numeric dates use int64Of. A new id field belongs with the latter, since its values may not fit
// here.
std::int32_t int32Of(Element& element) { return text::intValue(element.contentsText()); }
// Ids above 2^31 are common: read the whole 64-bit number (saturating).
std::int64_t int64Of(Element& element) { return text::longLongValue(element.contentsText()); }
bool flagOf(Element& element) { return text::boolValue(element.contentsText()); }
float floatOf(Element& element) { return text::floatValue(element.contentsText()); }
// Keeps the contents as the tree gives them. Links, status words and the profile's texts are read
// this way, while a photo's message and name go through decodedOf.
Text textOf(Element& element) { return element.contentsText(); }
Text decodedOf(Element& element) { return TweetPhoto::xmlDecode(element.contentsText()); }
// Replaces the service's ISO 8601 date by a sentence for display, so the original string is not
// kept in the record. An unreadable date still gives a text, "Uploaded on (null)", and the rest of
// the record is read as usual.
Text ageTextOf(Element& element) {
  auto date = TweetPhoto::dateFromISO8601(element.contentsText());
  // An unreadable date reads as the platform's reference date, which formats to nothing.
  std::string age = date ? TweetPhoto::describeEventTimeStamp(*date) : "on (null)";
  return "Uploaded " + age;
}
// A reply to walk: a whole document, or the element of a nested record standing in for the wrapper of the
// reply its source would make. Read in place, a nested record needs no second parse of what the tree
// already holds. The pictures of all the records of one reply come through one fetcher.
class ReplyScope {
 public:
  // Builds a scope over a tree of its own. Without a reply root_ stays null, select then finds
  // nothing, and the reader hands back a record with its starting values.
  static ReplyScope parse(const Text& reply, PictureFetcher& pictures) {
    ReplyScope scope(pictures);
    if (reply) scope.root_ = Element::parseXML(std::string_view(*reply));
    return scope;
  }

  // In place when the element's subtree is what its wrapped source would parse to; otherwise that source
  // parsed on its own.
  ReplyScope nested(const ElementPtr& element, const char* wrapper) const {
    // The fallback puts the element's contents between an opening and a closing wrapper tag and
    // parses that text. The resulting scope has its own tree in root_ and no top_, so select
    // treats it like a whole reply. The picture fetcher is passed on, so both ways share it.
    if (!readsAsWrapped(*element, wrapper)) {
      return parse(std::string("<") + wrapper + ">" + element->contentsSource() + "</" + wrapper + ">", *pictures_);
    }
    // Read in place, the scope just points at the element and root_ stays null. The readers take
    // such a scope as a temporary and are done with it inside the outer walk, while the outer
    // scope is still alive.
    ReplyScope scope(*pictures_);
    scope.top_ = element;
    // Example: a User element with an Id child of 5, nested as "Profile". Asked for "Profile",
    // select returns the User element, walk hands over its Id child, and profileFrom stores 5.
    scope.wrapper_ = wrapper;
    return scope;
  }

  PictureFetcher& pictures() const { return *pictures_; }

  // Every element of the reply named `name`, in document order.
  std::vector<ElementPtr> select(const char* name) const {
    // top_ tells the two kinds of scope apart. With neither top_ nor root_ set the result is an
    // empty vector, so the loop in walk does not run.
    if (!top_) return root_ ? root_->selectElements(std::string(name)) : std::vector<ElementPtr>();
    std::vector<ElementPtr> selected;
    if (wrapper_ == name) selected.push_back(top_);
    // nextElement runs on past the subtree into whatever follows, and the order check stops it
    // there. With top_ at order 4 and its last descendant at 9, elements 5 to 9 are tested and 10
    // ends the loop. Without the check one photo would collect the comments of the photos after
    // it.
    for (ElementPtr e = top_->nextElement(); e && e->documentOrder() <= top_->lastDescendantOrder(); e = e->nextElement()) {
      if (e->tagNameEquals(std::string_view(name))) selected.push_back(e);
    }
    return selected;
  }

 private:
  // The element's contents were ended by a closing tag (not cut off by the end of the text) and hold no
  // closing tag that would end the wrapper early: then the tree builder met there exactly what it would meet
  // inside the wrapper.
  static bool readsAsWrapped(const Element& element, std::string_view wrapper) {
    const MarkupText& source = element.source();
    // Empty contents take the fallback too, which then parses a bare pair of wrapper tags.
    // Refusing lengths of zero or less here also keeps a negative length out of the unsigned cast
    // below.
    if (!source || element.documentOrder() == 0 || element.contentsLength() <= 0) return false;
    // The contents start where the opening tag's range ends. Both offsets count UTF-16 units of
    // the source, not bytes of the reply.
    const std::size_t begin = element.range().end();
    const std::size_t end = begin + static_cast<std::size_t>(element.contentsLength());
    // The size test must come first, as it guards the two reads after it. With 20 units in the
    // source, an end of 18 lets units 18 and 19 be read, while an end of 19 returns before
    // touching unit 20.
    if (end + 2 > source->size() || (*source)[end] != u'<' || (*source)[end + 1] != u'/') return false;
    // An element that already bears the wrapper's name was parsed under the very tag the wrapper
    // would use, so its contents need no scan. A favorite's Photo takes this path.
    if (element.tagNameEquals(wrapper)) return true;
    // The searched text has no closing bracket, so it also matches longer names that begin with
    // the wrapper's. A User holding a ProfileImage closing tag is therefore refused for "Profile"
    // and parsed on its own; a match costs a second parse but loses no data.
    const std::u16string closing = u"</" + text::toUtf16(wrapper);
    return std::u16string_view(*source).substr(begin, end - begin).find(closing) == std::u16string_view::npos;
  }

  explicit ReplyScope(PictureFetcher& pictures) : pictures_(&pictures) {}

  // Not owned: the fetcher must outlive this scope and every scope nested from it.
  PictureFetcher* pictures_;
  // At most one of root_ and top_ is set: root_ for a parsed text, top_ for an element read in
  // place. wrapper_ has a meaning only together with top_.
  std::shared_ptr<DocumentRoot> root_;
  ElementPtr top_;
  std::string wrapper_;
};

// Calls `read` for every direct child of every top element named `top`, in document order.
void walk(const ReplyScope& reply, const char* top,
          const std::function<void(const std::string&, const ElementPtr&)>& read) {
  // Several elements of the same name all feed the one record, so with two Photo elements in a
  // reply the second's values win where both give them. Elements of that name lying inside another
  // one are visited as well.
  for (const ElementPtr& element : reply.select(top)) {
    for (const ElementPtr& child : element->childElements()) read(child->key(), child);
  }
}

template <typename Item>
std::shared_ptr<std::vector<std::shared_ptr<Item>>> newList() {
  return std::make_shared<std::vector<std::shared_ptr<Item>>>();
}

// The picture of a profile: only web links, bounded in time and size; anything else leaves it absent.
std::optional<platform::foundation::Data> fetchPicture(const std::string& link, PictureFetcher& pictures) {
  // A link that does not parse or has another scheme returns before a request is made. The profile
  // then keeps its link and has no picture data.
  auto url = platform::foundation::URL::parse(link);
  if (!url) return std::nullopt;
  // Schemes are compared in lower case because URL schemes ignore case, so a link written with
  // "HTTP" is accepted.
  std::string scheme = text::lowercase(url->scheme());
  if (scheme != "http" && scheme != "https") return std::nullopt;
  platform::net::URLRequest request(*url);
  request.setTimeoutInterval(TweetPhoto::kPictureTimeout);
  request.setOverallTimeoutInterval(TweetPhoto::kPictureTimeout);
  request.setMaximumResponseBytes(TweetPhoto::kMaximumPictureBytes);
  // The picture comes back as the return value, so the reader waits here. Packaging a list of
  // profiles or feed events takes as long as its picture fetches do, which matters to the thread
  // that calls it.
  return pictures.fetch(request);
}

// photoFrom is defined ahead of commentsFrom but calls it, so this declaration has to stand before
// both.
std::shared_ptr<Comments> commentsFrom(const ReplyScope& reply);
std::shared_ptr<Profile> profileFrom(const ReplyScope& reply);

// Returns a record even when the reply has no Photo, with its fields untouched. Names are compared
// exactly, case included, and unknown ones are skipped, so new elements from the service do no
// harm. PhotoComments is read as a reply of its own through commentsFrom, which reads no photos,
// so the nesting ends there.
std::shared_ptr<Photo> photoFrom(const ReplyScope& reply) {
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
      // A fresh location is made for each Location element and attached before its parts are read.
      // If only Latitude arrives, the longitude keeps the value a new Location starts with, and
      // not one from an earlier element.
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
    else if (name == "PhotoComments") photo->setPhotoComments(commentsFrom(reply.nested(child, "Comments")));
  });
  return photo;
}

std::shared_ptr<Photos> photosFrom(const ReplyScope& reply) {
  auto photos = std::make_shared<Photos>();
  walk(reply, "Photos", [&](const std::string& name, const ElementPtr& child) {
    if (name == "Count") photos->setCount(int32Of(*child));
    else if (name == "StartIndex") photos->setStartIndex(int32Of(*child));
    else if (name == "List") {
      auto list = newList<Photo>();
      photos->setList(list);
      // The search covers the whole scope and not just this List, so a Photo outside the List is
      // taken too. Each item gets its own nested scope, which keeps its comments apart from those
      // of its neighbours.
      for (const ElementPtr& item : reply.select("Photo")) list->push_back(photoFrom(reply.nested(item, "Photo")));
    }
  });
  return photos;
}

std::shared_ptr<Profile> profileFrom(const ReplyScope& reply) {
  auto profile = std::make_shared<Profile>();
  walk(reply, "Profile", [&](const std::string& name, const ElementPtr& child) {
    Element& e = *child;
    // Comments, Favorites, Friends, Photos and Views are kept as text here, although a photo's own
    // counts are numbers. Code that calculates with them has to convert them first.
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
      // The link is stored before the fetch and stays even if the fetch yields nothing. A second
      // ProfileImage replaces both values, so link and picture data come from the same element.
      profile->setProfileImage(textOf(e));
      profile->setProfileImageData(fetchPicture(e.contentsText(), reply.pictures()));
    }
    else if (name == "ScreenName") profile->setScreenName(textOf(e));
    else if (name == "ServiceId") profile->setServiceId(int64Of(e));
    else if (name == "Settings") profile->setSettings(textOf(e));
    else if (name == "Views") profile->setViews(textOf(e));
  });
  return profile;
}

std::shared_ptr<Profiles> profilesFrom(const ReplyScope& reply) {
  auto profiles = std::make_shared<Profiles>();
  walk(reply, "Profiles", [&](const std::string& name, const ElementPtr& child) {
    if (name == "Count") profiles->setCount(int32Of(*child));
    else if (name == "StartIndex") profiles->setStartIndex(int32Of(*child));
    else if (name == "Filter") profiles->setFilter(textOf(*child));
    else if (name == "LinkedServices") profiles->setLinkedServices(textOf(*child));
    else if (name == "List") {
      auto list = newList<Profile>();
      profiles->setList(list);
      // Every profile with a web link for its image causes a fetch while the list is being built,
      // all through the fetcher of this reply.
      for (const ElementPtr& item : reply.select("Profile")) list->push_back(profileFrom(reply.nested(item, "Profile")));
    }
  });
  return profiles;
}

// Serves both a reply of its own and the PhotoComments of a photo. Count is the service's number
// and is not compared with the list, so the two may differ when a reply carries one page of a
// longer listing.
std::shared_ptr<Comments> commentsFrom(const ReplyScope& reply) {
  auto comments = std::make_shared<Comments>();
  walk(reply, "Comments", [&](const std::string& name, const ElementPtr& child) {
    if (name == "Count") comments->setCount(int32Of(*child));
    else if (name == "StartIndex") comments->setStartIndex(int32Of(*child));
    else if (name == "PhotoId") comments->setPhotoId(int64Of(*child));
    else if (name == "List") {
      auto list = newList<Comment>();
      comments->setList(list);
      // Inside a photo's PhotoComments the scope is that element alone, so this search finds that
      // photo's comments and no others.
      for (const ElementPtr& item : reply.select("Comment")) {
        auto comment = std::make_shared<Comment>();
        for (const ElementPtr& part : item->childElements()) {
          Element& e = *part;
          const std::string& key = e.key();
          // Message passes through xmlDecode twice, ProfileImage and ScreenName once. Text that
          // arrives as &amp;lt; becomes &lt; in the first pass and a plain less-than sign in the
          // second. The ProfileImage link is just stored; no picture is fetched for a comment.
          if (key == "Date") comment->setDate(int64Of(e));
          else if (key == "DateString") comment->setDateString(textOf(e));
          else if (key == "Id") comment->setId(int64Of(e));
          else if (key == "ImageId") comment->setImageId(int64Of(e));
          else if (key == "Message") comment->setMessage(TweetPhoto::xmlDecode(TweetPhoto::xmlDecode(e.contentsText())));
          else if (key == "ProfileImage") comment->setProfileImage(decodedOf(e));
          else if (key == "ScreenName") comment->setScreenName(decodedOf(e));
          else if (key == "ProfileId") comment->setProfileId(int64Of(e));
        }
        // A Comment without any known part is still added, with its starting values, so the list
        // has one entry for each Comment element.
        list->push_back(comment);
      }
    }
  });
  return comments;
}

std::shared_ptr<Favorites> favoritesFrom(const ReplyScope& reply) {
  auto favorites = std::make_shared<Favorites>();
  walk(reply, "Favorites", [&](const std::string& name, const ElementPtr& child) {
    if (name == "Count") favorites->setCount(int32Of(*child));
    else if (name == "StartIndex") favorites->setStartIndex(int32Of(*child));
    else if (name == "List") {
      auto list = newList<Favorite>();
      favorites->setList(list);
      // Unlike the photo, profile and comment lists, this one searches below the List element
      // itself, so a Favorite elsewhere in the reply is left out.
      for (const ElementPtr& item : child->selectElements(std::string("Favorite"))) {
        auto favorite = std::make_shared<Favorite>();
        for (const ElementPtr& part : item->childElements()) {
          Element& e = *part;
          const std::string& key = e.key();
          // FavoriteDateString stays as the service wrote it, whereas a photo's UploadDateString
          // becomes an "Uploaded" sentence. A favorite without a Photo element keeps its photo
          // field as it was created.
          if (key == "FavoriteDate") favorite->setFavoriteDate(int64Of(e));
          else if (key == "FavoriteDateString") favorite->setFavoriteDateString(textOf(e));
          else if (key == "ImageId") favorite->setImageId(int64Of(e));
          else if (key == "UserId") favorite->setUserId(int64Of(e));
          else if (key == "Photo") favorite->setPhoto(photoFrom(reply.nested(part, "Photo")));
        }
        list->push_back(favorite);
      }
    }
  });
  return favorites;
}

// A reply with another top element, such as an error document, gives a record with nothing filled
// in. Callers have to look at the fields to tell whether an upload was answered, as the returned
// pointer is not null either way.
std::shared_ptr<TweetPhotoResponse> responseFrom(const ReplyScope& reply) {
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

std::shared_ptr<Settings> settingsFrom(const ReplyScope& reply) {
  auto settings = std::make_shared<Settings>();
  // The element is called "ProfileSettings", not "Settings" like the record.
  walk(reply, "ProfileSettings", [&](const std::string& name, const ElementPtr& child) {
    Element& e = *child;
    // PIN is read as a number, so leading zeros are lost: 0042 is stored as 42.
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

std::shared_ptr<SocialFeed> socialFeedFrom(const ReplyScope& reply) {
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
            // UploadDate keeps the service's number, while UploadDateString is turned into the
            // "Uploaded" sentence. A Date element with neither still gives the event a date
            // object, with zero and no text.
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
          else if (key == "User") event->setUser(profileFrom(reply.nested(part, "Profile")));
        }
        // By now the event's User has been read as a Profile, its picture included, so the loop
        // moves on to the next event after that fetch has ended.
        list->push_back(event);
      }
    }
  });
  return feed;
}

std::shared_ptr<VoteStatus> voteStatusFrom(const ReplyScope& reply) {
  auto status = std::make_shared<VoteStatus>();
  walk(reply, "VoteStatus", [&](const std::string& name, const ElementPtr& child) {
    if (name == "PhotoId") status->setPhotoId(int64Of(*child));
    else if (name == "UserId") status->setUserId(int64Of(*child));
    else if (name == "Status") status->setStatus(textOf(*child));
  });
  return status;
}

// The record a whole reply makes, its pictures fetched for this reply alone.
template <typename Record>
std::shared_ptr<Record> packaged(const Text& reply, std::shared_ptr<Record> (*read)(const ReplyScope&)) {
  // Declared ahead of the scope because the scope and those nested from it keep a plain pointer to
  // it. The records hold no such pointer, so they may outlive the fetcher.
  PictureFetcher pictures;
  return read(ReplyScope::parse(reply, pictures));
}

}  // namespace

// Like the nine functions after it, this returns a record and not null, even for an absent reply.
// Record is deduced from the reader, so pairing a function with the wrong reader fails to compile.
std::shared_ptr<Photo> TweetPhoto::packagePhoto(const Text& reply) { return packaged(reply, photoFrom); }
std::shared_ptr<Photos> TweetPhoto::packagePhotos(const Text& reply) { return packaged(reply, photosFrom); }
std::shared_ptr<Profile> TweetPhoto::packageProfile(const Text& reply) { return packaged(reply, profileFrom); }
std::shared_ptr<Profiles> TweetPhoto::packageProfiles(const Text& reply) { return packaged(reply, profilesFrom); }
std::shared_ptr<Comments> TweetPhoto::packageComments(const Text& reply) { return packaged(reply, commentsFrom); }
std::shared_ptr<Favorites> TweetPhoto::packageFavorites(const Text& reply) { return packaged(reply, favoritesFrom); }
std::shared_ptr<TweetPhotoResponse> TweetPhoto::packageResponse(const Text& reply) { return packaged(reply, responseFrom); }
std::shared_ptr<Settings> TweetPhoto::packageSettings(const Text& reply) { return packaged(reply, settingsFrom); }
std::shared_ptr<SocialFeed> TweetPhoto::packageSocialFeed(const Text& reply) { return packaged(reply, socialFeedFrom); }
std::shared_ptr<VoteStatus> TweetPhoto::packageVoteStatus(const Text& reply) { return packaged(reply, voteStatusFrom); }

}  // namespace veltrin
