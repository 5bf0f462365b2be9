#pragma once
// One list of the service, from a list dictionary of a decoded reply; its owner is a UserAccount.
#include <memory>

#include "Classes/store/DecodedText.h"
#include "Classes/store/UserAccount.h"
#include "platform/foundation/Value.h"

namespace veltrin {

class ListItem {
 public:
  ListItem() = default;
  // Keeps the list's members as decoded; the owner comes from its "user" dictionary.
  explicit ListItem(const platform::foundation::Value& list);

  // The list's name as its owner wrote it (the slug is the service's form of it).
  const DecodedText& name() const { return name_; }
  void setName(DecodedText value) { name_ = std::move(value); }
  const DecodedText& slug() const { return slug_; }
  void setSlug(DecodedText value) { slug_ = std::move(value); }
  const DecodedText& fullname() const { return fullname_; }
  void setFullname(DecodedText value) { fullname_ = std::move(value); }
  const DecodedText& description() const { return description_; }
  void setDescription(DecodedText value) { description_ = std::move(value); }
  const DecodedText& mode() const { return mode_; }
  void setMode(DecodedText value) { mode_ = std::move(value); }
  const platform::foundation::Value& subscribers() const { return subscribers_; }
  const platform::foundation::Value& members() const { return members_; }
  const platform::foundation::Value& ID() const { return ID_; }
  const std::shared_ptr<UserAccount>& owner() const { return owner_; }

 private:
  DecodedText name_;
  DecodedText fullname_;
  DecodedText description_;
  DecodedText slug_;
  platform::foundation::Value subscribers_;
  platform::foundation::Value members_;
  platform::foundation::Value ID_;
  DecodedText mode_;
  std::shared_ptr<UserAccount> owner_;
};

}  // namespace veltrin
