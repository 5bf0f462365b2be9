/*
 * Builds the views both profile screens share, stores them in the screen's outlets and hands over
 * the finished view tree. Constructing the layout creates the shared part; the screen then adds
 * its own views through label, caption, spinner and button, and calls finish last, since that
 * measures what has been added. Frames are given in content coordinates throughout, because the
 * details view sits at the content's origin.
 */
#include "ProfileScreenLayout.h"

#include <algorithm>

#include "Classes/views/MyUILabel.h"
#include "platform/ui/BarButtonItem.h"

namespace veltrin {

using namespace platform::ui;
using platform::graphics::Font;

// The screen must already be held by a shared pointer here: button() adds its target only when
// sharedAs yields one, so otherwise the shared buttons would be built without an action.
ProfileScreenLayout::ProfileScreenLayout(ProfileScreen& screen)
    : screen_(screen),
      view_(std::make_shared<View>(Rect(0, 0, kWidth, kHeight))),
      content_(std::make_shared<ScrollView>(Rect(0, 0, kWidth, kContentHeight))),
      details_(std::make_shared<View>(Rect(0, 0, kWidth, kContentHeight))) {
  content_->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
  content_->setContentSize({kWidth, kContentHeight});
  content_->setAlwaysBounceVertical(true);
  view_->addSubview(content_);
  details_->setAutoresizingMask(View::FlexibleWidth);
  content_->addSubview(details_);
  buildSharedContent();
}

// With `on`, the frame is rebased to that view: a spinner at (300, 290) on a button at (20, 282)
// gets the origin (280, 8). This works only if `on` lies directly in the details and already has
// its final frame.
void ProfileScreenLayout::place(const std::shared_ptr<View>& view, Rect frame, const std::shared_ptr<View>& on) {
  if (on) frame.origin = {frame.minX() - on->frame().minX(), frame.minY() - on->frame().minY()};
  view->setFrame(frame);
  (on ? on : details_)->addSubview(view);
}

std::shared_ptr<Label> ProfileScreenLayout::label(Rect frame, double size, bool bold, const std::shared_ptr<View>& on) {
  auto l = std::make_shared<Label>(frame);
  l->setFont(bold ? Font::boldSystemFont(size) : Font::systemFont(size));
  l->setBackgroundColor({});
  place(l, frame, on);
  return l;
}

std::shared_ptr<Label> ProfileScreenLayout::caption(Rect frame, const std::string& text, double size, bool centred,
                                                    const std::shared_ptr<View>& on) {
  auto l = label(frame, size, true, on);
  l->setText(text);
  if (centred) l->setTextAlignment(TextAlignment::Center);
  screen_.captions.push_back(l);
  return l;
}

std::shared_ptr<ActivityIndicator> ProfileScreenLayout::spinner(Rect frame, const std::shared_ptr<View>& on) {
  auto s = std::make_shared<ActivityIndicator>(frame);
  s->setHidesWhenStopped(true);
  place(s, frame, on);
  return s;
}

void ProfileScreenLayout::buildSharedContent() {
  ProfileScreen& s = screen_;
  s.profileImage = ProfileScreen::makeProfileImage(Rect(20, 20, 72, 72));
  s.profileImage->setUserInteractionEnabled(false);
  details_->addSubview(s.profileImage);
  s.innerImage = std::make_shared<ImageView>(Rect(20, 20, 72, 72));
  s.innerImage->setUserInteractionEnabled(false);
  details_->addSubview(s.innerImage);
  // The avatar's tap target lies over its picture.
  s.avatarButton = button(Rect(20, 20, 72, 72), &ProfileScreen::getProfileImage);
  // label() first puts both names into the details; adding them to the content below moves them
  // out, as a view has one parent, so they stay visible when the details are hidden.
  s.name = label(Rect(106, 20, 360, 26), 20, true);
  s.screenname = label(Rect(106, 48, 360, 20), 15);
  // The names say "Loading..." and whom it loads while the details wait for the user.
  content_->addSubview(s.name);
  content_->addSubview(s.screenname);
  s.verifieduser = std::make_shared<ImageView>(Rect(472, 22, 24, 24));
  details_->addSubview(s.verifieduser);
  s.website = button(Rect(106, 70, 360, 20), &ProfileScreen::showWebsite);
  s.userlocation = button(Rect(106, 92, 20, 20), &ProfileScreen::showLocation);
  s.locationName = button(Rect(128, 92, 338, 20), &ProfileScreen::showLocation);
  // The place reads from its pin on, like the lines above it.
  s.locationName->setContentHorizontalAlignment(Control::HorizontalAlignment::Left);
  auto bio = std::make_shared<MyUILabel>(Rect(20, 116, 500, 60));
  bio->setNumberOfLines(4);
  bio->setFont(Font::systemFont(14));
  bio->setBackgroundColor({});
  details_->addSubview(bio);
  s.bio = bio;

  // The counts on the statistics picture's two-by-two grid, each over its caption; the mentions beside it.
  s.statImage = std::make_shared<ImageView>(Rect(30, 184, 384, 88));
  details_->addSubview(s.statImage);
  // The pointers address the screen's own outlets, so the loop below fills those rather than
  // copies.
  struct Cell {
    std::shared_ptr<Button>* button;
    void (ProfileScreen::*action)();
    std::shared_ptr<Label>* count;
    const char* caption;
    Rect frame;
  };
  const Cell cells[] = {
      {&s.followingnumberbutton, &ProfileScreen::showFollowing, &s.followingNumber, "following", Rect(30, 184, 192, 44)},
      {&s.followers, &ProfileScreen::showFollowers, &s.followerNumer, "followers", Rect(222, 184, 192, 44)},
      {&s.tweets, &ProfileScreen::showTweets, &s.tweetNumber, "tweets", Rect(30, 228, 192, 44)},
      {&s.favorites, &ProfileScreen::showFaves, &s.favNumber, "favorites", Rect(222, 228, 192, 44)},
      {&s.mentions, &ProfileScreen::showMentions, &s.mentionsSymbol, "mentions", Rect(414, 184, 96, 88)},
  };
  // Each cell's tap target lies over its count and caption.
  for (const Cell& cell : cells) {
    // Centres the count and caption pair in its cell. The 44-high cell at 184 gives 185, with the
    // caption at 208; the 88-high mentions cell gives 207 and 230.
    const double top = cell.frame.minY() + (cell.frame.height() - 42) / 2;
    *cell.count = label(Rect(cell.frame.minX(), top, cell.frame.width(), 24), 18, true);
    (*cell.count)->setTextAlignment(TextAlignment::Center);
    caption(Rect(cell.frame.minX(), top + 23, cell.frame.width(), 18), cell.caption, 13, true);
    *cell.button = button(cell.frame, cell.action);
    (*cell.button)->setAccessibilityLabel(cell.caption);
  }
  s.mentionsSymbol->setText("@");
  s.loadingUser = spinner(Rect(260, 290, 20, 20));
  // Added to the outer view, so it neither scrolls with the content nor disappears with the hidden
  // details.
  view_->addSubview(s.loadingUser);
}

void ProfileScreenLayout::finish(std::vector<std::shared_ptr<BarButtonItem>> items) {
  screen_.toolB = std::make_shared<Toolbar>(Rect(0, kHeight - kToolbarHeight, kWidth, kToolbarHeight));
  screen_.toolB->setAutoresizingMask(View::FlexibleWidth | View::FlexibleTopMargin);
  screen_.toolB->setItems(std::move(items));
  view_->addSubview(screen_.toolB);
  double bottom = kContentHeight;
  // Starting at 576, the height grows only for a view ending below 566: one ending at 600 gives
  // 610. Only direct subviews count, so anything riding on a button must stay within it.
  for (const auto& view : details_->subviews()) bottom = std::max(bottom, view->frame().maxY() + kBottomMargin);
  details_->setFrame(Rect(0, 0, kWidth, bottom));
  content_->setContentSize({kWidth, bottom});
  screen_.hiddenView = details_;
  screen_.setView(view_);
}

}  // namespace veltrin
