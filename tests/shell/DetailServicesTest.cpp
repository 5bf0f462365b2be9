// The shell as the tweet, message and conversation screens see it: the Messages tab's badge, profiles by
// ownership, the screens they open (placeholders until built), the translation hand-over, conversation
// deletion reports, and the makers that put the Messages tab and the detail screens into the program.
#include "Classes/detail/MessagesViewController.h"
#include "Classes/detail/TweetViewController.h"
#include "Classes/shell/ScreenMakers.h"
#include "ShellTestSupport.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarItem.h"

namespace veltrin::testing {
namespace {

class DetailServicesTest : public ShellTest {
 protected:
  void launchAs(const std::string& name) {
    seedAccounts({name});
    defaults().setInteger(1, SettingsKeys::firstLaunchAfterOAuthStuff);
    defaults().setInteger(6, SettingsKeys::refreshMode);
    launch();
    ASSERT_EQ(delegate->activeUsername(), name);
  }
  static std::string titleOf(const ShellScreens::Screen& screen) {
    auto* placeholder = dynamic_cast<PlaceholderScreen*>(screen.get());
    return placeholder ? placeholder->title() + "|" + placeholder->detail() : "";
  }
};

TEST_F(DetailServicesTest, TheScreensReachTheShell) {
  launchAs("ann");
  DetailAppServices* services = DetailAppServices::getDelegate();
  ASSERT_NE(services, nullptr);

  services->setMessagesBadge("4");
  EXPECT_EQ(tabs().viewControllers()[2]->tabBarItem()->badgeValue(), "4");
  services->setMessagesBadge(std::nullopt);
  EXPECT_FALSE(tabs().viewControllers()[2]->tabBarItem()->badgeValue());

  EXPECT_EQ(titleOf(services->makeProfile("ann")), "MyProfileLarge|ann") << "one's own account";
  EXPECT_EQ(titleOf(services->makeProfile("Ann")), "ProfileLarge|Ann") << "exact names only";
  EXPECT_EQ(titleOf(services->makeSearchResults("#tag")), "SearchResultsViewController|#tag");
  EXPECT_EQ(titleOf(services->makeMap("1.5,-2.25")), "MapViewController|1.5,-2.25");
  EXPECT_EQ(titleOf(services->makeStatusComposer(nullptr, DetailAppServices::ComposeMode::ReplyAll)), "ComposeView|");
  EXPECT_EQ(titleOf(services->makeDirectMessageComposer("bob", {})), "ComposeView|bob");

  delegate->ReadLaterMenu = 1;
  EXPECT_EQ(services->readLaterMenu(), 1);
  delegate->badges = 1;
  EXPECT_EQ(services->badges(), 1);

  // Translation goes to whatever the shell was given, and answers nothing without it.
  std::vector<std::optional<std::string>> answers;
  auto record = [&](const std::optional<std::string>& text) { answers.push_back(text); };
  services->translate("hello", "de", record);
  ShellScreens::current().translator = [](const std::string& text, const std::string& language,
                                          DetailAppServices::TranslationDone done) { done(language + ":" + text); };
  services->translate("hello", "de", record);
  EXPECT_EQ(answers, (std::vector<std::optional<std::string>>{std::nullopt, "de:hello"}));

  // A conversation with no message the service could name is deleted at once.
  std::vector<DetailAppServices::DeletionReport> reports;
  services->deleteConversation({Value(Dictionary{{"text", "no id"}})},
                               [&](const DetailAppServices::DeletionReport& report) { reports.push_back(report); });
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_TRUE(reports[0].allDeleted);
}

TEST_F(DetailServicesTest, ARefusedConversationDeletionKeepsTheRowAndSaysSo) {
  launchAs("ann");
  std::vector<DetailAppServices::DeletionReport> reports;
  // The account has no service behind it here, so each deletion is refused.
  DetailAppServices::getDelegate()->deleteConversation(
      {serviceMessage(Value("70"), "a"), serviceMessage(Value("71"), "b")},
      [&](const DetailAppServices::DeletionReport& report) { reports.push_back(report); });
  // A second batch while the first answers is turned away at once.
  DetailAppServices::getDelegate()->deleteConversation(
      {serviceMessage(Value("72"), "c")}, [&](const DetailAppServices::DeletionReport& report) { reports.push_back(report); });
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_FALSE(reports[0].allDeleted);
  EXPECT_FALSE(reports[0].error.empty());
  ASSERT_TRUE(clock.runUntil([&] { return reports.size() == 2; }, 30));
  EXPECT_FALSE(reports[1].allDeleted);
  // The refusal's own error is the shell's, already up; the list adds none that would be dropped.
  EXPECT_TRUE(reports[1].error.empty());
}

TEST_F(DetailServicesTest, TheMakersPutTheMessagesTabAndTheDetailScreensIn) {
  installScreenMakers(ShellScreens::current());
  auto messages = std::dynamic_pointer_cast<MessagesViewController>(ShellScreens::current().makeTab(2));
  ASSERT_TRUE(messages);
  EXPECT_FALSE(messages->isViewLoaded()) << "a tab's view loads at launch, not when it is made";
  auto* tab = dynamic_cast<TabScreen*>(messages.get());
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->tabKind(), TabScreen::Kind::Messages);
  tab->reloadTable();
  tab->setTheme();
  EXPECT_FALSE(messages->isViewLoaded()) << "restyling waits for the view";

  auto status = std::make_shared<MyStatus>(serviceStatus(9, "hi"));
  auto detail = std::dynamic_pointer_cast<platform::ui::NavigationController>(ShellScreens::current().makeTweetDetail(status));
  ASSERT_TRUE(detail);
  auto root = std::dynamic_pointer_cast<TweetViewController>(detail->topViewController());
  ASSERT_TRUE(root);
  EXPECT_EQ(root->status(), status);
}

}  // namespace
}  // namespace veltrin::testing
