#include "CustomLoginPopup.h"

#include "platform/ui/InterfaceFile.h"

namespace veltrin {

using platform::ui::Rect;
using platform::ui::View;

namespace {

constexpr double kButtonHeight = 36;

}  // namespace

// The page: a scroll view over the whole sheet holding the content view, which holds the web view and,
// below it, the sign-in button (a line telling where to sign in; the page's own form does the signing).
const platform::ui::InterfaceFile::Registration kCustomLoginPopupInterface(
    CustomLoginPopup::kInterfaceFile, [](platform::ui::Responder* owner) -> platform::ui::InterfaceFile::Objects {
      auto* sheet = dynamic_cast<TwitterLoginPopup*>(owner);
      if (!sheet) return {};
      const Rect page(0, 0, 768, 960);
      auto root = std::make_shared<View>(page);
      root->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
      // The sheet's ground, white as the page: the scroll view gives the keyboard its room by growing
      // shorter, and what it leaves below shows the sheet, not the window behind it.
      root->setBackgroundColor(platform::graphics::Color::white());
      TwitterLoginPopup::Outlets outlets;
      outlets.scrollView = std::make_shared<platform::ui::ScrollView>(page);
      outlets.scrollView->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
      // The content keeps its height when the scroll view gives room to the keyboard: it scrolls instead.
      outlets.contentView = std::make_shared<View>(page);
      outlets.contentView->setAutoresizingMask(View::FlexibleWidth);
      const double buttonTop = page.size.height - TwitterLoginPopup::kSignInButtonMargin - kButtonHeight;
      outlets.webView = std::make_shared<platform::ui::WebView>(
          Rect(0, 0, page.size.width, buttonTop - TwitterLoginPopup::kSignInButtonMargin));
      outlets.webView->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
      outlets.signInButton = std::make_shared<platform::ui::Button>(
          Rect(20, buttonTop, page.size.width - 40, kButtonHeight), platform::ui::Button::Type::Custom);
      outlets.signInButton->setTitle("Sign in with your account on the page above.", platform::ui::Control::Normal);
      outlets.signInButton->setTitleColor(platform::graphics::Color::darkGray(), platform::ui::Control::Normal);
      outlets.signInButton->setUserInteractionEnabled(false);
      outlets.signInButton->setAutoresizingMask(View::FlexibleWidth | View::FlexibleTopMargin);
      // The page shows its own marks; the bullet stays out of sight.
      outlets.signInBullet2 = std::make_shared<platform::ui::ImageView>(Rect(20, buttonTop, 0, 0));
      outlets.signInBullet2->setHidden(true);
      outlets.contentView->addSubview(outlets.webView);
      outlets.contentView->addSubview(outlets.signInButton);
      outlets.contentView->addSubview(outlets.signInBullet2);
      outlets.scrollView->addSubview(outlets.contentView);
      outlets.scrollView->setContentSize(page.size);
      root->addSubview(outlets.scrollView);
      sheet->setOutlets(std::move(outlets));
      sheet->setView(root);
      return {};
    });

CustomLoginPopup::CustomLoginPopup(std::shared_ptr<OAuth> oAuth, OAuthExchange::Maker makeExchange)
    : TwitterLoginPopup(std::move(oAuth), kInterfaceFile, std::move(makeExchange)) {}

}  // namespace veltrin
