// The hashtag picker over the real settings file: filtering, the tag handed to the composer, the typed
// term remembered once without losing what the search tab stored meanwhile, and cancelling.
#include <gtest/gtest.h>

#include "Classes/compose/AttachRecentSearchViewController.h"
#include "Classes/compose/ComposeView.h"
#include "FakeComposeApp.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Popover.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TextView.h"
#include "support/TempHome.h"
#include "support/VirtualClock.h"

namespace veltrin::testing {
namespace {

using platform::foundation::Array;
using platform::foundation::UserDefaults;
using platform::foundation::Value;

// The temporary home gives each test fresh settings.
class HashtagPickerTest : public ::testing::Test {
 protected:
  void store(const std::vector<std::string>& searches) {
    Array values;
    for (const auto& s : searches) values.push_back(Value(s));
    UserDefaults::standardUserDefaults().setObject(Value(values), "recentsearches");
  }
  std::vector<std::string> stored() {
    std::vector<std::string> out;
    for (const auto& v : UserDefaults::standardUserDefaults().arrayForKey("recentsearches")) out.push_back(*v.asString());
    return out;
  }
  // A composer with text, its cursor at `cursor`, and its picker open.
  std::shared_ptr<AttachRecentSearchViewController> openPicker(const std::string& text, std::size_t cursor) {
    composer = ComposeView::initWithDelegate({});
    composer->view();
    composer->TweetText()->setText(text);
    composer->TweetText()->setSelectedRange({cursor, 0});
    composer->attachHashTag();
    auto picker = std::dynamic_pointer_cast<AttachRecentSearchViewController>(composer->popoverController()->contentViewController());
    picker->view();
    return picker;
  }
  TempHome home;
  VirtualClock clock;
  FakeComposeApp app;
  std::shared_ptr<ComposeView> composer;
};

TEST_F(HashtagPickerTest, FilteringIgnoresCaseAndAccentsAndKeepsStoredOrder) {
  store({"Apple", "#ipad", "pear", "Caf\xC3\xA9", "kiwi"});
  auto picker = openPicker("", 0);
  struct Case {
    std::string typed;
    std::vector<std::string> expected;
  } cases[] = {
      {"P", {"Apple", "#ipad", "pear"}},
      {"cafe", {"Caf\xC3\xA9"}},
      {"CAF\xC3\x89", {"Caf\xC3\xA9"}},
      {"zzz", {}},
  };
  for (const Case& c : cases) {
    picker->filterContentForSearchText(c.typed);
    EXPECT_EQ(picker->filteredList(), c.expected) << c.typed;
  }
}

TEST_F(HashtagPickerTest, AChosenTagGoesInAtTheCursorAndThePopoverCloses) {
  struct Case {
    std::string term;
    std::string expected;
  } cases[] = {{"#ipad", "see #ipad here"}, {"Apple", "see #Apple here"}};
  for (const Case& c : cases) {
    store({"Apple", "#ipad"});
    auto picker = openPicker("see here", 4);
    picker->chooseRecentSearch(c.term);
    EXPECT_EQ(composer->TweetText()->text(), c.expected);
    EXPECT_FALSE(composer->popoverController()->isPopoverVisible());
  }
  auto picker = openPicker("unchanged", 0);
  picker->cancelButtonClicked(*std::make_shared<platform::ui::SearchBar>());
  EXPECT_EQ(composer->TweetText()->text(), "unchanged");
  EXPECT_FALSE(composer->popoverController()->isPopoverVisible());
}

TEST_F(HashtagPickerTest, ATypedTermIsRememberedOnceWithoutLosingNewerEntries) {
  auto picker = openPicker("", 0);
  EXPECT_TRUE(stored().empty());  // created when absent
  store({"older"});               // the search tab adds one while the picker is open
  picker->chooseTypedText("tennis");
  EXPECT_EQ(stored(), (std::vector<std::string>{"older", "tennis"}));
  EXPECT_EQ(composer->TweetText()->text(), "#tennis ");
  auto again = openPicker("", 0);
  again->chooseTypedText("tennis");
  again->chooseTypedText("");
  EXPECT_EQ(stored(), (std::vector<std::string>{"older", "tennis"}));
}

}  // namespace
}  // namespace veltrin::testing
