// The read-later login forms as a person reaches them, from Settings through the real delegate: Save with
// empty fields clears the stored login and says so on the form before it closes.
#include "Classes/services/InstaPaperClient.h"
#include "Classes/services/ReadItLaterClient.h"
#include "Classes/services/ReadLaterFormController.h"
#include "Classes/shell/ReadLaterViewController.h"
#include "Classes/shell/SettingsViewController.h"
#include "SettingsByFingerTest.h"
#include "platform/display/Screenshot.h"
#include "platform/display/TouchTranslator.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Popover.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "support/InkMask.h"
#include "support/controls/ControlFinder.h"

namespace veltrin::testing {
namespace {

using platform::ui::IndexPath;
using platform::ui::TestDriver;
using Query = ControlFinder::Query;

class ReadLaterFormWiringTest : public SettingsByFingerTest {
 protected:
  void settle() {
    clock.advance(1);
    TestDriver::layoutAndDisplayWindows();
  }
  // A finger on a row of a table, through the display's touch path.
  void tapRow(platform::ui::TableView& table, const IndexPath& path) {
    const auto row = table.convertRectToView(table.rectForRow(path), nullptr);
    const platform::graphics::Point middle{row.midX(), row.midY()};
    platform::display::TouchTranslator finger;
    const double now = platform::foundation::Clock::now();
    finger.press(middle, now, 1);
    finger.release(middle, now);
    settle();
  }
  // Settings from the home tab's button, then its "Read Later" row, as a finger opens them.
  std::shared_ptr<ReadLaterViewController> openReadLater() {
    auto navigation = openSettings();
    auto list = navigation ? std::dynamic_pointer_cast<SettingsViewController>(navigation->topViewController()) : nullptr;
    if (!list) return nullptr;
    settle();
    tapRow(*list->tableView(), IndexPath::forRow(2, 2));
    return std::dynamic_pointer_cast<ReadLaterViewController>(navigation->topViewController());
  }
};

// The notice over a form: its panel in the form's view, saying `message`; none when it is not there.
std::shared_ptr<platform::ui::View> noticeOver(platform::ui::View& host, const std::string& message) {
  auto panel = host.viewWithTag(VeltrinHDAppDelegate::kNoticeTag);
  if (!panel || panel.get() == &host) return nullptr;
  for (const auto& part : panel->subviews())
    if (auto label = std::dynamic_pointer_cast<platform::ui::Label>(part); label && label->text() == message) return panel;
  return nullptr;
}

TEST_F(ReadLaterFormWiringTest, SaveWithEmptyFieldsSaysClearedOnTheFormBeforeItCloses) {
  launch();
  struct Case {
    int row;
    const char* loginKey;
    const char* passwordKey;
  };
  for (const Case& c : {Case{0, InstaPaperClient::kLoginKey, InstaPaperClient::kPasswordKey},
                        Case{1, ReadItLaterClient::kLoginKey, ReadItLaterClient::kPasswordKey}}) {
    SCOPED_TRACE(c.loginKey);
    defaults().setObject(Value(std::string("old")), c.loginKey);
    defaults().setObject(Value(std::string("old secret")), c.passwordKey);
    auto readLater = openReadLater();
    ASSERT_TRUE(readLater);
    tapRow(*readLater->tableView(), IndexPath::forRow(c.row, 0));
    auto form = std::dynamic_pointer_cast<ReadLaterFormController>(tabs().modalViewController());
    ASSERT_TRUE(form) << "no form presented";
    // Both fields emptied with their clear buttons, as a person leaves them empty.
    for (auto field : {form->usernameValue.lock(), form->passwordValue.lock()}) {
      ASSERT_TRUE(field);
      if (!field->text().empty()) {
        ASSERT_TRUE(TestDriver::clear(*field));
      }
    }
    const auto without = platform::display::Screenshot::capture("9:41");
    ASSERT_TRUE(tap(Query::title("Save")));
    TestDriver::layoutAndDisplayWindows();
    auto panel = noticeOver(*form->view(), "Cleared");
    ASSERT_TRUE(panel) << "no \"Cleared\" over the form";
    clock.advance(0.5);  // the panel's zoom in
    TestDriver::layoutAndDisplayWindows();
    const auto area = panel->convertRectToView(panel->bounds(), nullptr);
    EXPECT_GT(InkMask::difference(platform::display::Screenshot::capture("9:41"), without, area).inked(),
              int(area.width() * area.height() / 4))
        << "the notice is not drawn";
    EXPECT_TRUE(defaults().objectForKey(c.loginKey).isNull());
    EXPECT_TRUE(defaults().objectForKey(c.passwordKey).isNull());
    clock.advance(1);
    TestDriver::layoutAndDisplayWindows();
    EXPECT_EQ(tabs().modalViewController(), nullptr);
  }
}

}  // namespace
}  // namespace veltrin::testing
