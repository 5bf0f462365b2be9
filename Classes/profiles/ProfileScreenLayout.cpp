#include "ProfileScreenLayout.h"

#include "Classes/views/MyUILabel.h"
#include "platform/ui/BarButtonItem.h"

namespace veltrin {

using namespace platform::ui;
using platform::graphics::Font;

ProfileScreenLayout::ProfileScreenLayout(ProfileScreen& screen)
    : screen_(screen),
      view_(std::make_shared<View>(Rect(0, 0, kWidth, kHeight))),
      content_(std::make_shared<ScrollView>(Rect(0, 0, kWidth, kContentHeight))) {
  content_->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
  content_->setContentSize({kWidth, kContentHeight});
  content_->setAlwaysBounceVertical(true);
  view_->addSubview(content_);
  buildSharedContent();
}

std::shared_ptr<Label> ProfileScreenLayout::label(Rect frame, double size, bool bold) {
  auto l = std::make_shared<Label>(frame);
  l->setFont(bold ? Font::boldSystemFont(size) : Font::systemFont(size));
  l->setBackgroundColor({});
  content_->addSubview(l);
  return l;
}

std::shared_ptr<Label> ProfileScreenLayout::caption(Rect frame, const std::string& text, double size, bool centred) {
  auto l = label(frame, size, true);
  l->setText(text);
  if (centred) l->setTextAlignment(TextAlignment::Center);
  screen_.captions.push_back(l);
  return l;
}

std::shared_ptr<ActivityIndicator> ProfileScreenLayout::spinner(Rect frame) {
  auto s = std::make_shared<ActivityIndicator>(frame);
  s->setHidesWhenStopped(true);
  content_->addSubview(s);
  return s;
}

void ProfileScreenLayout::buildSharedContent() {
  ProfileScreen& s = screen_;
  s.avatarButton = button(Rect(20, 20, 72, 72), &ProfileScreen::getProfileImage);
  s.profileImage = std::make_shared<AsyncImageView>(Rect(20, 20, 72, 72));
  s.profileImage->setUserInteractionEnabled(false);
  content_->addSubview(s.profileImage);
  s.innerImage = std::make_shared<ImageView>(Rect(20, 20, 72, 72));
  s.innerImage->setUserInteractionEnabled(false);
  content_->addSubview(s.innerImage);
  s.name = label(Rect(106, 20, 360, 26), 20, true);
  s.screenname = label(Rect(106, 48, 360, 20), 15);
  s.verifieduser = std::make_shared<ImageView>(Rect(472, 22, 24, 24));
  content_->addSubview(s.verifieduser);
  s.website = button(Rect(106, 70, 360, 20), &ProfileScreen::showWebsite);
  s.userlocation = button(Rect(106, 92, 20, 20), &ProfileScreen::showLocation);
  s.locationName = button(Rect(128, 92, 338, 20), &ProfileScreen::showLocation);
  auto bio = std::make_shared<MyUILabel>(Rect(20, 116, 500, 60));
  bio->setNumberOfLines(4);
  bio->setFont(Font::systemFont(14));
  content_->addSubview(bio);
  s.bio = bio;

  s.statImage = std::make_shared<ImageView>(Rect(30, 184, 480, 88));
  content_->addSubview(s.statImage);
  s.followingnumberbutton = button(Rect(30, 184, 96, 88), &ProfileScreen::showFollowing);
  s.followers = button(Rect(126, 184, 96, 88), &ProfileScreen::showFollowers);
  s.tweets = button(Rect(222, 184, 96, 88), &ProfileScreen::showTweets);
  s.favorites = button(Rect(318, 184, 96, 88), &ProfileScreen::showFaves);
  s.mentions = button(Rect(414, 184, 96, 88), &ProfileScreen::showMentions);
  s.followingNumber = label(Rect(30, 200, 96, 24), 18, true);
  s.followerNumer = label(Rect(126, 200, 96, 24), 18, true);
  s.tweetNumber = label(Rect(222, 200, 96, 24), 18, true);
  s.favNumber = label(Rect(318, 200, 96, 24), 18, true);
  s.mentionsSymbol = label(Rect(414, 200, 96, 24), 18, true);
  s.mentionsSymbol->setText("@");
  for (const auto& count : {s.followingNumber, s.followerNumer, s.tweetNumber, s.favNumber, s.mentionsSymbol})
    count->setTextAlignment(TextAlignment::Center);
  // The counts' captions, under each count.
  const char* words[] = {"following", "followers", "tweets", "favorites", "mentions"};
  for (int i = 0; i < 5; ++i) caption(Rect(30 + 96 * i, 230, 96, 18), words[i], 13, true);
  s.loadingUser = spinner(Rect(260, 290, 20, 20));
  view_->addSubview(s.loadingUser);
}

void ProfileScreenLayout::finish(std::vector<std::shared_ptr<BarButtonItem>> items) {
  screen_.toolB = std::make_shared<Toolbar>(Rect(0, kHeight - kToolbarHeight, kWidth, kToolbarHeight));
  screen_.toolB->setAutoresizingMask(View::FlexibleWidth | View::FlexibleTopMargin);
  screen_.toolB->setItems(std::move(items));
  view_->addSubview(screen_.toolB);
  screen_.hiddenView = content_;
  screen_.setView(view_);
}

}  // namespace veltrin
