#pragma once
// What the list screens need of the application shell beyond the timeline's services: the shared list
// caches and the screens of other folders they open. The shell implements it and installs itself at
// launch; tests install a recording fake. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/store/ListItem.h"

namespace platform::ui {
class ViewController;
}

namespace veltrin {

class MyStatusMini;

using ListItems = std::vector<std::shared_ptr<ListItem>>;

// Which loads of the shared userLists have answered, and for which account.
struct UserListsLoads {
  std::string account;
  bool own = false;
  bool followed = false;
};

class ListsAppServices {
 public:
  virtual ~ListsAppServices() = default;

  static ListsAppServices* getDelegate();
  static void setDelegate(ListsAppServices* delegate);

  // The active account's own lists, then the lists it follows, as the picker and the overview loaded them.
  virtual ListItems& userLists() = 0;
  virtual UserListsLoads& userListsLoads() = 0;
  // The active account's own lists; nullopt while they have not been fetched.
  virtual std::optional<ListItems>& activeUserLists() = 0;

  // --- screens of other folders (each optional for the shell)
  virtual void pushTweet(platform::ui::ViewController& /*from*/, const std::shared_ptr<MyStatusMini>& /*status*/) {}
  // Pushes the profile of a user (the active account's own profile when it is the active account).
  virtual void pushProfile(platform::ui::ViewController& /*from*/, const std::shared_ptr<UserAccount>& /*user*/) {}
  // Presents a new-tweet composer over `from`, animated; by default the timelines' composer.
  virtual void openComposer(platform::ui::ViewController& from);
};

}  // namespace veltrin
