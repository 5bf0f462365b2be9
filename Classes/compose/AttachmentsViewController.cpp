/*
 * Shows two lists of attachments in one table, images in section 0 and file URLs in section 1, and
 * deletes entries on request. The lists belong to the caller and are held by reference, so row
 * counts, cells and deletions work on their present state. cellForRow gets thumbnails from
 * resizeImage and sizes from sizeText; commitEditingStyle erases the entry, updates the table and
 * then tells the composer. loadView must come before viewDidLoad, and reloadTable brings the rows
 * in line after an outside change.
 */
#include "AttachmentsViewController.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>

#include "Classes/views/MyUILabel.h"
#include "ComposeView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"

namespace veltrin {

namespace ui = platform::ui;
using platform::graphics::Image;

namespace {
enum Tag { kTitleTag = 1, kDetailTag = 2, kThumbnailTag = 3 };
}

std::shared_ptr<AttachmentsViewController> AttachmentsViewController::initWithImagesAndVideos(
    ComposeAppServices::ImageList& images, ComposeAppServices::URLList& videos, std::weak_ptr<ComposeView> composer) {
  auto screen = std::make_shared<AttachmentsViewController>(images, videos);
  screen->delegate_ = std::move(composer);
  return screen;
}

// The references bind to the caller's own lists, which must therefore outlive this screen; only
// the weak composer link can tell that its target is gone.
AttachmentsViewController::AttachmentsViewController(ComposeAppServices::ImageList& images,
                                                     ComposeAppServices::URLList& videos)
    : ViewController("AttachmentsViewController"), images_(images), videos_(videos) {}

Image AttachmentsViewController::resizeImage(const Image& image) {
  const int width = image.pixelWidth();
  const int height = image.pixelHeight();
  // An empty image returns here, before its side would divide by zero below. An image with just
  // one side over 60 goes on: 100 by 40 scales by 1.5 to 150 by 60.
  if (width == 0 || height == 0 || (width <= kThumbnailSide && height <= kThumbnailSide)) return image;
  // Scaling by the shorter side makes the image cover the square: 400 by 200 gives 0.3, so 120 by
  // 60, and the crop then starts at x 30, y 0.
  const double scale = double(kThumbnailSide) / std::min(width, height);
  // The lower limit keeps a rounded side from falling below the crop's size.
  const int scaledWidth = std::max(kThumbnailSide, int(std::lround(width * scale)));
  const int scaledHeight = std::max(kThumbnailSide, int(std::lround(height * scale)));
  Image scaled = image.scaled(scaledWidth, scaledHeight);
  // A width of 0 is taken to mean that scaling gave no image; the original is returned in its
  // place, at its own size.
  if (scaled.pixelWidth() == 0) return image;
  return scaled.cropped(ui::Rect{double((scaledWidth - kThumbnailSide) / 2), double((scaledHeight - kThumbnailSide) / 2),
                                 double(kThumbnailSide), double(kThumbnailSide)});
}

std::string AttachmentsViewController::sizeText(const platform::foundation::URL& file) {
  struct stat info {};
  // Whole kilobytes, rounded down: 2047 bytes give "1KB" and 1023 give "0KB", the same text as for
  // a file that stat cannot read.
  long long kilobytes = ::stat(file.path().c_str(), &info) == 0 ? static_cast<long long>(info.st_size) / 1024 : 0;
  return std::to_string(kilobytes) + "KB";
}

void AttachmentsViewController::loadView() {
  auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 480});
  tableView_ = std::make_shared<ui::TableView>(root->bounds());
  root->addSubview(tableView_);
  setView(root);
}

void AttachmentsViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  setTitle("Attachments");
  auto self = sharedAs<AttachmentsViewController>();
  tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  view()->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
  if (ComposeAppServices* app = ComposeAppServices::getDelegate()) {
    tableView_->setSeparatorColor(app->CellSep());
    tableView_->setBackgroundColor(app->tBackGround());
  }
  // Editing is on from the start, so rows can be deleted without an edit button; the deletion
  // arrives in commitEditingStyle.
  tableView_->setEditing(true, false);
}

void AttachmentsViewController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  // Set on each appearance, so that this screen gets the callback that adds "Done". Without a
  // navigation controller there is nothing to set.
  if (auto* navigation = navigationController())
    navigation->setDelegate(std::static_pointer_cast<ui::NavigationControllerDelegate>(sharedAs<AttachmentsViewController>()));
}

void AttachmentsViewController::navigationControllerWillShowViewController(ui::NavigationController& navigation,
                                                                           ui::ViewController&, bool) {
  navigation.setToolbarHidden(true, true);
  navigation.setNavigationBarHidden(false, true);
  if (ComposeAppServices* app = ComposeAppServices::getDelegate())
    navigation.navigationBar()->setTintColor(app->navBarTintColor());
  auto done = ui::BarButtonItem::withTitle("Done", ui::BarButtonItem::Style::Bordered);
  // The button ends up in this screen's own navigation item, so a strong capture would make the
  // screen keep itself alive. If the screen is gone, the tap does nothing.
  std::weak_ptr<AttachmentsViewController> weak = sharedAs<AttachmentsViewController>();
  done->setAction(weak, [weak](ui::BarButtonItem&) {
    if (auto screen = weak.lock()) screen->dismissView();
  });
  navigationItem()->setRightBarButtonItem(done);
}

void AttachmentsViewController::dismissView() { dismissModalViewControllerAnimated(true); }

void AttachmentsViewController::viewDidUnload() { tableView_.reset(); }

void AttachmentsViewController::reloadTable() {
  // The table is null before loadView and after viewDidUnload; a later load reads the lists
  // afresh.
  if (tableView_) tableView_->reloadData();
}

bool AttachmentsViewController::shouldAutorotateToInterfaceOrientation(int orientation) {
  return ComposeAppServices::allowsOrientation(orientation);
}

void AttachmentsViewController::willAnimateRotationToInterfaceOrientation(int orientation, double) {
  ComposeAppServices::recordOrientation(orientation);
}

void AttachmentsViewController::didReceiveMemoryWarning() {
  ViewController::didReceiveMemoryWarning();
  ComposeAppServices::purgeUnheldImages();
}

int AttachmentsViewController::numberOfRows(ui::TableView&, int section) {
  return static_cast<int>(section == 0 ? images_.size() : videos_.size());
}

std::shared_ptr<ui::TableViewCell> AttachmentsViewController::cellForRow(ui::TableView& table,
                                                                        const ui::IndexPath& indexPath) {
  const bool image = indexPath.section == 0;
  const char* identifier = image ? "ImageCell" : "VideoCell";
  auto cell = table.dequeueReusableCell(identifier);
  // The subviews and fixed looks are made once per cell; the code after this block runs for reused
  // cells too.
  if (!cell) {
    cell = std::make_shared<ui::TableViewCell>(ui::TableViewCell::Style::Default, identifier);
    auto thumbnail = std::make_shared<ui::ImageView>();
    thumbnail->setFrame({10, 0, 60, 60});
    thumbnail->setTag(kThumbnailTag);
    cell->contentView()->addSubview(thumbnail);
    auto title = std::make_shared<MyUILabel>(ui::Rect{80, 10, 240, 22});
    title->setVerticalAlignment(MyUILabel::Top);
    title->setFont(ui::Font("Helvetica-Bold", 16));
    if (ComposeAppServices* app = ComposeAppServices::getDelegate()) title->setTextColor(app->CellFontColor());
    title->setBackgroundColor(platform::graphics::Color::clear());
    title->setHighlightedTextColor(platform::graphics::Color::white());
    title->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleRightMargin);
    title->setTag(kTitleTag);
    cell->contentView()->addSubview(title);
    auto detail = std::make_shared<MyUILabel>(ui::Rect{80, 34, 265, 30});
    detail->setVerticalAlignment(MyUILabel::Top);
    detail->setFont(ui::Font("Helvetica", 15));
    detail->setTextColor(platform::graphics::Color(0.6, 0.6, 0.6));
    detail->setNumberOfLines(1);
    detail->setBackgroundColor(platform::graphics::Color::clear());
    detail->setHighlightedTextColor(platform::graphics::Color::white());
    detail->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleRightMargin);
    detail->setTag(kDetailTag);
    cell->contentView()->addSubview(detail);
    if (ComposeAppServices* app = ComposeAppServices::getDelegate()) {
      cell->setBackgroundView(std::make_shared<ui::ImageView>(Image::named(app->CellBackGround())));
    }
    cell->setSelectedBackgroundView(std::make_shared<ui::ImageView>(Image::named("cellBackSelected.png")));
  }
  // The casts are unchecked and rely on the tags and view types set up in the block above, so a
  // change to either there needs the same change here.
  auto thumbnail = std::static_pointer_cast<ui::ImageView>(cell->contentView()->viewWithTag(kThumbnailTag));
  auto title = std::static_pointer_cast<ui::Label>(cell->contentView()->viewWithTag(kTitleTag));
  auto detail = std::static_pointer_cast<ui::Label>(cell->contentView()->viewWithTag(kDetailTag));
  const std::string number = std::to_string(indexPath.row + 1);
  const auto row = static_cast<std::size_t>(indexPath.row);
  // A row the lists no longer hold stays empty until the table reloads.
  if (image && row < images_.size()) {
    thumbnail->setImage(resizeImage(images_[row]));
    title->setText("Image " + number);
    detail->setText("");
  } else if (!image && row < videos_.size()) {
    thumbnail->setImage(Image::named("video.png"));
    title->setText("Video " + number);
    detail->setText(sizeText(videos_[row]));
  } else {
    // A reused cell still holds the picture and text of its last row, so all three are cleared.
    thumbnail->setImage(Image());
    title->setText("");
    detail->setText("");
  }
  return cell;
}

void AttachmentsViewController::didSelectRow(ui::TableView& table, const ui::IndexPath& indexPath) {
  table.deselectRow(indexPath, true);
}

void AttachmentsViewController::commitEditingStyle(ui::TableView& table, ui::TableViewCell::EditingStyle style,
                                                   const ui::IndexPath& indexPath) {
  if (style != ui::TableViewCell::EditingStyle::Delete) return;
  const auto row = static_cast<std::size_t>(indexPath.row);
  const std::size_t count = indexPath.section == 0 ? images_.size() : videos_.size();
  // Besides the range, the table's own row count must match the list. If the table still shows 3
  // photos and the list holds 2, row 1 may by now be another photo, and removing one row from 3
  // would not leave the 1 that remains.
  if (indexPath.row < 0 || row >= count || count != std::size_t(table.numberOfRowsInSection(indexPath.section))) {
    // The lists changed since the table last looked: show what is there now and delete nothing.
    table.reloadData();
    return;
  }
  table.beginUpdates();
  // The entry goes before the update block closes, so numberOfRows then reports one row fewer, in
  // step with the one row given to deleteRows.
  if (indexPath.section == 0) images_.erase(images_.begin() + indexPath.row);
  else videos_.erase(videos_.begin() + indexPath.row);
  table.deleteRows({indexPath}, ui::TableView::RowAnimation::Left);
  table.endUpdates();
  // The composer is told last, when lists and table agree again; a refused deletion sends nothing.
  if (auto composer = delegate_.lock()) composer->updateAttachments();
}

}  // namespace veltrin
