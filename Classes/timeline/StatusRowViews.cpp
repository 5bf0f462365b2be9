/*
 * Builds and refreshes the views shared by status rows. A row's name, text and age are created
 * once and afterwards found again by tag, so the adding methods must have run on a content view
 * before the restyling and filling ones. Fonts and colours are read from the installed shell at
 * each call, with fixed defaults when there is none. The reply sheet is opened from the row's
 * button, and the caller holds it so that it can be closed later.
 */
#include "Classes/timeline/StatusRowViews.h"

#include "Classes/store/SMTextView.h"
#include "Classes/timeline/TimelineAppServices.h"
#include "Classes/views/BundleImages.h"
#include "Classes/views/MyUILabel.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"

namespace veltrin {

namespace ui = platform::ui;
using platform::graphics::Color;

// The look comes from the shell when one is installed.
int StatusRowViews::theme() {
  auto* shell = TimelineAppServices::getDelegate();
  return shell ? shell->theTheme() : 0;
}

// The size is for the text; names are drawn 2 larger, so the default 18 gives a name of 20.
int StatusRowViews::fontSize() {
  auto* shell = TimelineAppServices::getDelegate();
  return shell ? shell->fontSize() : 18;
}

Color StatusRowViews::fontColor() {
  auto* shell = TimelineAppServices::getDelegate();
  return shell ? shell->CellFontColor() : Color::fromWhite(0.85);
}

Color StatusRowViews::highlightedFontColor() {
  auto* shell = TimelineAppServices::getDelegate();
  return shell ? shell->CellFontColor2() : Color::white();
}

// The tags are the contract with the later lookups: 1 text, 2 name, 3 age. With a width of 320 the
// text spans 102 to 260 and the age 260 to 316.
void StatusRowViews::addNameTextAndAge(ui::View& content, double width) {
  auto name = std::make_shared<MyUILabel>(ui::Rect(102, 10, width - 150, 38));
  name->setTag(2);
  name->setAutoresizingMask(ui::View::FlexibleRightMargin);
  name->setFont(platform::graphics::Font("HelveticaNeue-Bold", fontSize() + 2));
  name->setTextColor(fontColor());
  name->setHighlightedTextColor(highlightedFontColor());
  name->setBackgroundColor(Color::clear());
  content.addSubview(name);

  // Starts empty, without a source and at a placeholder height of 48; showTextAndAge supplies the
  // real values.
  auto text = std::make_shared<SMTextView>(ui::Rect(102, 40, width - 162, 48), std::string(),
                                           std::weak_ptr<FrameSetterSource>(), "Helvetica", fontSize());
  text->setTag(1);
  content.addSubview(text);

  auto age = std::make_shared<ui::Label>(ui::Rect(width - 60, 17, 56, 20));
  age->setTag(3);
  age->setFont(platform::graphics::Font("HelveticaNeue-Bold", 15));
  age->setTextAlignment(platform::graphics::TextAlignment::Right);
  age->setTextColor(Color::fromRGBA(111 / 255.0, 128 / 255.0, 168 / 255.0));
  age->setBackgroundColor(Color::clear());
  content.addSubview(age);
}

// The view comes back hidden and without a parent; the caller adds it and reveals it when the row
// needs it.
std::shared_ptr<ui::ImageView> StatusRowViews::iconView(const ui::Rect& frame, const char* image, int mask,
                                                                 int tag) {
  auto view = std::make_shared<ui::ImageView>(frame);
  view->setImage(BundleImages::named(image));
  view->setAutoresizingMask(mask);
  view->setTag(tag);
  view->setHidden(true);
  return view;
}

// The frame is worked out from the content's current bounds, so the content must have its size by
// now; the flexible left and top margins then hold the button to the bottom right corner.
std::shared_ptr<ui::Button> StatusRowViews::addReplyButton(ui::View& content) {
  const auto size = content.bounds().size;
  auto reply = std::make_shared<ui::Button>(ui::Rect(size.width - 60, size.height - 55, 72, 72));
  reply->setAutoresizingMask(ui::View::FlexibleLeftMargin | ui::View::FlexibleTopMargin);
  for (int state : {0, 1, 4}) reply->setImage(BundleImages::named(kReplyImage), state);
  content.addSubview(reply);
  return reply;
}

// The label must exist, as the lookup is used unchecked. The returned reference lets the caller
// set the text, and lasts only as long as the content view keeps the label.
MyUILabel& StatusRowViews::restyleName(ui::View& content) {
  auto name = content.viewWithTagAs<MyUILabel>(2);
  name->setFont(platform::graphics::Font("HelveticaNeue-Bold", fontSize() + 2));
  name->setTextColor(fontColor());
  name->setHighlightedTextColor(highlightedFontColor());
  return *name;
}

// The frames are computed again from the width, as neither view is given a resizing mask here; the
// text's height is measured by the caller. Both tags must already be present.
void StatusRowViews::showTextAndAge(ui::View& content, double width, double textHeight, const std::string& text,
                                    std::weak_ptr<FrameSetterSource> source, const std::string& age) {
  auto textView = content.viewWithTagAs<SMTextView>(1);
  textView->setFrame(ui::Rect(102, 40, width - 162, textHeight));
  textView->setString(text);
  textView->setStatus(std::move(source));
  auto ageLabel = content.viewWithTagAs<ui::Label>(3);
  ageLabel->setFrame(ui::Rect(width - 60, 17, 56, 20));
  ageLabel->setText(age);
}

// The order here is the order of the sheet's buttons, so a handler that goes by index must change
// along with it. The list is built once and shared by reference.
const std::vector<std::string>& StatusRowViews::sharedReplyTitles() {
  static const std::vector<std::string> titles{"Reply",   "Reply All",   "Direct Message", "Quoted Retweet (RT)",
                                               "Retweet", "Email Tweet"};
  return titles;
}

void StatusRowViews::showReplySheet(const std::shared_ptr<ui::ActionSheetDelegate>& delegate,
                                    const std::vector<std::string>& titles,
                                    std::shared_ptr<ui::ActionSheet>& sheet, ui::Button& reply,
                                    ui::View& content) {
  auto shown = std::make_shared<ui::ActionSheet>();
  shown->setDelegate(std::weak_ptr<ui::ActionSheetDelegate>(delegate));
  for (const auto& title : titles) shown->addButtonWithTitle(title);
  // The caller's pointer is set before the sheet is shown, so code running during the presentation
  // already finds it there.
  sheet = shown;
  shown->showFromRect(reply.frame(), &content, true);
  reply.setImage(BundleImages::named(kReplyImage), 0);
}

// A missing or hidden sheet is left alone, but the button's image is restored in either case.
// Index -1 stands for no button, and the caller's pointer is not cleared.
void StatusRowViews::closeReplySheet(ui::ActionSheet* sheet, ui::Button& reply) {
  if (sheet && sheet->isVisible()) sheet->dismissWithClickedButtonIndex(-1, true);
  reply.setImage(BundleImages::named(kReplyImage), 0);
}

}  // namespace veltrin
