#pragma once
// What the rows of statuses and of search results build alike: the look they read from the shell, the
// name (tag 2), laid-out text (tag 1) and age (tag 3) views, the hidden state icons, and the reply button
// with the sheet of actions it opens.
#include <memory>
#include <string>
#include <vector>

#include "Classes/store/FrameSetterSource.h"
#include "platform/graphics/Color.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

namespace veltrin {

class MyUILabel;

class StatusRowViews {
 public:
  static constexpr const char* kReplyImage = "reply2.png";

  // The shell's look, or the defaults while no shell is installed.
  static int theme();
  static int fontSize();
  static platform::graphics::Color fontColor();
  static platform::graphics::Color highlightedFontColor();

  // Adds the name, text and age views of a row laid out `width` wide.
  static void addNameTextAndAge(platform::ui::View& content, double width);
  // A state icon, hidden until the row's status shows it.
  static std::shared_ptr<platform::ui::ImageView> iconView(const platform::ui::Rect& frame, const char* image, int mask,
                                                          int tag);
  // The reply button in the content's lower right corner (the caller connects it).
  static std::shared_ptr<platform::ui::Button> addReplyButton(platform::ui::View& content);

  // The name label, restyled for the look as it is now.
  static MyUILabel& restyleName(platform::ui::View& content);
  // The text `textHeight` high and the age, for a row laid out `width` wide.
  static void showTextAndAge(platform::ui::View& content, double width, double textHeight, const std::string& text,
                             std::weak_ptr<FrameSetterSource> source, const std::string& age);

  // Puts a sheet of `titles` in `sheet` and shows it from the reply button.
  static void showReplySheet(const std::shared_ptr<platform::ui::ActionSheetDelegate>& delegate,
                             const std::vector<std::string>& titles, std::shared_ptr<platform::ui::ActionSheet>& sheet,
                             platform::ui::Button& reply, platform::ui::View& content);
  // Takes a sheet that is still up away (index -1) and gives the reply button its image back.
  static void closeReplySheet(platform::ui::ActionSheet* sheet, platform::ui::Button& reply);

  // The first six entries of every reply sheet: reply, reply all, direct message, quoted retweet,
  // retweet, email. False for any other index.
  template <typename Delegate, typename Item>
  static bool runSharedReplyAction(Delegate& delegate, const std::shared_ptr<Item>& item, int buttonIndex) {
    switch (buttonIndex) {
      case 0: delegate.normalReplyWithStatus(item); return true;
      case 1: delegate.replyAllWithStatus(item); return true;
      case 2: delegate.dmTweetWithStatus(item); return true;
      case 3: delegate.retweetQuoteWithStatus(item); return true;
      case 4: delegate.retweetNormalWithStatus(item); return true;
      case 5: delegate.emailTweetWithStatus(item); return true;
      default: return false;
    }
  }
  static const std::vector<std::string>& sharedReplyTitles();
};

}  // namespace veltrin
