#pragma once
// The signed-in account's own profile: the stored record at once, refreshed from the service on every view
// load without storing the reply, with the buttons to the editor, the three retweet lists and list creation.
#include <memory>
#include <string>

#include "ProfileScreen.h"

namespace veltrin {

class MyProfileLarge : public ProfileScreen {
 public:
  static constexpr const char* kInterfaceFile = "MyProfileLarge";
  enum RetweetList : int { RetweetsByMe = 0, MyTweetsRetweeted = 1, RetweetsByOthers = 2 };

  // initWithUserObject: with the stored account.
  static std::shared_ptr<MyProfileLarge> createWithUserObject(std::shared_ptr<UserAccount> account);
  // initWithUserName:
  static std::shared_ptr<MyProfileLarge> createWithUserName(const std::string& screenName);

  MyProfileLarge();
  static void registerInterfaceFile();

  // --- Outlets of this screen alone
  std::shared_ptr<platform::ui::Button> ret1, ret2, ret3;
  std::shared_ptr<platform::ui::Button> nList;
  std::shared_ptr<platform::ui::Button> editButton;

  void viewDidLoad() override;
  void viewDidUnload() override;

  void editProfile();
  void showRetweetsByMe() { showRetweetList(RetweetsByMe); }
  void showMyRetweetsRetweeted() { showRetweetList(MyTweetsRetweeted); }
  void showOtherRetweets() { showRetweetList(RetweetsByOthers); }
  void createList();

 private:
  void showRetweetList(int which);

  // The retweet lists, made on first use and kept with their content.
  std::shared_ptr<platform::ui::ViewController> retweetLists_[3];
};

}  // namespace veltrin
