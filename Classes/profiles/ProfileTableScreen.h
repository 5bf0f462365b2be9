#pragma once
// What the two table forms of the profiles share: the table beside the avatar and names, the rows built in
// code (biography, location and web site, the counts grid, two-label, text and action rows), and the links
// sheet that copies the biography or opens a link found in it.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ProfileScreen.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace veltrin {

class ProfileTableScreen : public ProfileScreen,
                           public platform::ui::TableViewDataSource,
                           public platform::ui::TableViewDelegate,
                           public platform::ui::ActionSheetDelegate {
 public:
  static constexpr double kRowHeight = 44;
  static constexpr double kCountsHeight = 88;
  // The counts grid is this wide and sits in the middle of its row.
  static constexpr double kCountsGridWidth = 480;
  static constexpr int kActionLabelTag = 54;
  static constexpr int kActionSpinnerTag = 55;

  ~ProfileTableScreen() override;

  std::shared_ptr<platform::ui::TableView> tableView;     // outlet
  std::shared_ptr<platform::ui::BarButtonItem> actionB;  // outlet (the reply sheet's item, another user only)

  // The caption colour of the rows.
  static platform::graphics::Color captionColor();
  // Every link of a text, in order.
  static std::vector<std::string> linksIn(const std::string& text);

  const std::vector<std::string>& links() const { return links_; }
  void parseWebContent(const std::string& text) { links_ = linksIn(text); }
  const std::shared_ptr<platform::ui::ActionSheet>& sheet() const { return sheet_; }

  void viewDidUnload() override;
  void cancelConnection() {}
  void performRotationActions() {}

 protected:
  explicit ProfileTableScreen(std::string interfaceFile);
  // The interface file: the avatar and names over the table, a toolbar at the foot with the reply item when
  // `withReplyItem`, else the "Edit Profile" item.
  template <typename Screen>
  static void registerTableInterface(const char* name, bool withReplyItem);
  static void buildTableInterface(ProfileTableScreen& screen, bool withReplyItem);

  // Detaches the table's data source and delegate (the table shows nothing), or attaches them again.
  void attachTable(bool attached);
  // The toolbar's reply item, and its edit item.
  virtual void replyItemTapped() {}
  virtual void editItemTapped() {}
  // The table forms put a cached avatar in place without a transition.
  bool revealsCachedAvatar() const override { return false; }
  // The links sheet of the biography row: "Copy", each link, "Cancel".
  void showLinksSheet();
  // Index 0 copies the biography, index n opens link n − 1.
  void linksSheetClicked(platform::ui::ActionSheet& sheet, int buttonIndex);
  bool isLinksSheet(const platform::ui::ActionSheet& sheet) const { return isCopy_ && sheet_.get() == &sheet; }

  // The three sections both forms open with: the biography, the location and web site, the counts grid
  // with the mentions row under it.
  static constexpr int kBioSection = 0;
  static constexpr int kLocationWebSection = 1;
  static constexpr int kCountsSection = 2;
  static constexpr int kHeadSections = 3;
  // Where a form puts the counts grid's buttons (following, followers, tweets, favourites), what they do,
  // and where the mentions row's value sits.
  struct CountsLayout {
    std::array<platform::ui::Rect, 4> buttonFrames;
    std::array<std::function<void()>, 4> actions;
    platform::ui::Rect mentionsFrame;
  };
  virtual CountsLayout countsLayout() = 0;
  // The rows of a head section, for a loaded user.
  int headRows(int section) const;
  std::shared_ptr<platform::ui::TableViewCell> headCell(platform::ui::TableView& table,
                                                        const platform::ui::IndexPath& indexPath);
  // Deselects a tapped row. A tap in a head section opens the links sheet, the location or web site, or
  // the mentions; true when the tap needs nothing more (a head section, or no user yet).
  bool tapHandledAsHeadRow(platform::ui::TableView& table, const platform::ui::IndexPath& indexPath);

  // Rows
  double bioRowHeight(double extra) const;
  int locationWebRows() const;
  // Row 0 of the location and web section is the location when there is one.
  bool rowIsLocation(int row) const;
  void openLocationOrWeb(int row);
  std::shared_ptr<platform::ui::TableViewCell> bioCell(platform::ui::TableView& table);
  std::shared_ptr<platform::ui::TableViewCell> twoLabelCell(platform::ui::TableView& table, const char* identifier,
                                                            const std::string& caption, const std::string& value,
                                                            platform::ui::Rect valueFrame, double valueSize,
                                                            bool flexibleValue);
  std::shared_ptr<platform::ui::TableViewCell> locationWebCell(platform::ui::TableView& table, int row);
  std::shared_ptr<platform::ui::TableViewCell> mentionsCell(platform::ui::TableView& table, platform::ui::Rect valueFrame);
  std::shared_ptr<platform::ui::TableViewCell> textCell(platform::ui::TableView& table, const std::string& text);
  // Rows 0 to 2 of the lists section: the user's lists, lists the user follows, lists following the user.
  std::shared_ptr<platform::ui::TableViewCell> listsCell(platform::ui::TableView& table, int row);
  std::shared_ptr<platform::ui::TableViewCell> centredLabelCell(platform::ui::TableView& table, const char* identifier,
                                                                const std::string& text);
  // A centred caption over a spinner that runs while `busy`, the row then disabled.
  std::shared_ptr<platform::ui::TableViewCell> actionCell(platform::ui::TableView& table, const char* identifier,
                                                          const std::string& text, bool busy);
  // The counts grid with the buttons at `frames` (following, followers, tweets, favourites).
  std::shared_ptr<platform::ui::TableViewCell> countsCell(platform::ui::TableView& table,
                                                          const std::array<platform::ui::Rect, 4>& frames,
                                                          const std::array<std::function<void()>, 4>& actions);
  // A method of this screen as a button's action; nothing once the screen is gone.
  template <typename Screen>
  std::function<void()> actionOf(void (Screen::*method)()) {
    std::weak_ptr<Screen> weak = sharedAs<Screen>();
    return [weak, method] {
      if (auto self = weak.lock()) ((*self).*method)();
    };
  }
  // The busy look of a tapped action row.
  static void showBusy(platform::ui::TableViewCell& cell);

  std::vector<std::string> links_;
  std::shared_ptr<platform::ui::ActionSheet> sheet_;
  bool isCopy_ = false;
};

template <typename Screen>
void ProfileTableScreen::registerTableInterface(const char* name, bool withReplyItem) {
  if (platform::ui::InterfaceFile::exists(name)) return;
  platform::ui::InterfaceFile::registerBuilder(name, [withReplyItem](platform::ui::Responder* owner) {
    if (auto* screen = dynamic_cast<Screen*>(owner)) buildTableInterface(*screen, withReplyItem);
    return platform::ui::InterfaceFile::Objects{};
  });
}

}  // namespace veltrin
