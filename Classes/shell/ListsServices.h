/*
 * Binds the list screens' service interface to the app delegate: the lists stay in the delegate
 * and are reached through a reference, while the load state is held here and lasts as long as this
 * object.
 */
#pragma once
// The shell's answer to what the list screens ask of it.
#include "Classes/lists/ListsAppServices.h"

namespace veltrin {

class VeltrinHDAppDelegate;

class ListsServices : public ListsAppServices {
 public:
  explicit ListsServices(VeltrinHDAppDelegate& owner) : owner_(owner) {}
  ListItems& userLists() override;
  UserListsLoads& userListsLoads() override { return loads_; }
  std::optional<ListItems>& activeUserLists() override;
  void pushTweet(platform::ui::ViewController& from, const std::shared_ptr<MyStatusMini>& status) override;
  void pushProfile(platform::ui::ViewController& from, const std::shared_ptr<UserAccount>& user) override;

 private:
  // Not owned: the delegate must outlive this object, since the list getters and the profile push
  // go through it.
  VeltrinHDAppDelegate& owner_;
  UserListsLoads loads_;
};

}  // namespace veltrin
