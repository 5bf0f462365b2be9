/*
 * Fills a ListItem from one decoded list dictionary and builds its owner from the nested "user"
 * dictionary. The list's own counts and ID are kept as decoded values, while the owner's counts
 * are turned into integers.
 */
#include "Classes/store/ListItem.h"

namespace veltrin {

using platform::foundation::Value;

ListItem::ListItem(const Value& list)
    : name_(DecodedText::fromMember(list, "name")),
      fullname_(DecodedText::fromMember(list, "full_name")),
      description_(DecodedText::fromMember(list, "description")),
      slug_(DecodedText::fromMember(list, "slug")),
      subscribers_(list["subscriber_count"]),
      members_(list["member_count"]),
      ID_(list["id"]),
      mode_(DecodedText::fromMember(list, "mode")) {
  const Value& user = list["user"];
  // The arguments go by position, so the empty image, texts and 0 hold places for which nothing is
  // read here. An item built this way has an owner object; a default-constructed one has a null
  // owner().
  owner_ = std::make_shared<UserAccount>(
      user["id"], DecodedText::fromMember(user, "screen_name"), DecodedText::fromMember(user, "name"),
      DecodedText::fromMember(user, "profile_image_url"), DecodedText::fromMember(user, "description"),
      DecodedText::fromMember(user, "url"), platform::graphics::Image(), DecodedText(), 0, DecodedText(),
      DecodedText::fromMember(user, "location"), user["statuses_count"].intValue(),
      user["favourites_count"].intValue(), user["friends_count"].intValue(), user["followers_count"].intValue(),
      DecodedText::fromMember(user, "created_at"), user["verified"].intValue());
}

}  // namespace veltrin
