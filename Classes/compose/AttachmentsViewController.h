#pragma once
// The composer's attachment list: its photos (section 0) and video files (section 1), each row
// deletable; a deletion changes the composer's own lists at once and the composer recounts. The lists
// are read at every call, since an upload may take photos off them while the popover is open.
#include <memory>
#include <string>
#include <vector>

#include "ComposeAppServices.h"
#include "platform/ui/NavigationControllerDelegate.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

namespace platform::ui {
class TableView;
}

namespace veltrin {

class ComposeView;

class AttachmentsViewController : public platform::ui::ViewController,
                                  public platform::ui::TableViewDataSource,
                                  public platform::ui::TableViewDelegate,
                                  public platform::ui::NavigationControllerDelegate {
 public:
  static constexpr double kRowHeight = 60;
  static constexpr int kThumbnailSide = 60;

  // Keeps the two lists themselves (the composer's attachments) and the composer.
  static std::shared_ptr<AttachmentsViewController> initWithImagesAndVideos(ComposeAppServices::ImageList& images,
                                                                           ComposeAppServices::URLList& videos,
                                                                           std::weak_ptr<ComposeView> composer);
  AttachmentsViewController(ComposeAppServices::ImageList& images, ComposeAppServices::URLList& videos);

  // 60 × 60 from the middle of a larger image; a smaller one is its own thumbnail.
  static platform::graphics::Image resizeImage(const platform::graphics::Image& image);
  // "%dKB" of the file's size, 0 when it cannot be read.
  static std::string sizeText(const platform::foundation::URL& file);

  void loadView() override;
  void viewDidLoad() override;
  // Shown inside a navigation controller, the list is its delegate: the bar shows (tinted) with a "Done"
  // that closes the list, and the toolbar goes.
  void viewWillAppear(bool animated) override;
  void navigationControllerWillShowViewController(platform::ui::NavigationController& navigation,
                                                  platform::ui::ViewController& shown, bool animated) override;
  void dismissView();
  int numberOfSections(platform::ui::TableView&) override { return 2; }
  int numberOfRows(platform::ui::TableView&, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& table,
                                                         const platform::ui::IndexPath& indexPath) override;
  double heightForRow(platform::ui::TableView&, const platform::ui::IndexPath&) override { return kRowHeight; }
  void didSelectRow(platform::ui::TableView& table, const platform::ui::IndexPath& indexPath) override;
  void commitEditingStyle(platform::ui::TableView& table, platform::ui::TableViewCell::EditingStyle style,
                          const platform::ui::IndexPath& indexPath) override;

  bool shouldAutorotateToInterfaceOrientation(int orientation) override;
  void willAnimateRotationToInterfaceOrientation(int orientation, double duration) override;
  void didReceiveMemoryWarning() override;
  void viewDidUnload() override;

  // The composer's lists changed under the open list.
  void reloadTable();

  const std::shared_ptr<platform::ui::TableView>& tableView() const { return tableView_; }

 private:
  ComposeAppServices::ImageList& images_;
  ComposeAppServices::URLList& videos_;
  std::weak_ptr<ComposeView> delegate_;
  std::shared_ptr<platform::ui::TableView> tableView_;
};

}  // namespace veltrin
