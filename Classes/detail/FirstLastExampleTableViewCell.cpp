/*
 * Paints a tweet row in one pass and fetches the pictures it shows. Setters fill in the row's
 * state, and a changed avatar address starts a lookup in the shared image cache, then a download
 * on a miss. A row uses one connection at a time: the author's avatar goes first and the
 * retweeter's follows when it ends. Both are stored in the cache at avatar size under their
 * address. Images, fonts and the age colour sit in one look shared by all rows. The retweet flag
 * and the retweeter's address have to be set before the avatar address, because setting the latter
 * reads them.
 */
#include "Classes/detail/FirstLastExampleTableViewCell.h"

#include "Classes/detail/DetailAppServices.h"

#include <algorithm>

#include "Classes/store/DBHandlerUpdate.h"
#include "Classes/store/ModelAppServices.h"
#include "Classes/store/MyStatusMini.h"
#include "Classes/store/StoreAppServices.h"
#include "Classes/store/TweetTextLayout.h"
#include "Classes/views/BundleImages.h"
#include "Classes/views/StatusTextPainter.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/net/AsciiText.h"
#include "platform/net/URLRequest.h"

namespace veltrin {

using platform::graphics::Color;
using platform::graphics::GraphicsContext;
using platform::graphics::StringDrawing;
using platform::ui::Rect;
using Image = FirstLastExampleTableViewCell::Image;

namespace {

FirstLastExampleTableViewCell::Look& sharedLook() {
  static FirstLastExampleTableViewCell::Look look;
  return look;
}
bool lookBuilt = false;

// Replaces only the images that depend on the theme; fonts and the theme-neutral icons are left to
// the callers. The cap is the part of the background that stretching leaves alone, and it differs
// between the themes' images.
void themeImages(FirstLastExampleTableViewCell::Look& look) {
  bool light = ModelAppServices::current().theTheme() == 1;
  int cap = light ? 26 : 2;
  look.background = BundleImages::named(light ? "cellBack0.png" : "cellBackDark2.png").stretchable(0, cap);
  look.unread = BundleImages::named(light ? "isUnread.png" : "isUnread2.png");
  look.ownBackground = BundleImages::named(light ? "cellBack2Mention.png" : "cellBackDark.png").stretchable(0, cap);
  look.reply = BundleImages::named(light ? "isReply.png" : "isReply2.png");
  look.geo = BundleImages::named(light ? "isGeo.png" : "isGeo2.png");
  look.mentionBackground = BundleImages::named(light ? "cellBack2.png" : "cellBackDark3.png").stretchable(0, 26);
  // The highlight follows the theme too, so a changed theme never shows the other theme's highlight.
  look.highlighted = BundleImages::named(light ? "cellBackSelected2.png" : "cellBackSelected.png");
}

void drawIf(GraphicsContext& context, const Image& image, const Rect& rect) {
  if (!image.isNull()) context.drawImage(image, rect);
}
void drawText(GraphicsContext& context, const std::string& text, const Rect& rect,
              const platform::graphics::Font& font) {
  if (!text.empty()) StringDrawing::drawInRect(context, text, rect, font);
}

// The status text's box in a row w wide and h high.
Rect textBox(double w, double h) { return Rect(92, 35, w - 100, h - 20); }

// Keeps empty, unparsable and non-web addresses from reaching the network. The scheme is
// lowercased first, so "HTTPS" passes too.
bool fetchable(const std::string& url) {
  auto address = platform::foundation::URL::parse(url);
  if (!address) return false;
  std::string scheme = platform::net::ascii::lowercase(address->scheme());
  return scheme == "http" || scheme == "https";
}

std::shared_ptr<const Image> cached(const std::string& url) {
  auto* store = StoreAppServices::getDelegate();
  if (!store || url.empty()) return nullptr;
  auto found = store->imageStore().find(url);
  return found == store->imageStore().end() ? nullptr : found->second;
}

}  // namespace

const FirstLastExampleTableViewCell::Look& FirstLastExampleTableViewCell::look() {
  auto& look = sharedLook();
  if (!lookBuilt) {
    lookBuilt = true;
    themeImages(look);
    look.fave = BundleImages::named("isFave3.png");
    look.retweet = BundleImages::named("retweeted.png");
    look.attachment = BundleImages::named("hasAttachment.png");
    look.nameFont = platform::graphics::Font::boldSystemFont(19);
    look.textFont = platform::graphics::Font::systemFont(18);
    look.ageFont = platform::graphics::Font("HelveticaNeue-Bold", 12);
    look.retweetFont = platform::graphics::Font("Helvetica", 13);
    look.ageColor = Color::fromRGBA(0.56863, 0.655, 0.795, 1.0);
  }
  return look;
}

// The first look() call matters: it loads the theme-neutral icons and marks the look as built.
// Without it, a later first use would build the look again and put the 19 and 18 pt fonts back
// over the ones set here. The sizes are fixed values, so repeated calls do not shrink the text
// further.
void FirstLastExampleTableViewCell::resetTheme() {
  look();
  auto& look = sharedLook();
  themeImages(look);
  look.nameFont = platform::graphics::Font::boldSystemFont(18);
  look.textFont = platform::graphics::Font::systemFont(17);
}

double FirstLastExampleTableViewCell::rowHeight(const MyStatusMini& status, double cellWidth, bool landscape) {
  return rowHeight(status.tweetText().text(), status.isRT(), cellWidth, landscape);
}

// Measures with the same font and text box as the drawing, so a change to either must keep both in
// step. In a list 320 wide the text is wrapped at 320 - 100 = 220.
double FirstLastExampleTableViewCell::rowHeight(std::string_view text, bool retweet, double cellWidth, bool landscape) {
  const double height = TweetTextLayout::heightInRow(text, look().textFont, textBox(cellWidth, 0).width());
  return landscape ? MyStatusMini::landscapeRowHeight(height, retweet) : MyStatusMini::portraitRowHeight(height, retweet);
}

// Passes connection events to the cell through a plain pointer, which the cell clears with detach
// before it cancels or dies. Finish and failure take the pointer out before reporting, so the cell
// hears of one end at most and later events are dropped.
class FirstLastExampleTableViewCell::Loader : public platform::net::URLConnectionDelegate {
 public:
  Loader(FirstLastExampleTableViewCell* cell, Download kind) : cell_(cell), kind_(kind) {}
  void didReceiveResponse(platform::net::URLConnection&, const platform::net::HTTPURLResponse& response) override {
    if (!cell_) return;
    cell_->statusCode_ = response.statusCode();
    // A new response starts the body over, so bytes that came with an earlier one are not mixed
    // in.
    cell_->data_.clear();
  }
  void didReceiveData(platform::net::URLConnection&, const platform::foundation::Data& chunk) override {
    if (cell_) cell_->data_.insert(cell_->data_.end(), chunk.begin(), chunk.end());
  }
  void didFinishLoading(platform::net::URLConnection&) override {
    if (auto* cell = std::exchange(cell_, nullptr)) cell->downloadEnded(kind_, true);
  }
  void didFailWithError(platform::net::URLConnection&, const platform::foundation::Error&) override {
    if (auto* cell = std::exchange(cell_, nullptr)) cell->downloadEnded(kind_, false);
  }
  void detach() { cell_ = nullptr; }

 private:
  FirstLastExampleTableViewCell* cell_;
  Download kind_;
};

FirstLastExampleTableViewCell::FirstLastExampleTableViewCell(const Rect& frame, std::string reuseIdentifier)
    : ABTableViewCell(frame, std::move(reuseIdentifier)) {
  look();
}

FirstLastExampleTableViewCell::~FirstLastExampleTableViewCell() { cancelDownload(); }

void FirstLastExampleTableViewCell::setTimePosted(std::string text) {
  timePosted_ = std::move(text);
  setNeedsDisplay();
}

// Clearing an avatar that is already empty asks for no redraw.
void FirstLastExampleTableViewCell::setPi(const Image& image) {
  if (image.isNull() && pi_.isNull()) return;
  pi_ = image;
  setNeedsDisplay();
}

void FirstLastExampleTableViewCell::setPimageUrl(const std::string& url) {
  if (url == pimageUrl_) return;
  pimageUrl_ = url;
  loadImage();
}

// The cache holds pictures at avatar size (72), so a hit is scaled down to 36 for this row.
// imageLoaded_ tells the callers whether the retweeter's picture still has to be downloaded.
void FirstLastExampleTableViewCell::retweeterFromCache() {
  if (auto image = cached(rtImageUrl_)) {
    setRtImage(convertImage(resizeImage(*image, kRetweeterSide), kRetweeterSide));
    imageLoaded_ = true;
  } else {
    imageLoaded_ = false;
  }
}

void FirstLastExampleTableViewCell::loadImage() {
  // Whatever was loading belongs to the previous address.
  cancelDownload();
  if (auto image = cached(pimageUrl_)) {
    setPi(*image);
    if (isRT_) {
      retweeterFromCache();
      if (!imageLoaded_) startDownload(Download::Retweeter);
    }
    return;
  }
  // Takes the previous picture off the row while the new one loads, as a reused row would
  // otherwise show another author's avatar.
  setPi(Image());
  if (isRT_) retweeterFromCache();
  startDownload(Download::Author);
}

// An author address that cannot be fetched still gives the retweeter's picture its turn. The
// nested call asks for Retweeter, which never calls on again, so it goes one level deep.
void FirstLastExampleTableViewCell::startDownload(Download kind) {
  const std::string& url = kind == Download::Author ? pimageUrl_ : rtImageUrl_;
  if (!fetchable(url)) {
    if (kind == Download::Author && isRT_ && !imageLoaded_) startDownload(Download::Retweeter);
    return;
  }
  // fetchable has just parsed the same address, so the result holds a value here.
  platform::net::URLRequest request(*platform::foundation::URL::parse(url));
  request.setTimeoutInterval(120);
  request.setMaximumResponseBytes(Image::Limits{}.maxBytes);
  downloading_ = kind;
  // A copy, because setRtImageUrl can change the retweeter's address without ending the download;
  // the result must be cached under the address it came from.
  downloadURL_ = url;
  data_.clear();
  data_.reserve(2048);
  // Zero stands until a response arrives, so a download that ends without one fails the check for
  // 200.
  statusCode_ = 0;
  loader_ = std::make_shared<Loader>(this, kind);
  connection_ = platform::net::URLConnection::create(request, loader_);
}

void FirstLastExampleTableViewCell::cancelDownload() {
  // Detaching comes first, so nothing the connection still delivers during the cancel reaches the
  // cell.
  if (loader_) loader_->detach();
  if (connection_) connection_->cancel();
  connection_.reset();
  loader_.reset();
  data_.clear();
}

void FirstLastExampleTableViewCell::downloadEnded(Download kind, bool finished) {
  std::string url = downloadURL_;
  // Keeps the connection alive until this method returns, since the call comes from one of its own
  // callbacks and the member is dropped on the next line.
  auto keep = connection_;
  connection_.reset();
  loader_.reset();
  platform::foundation::Data body;
  body.swap(data_);
  // Anything but a completed 200 with a body becomes a null image, which is neither shown nor
  // cached.
  Image decoded = finished && statusCode_ == 200 && !body.empty() ? Image::decode(body) : Image();
  auto* store = StoreAppServices::getDelegate();
  if (!decoded.isNull()) {
    Image avatar = convertImage(resizeImage(decoded, kAvatarSide), kAvatarSide);
    if (kind == Download::Author) {
      setPi(avatar);
    } else {
      setRtImage(convertImage(resizeImage(decoded, kRetweeterSide), kRetweeterSide));
      imageLoaded_ = true;
      setNeedsDisplay();
    }
    // The 72-point version is stored for a retweeter as well, so the same person's picture serves
    // as an author avatar in another row.
    if (store) store->imageStore()[url] = std::make_shared<const Image>(avatar);
  }
  // Runs after success and failure alike, so a broken author avatar does not cost the row its
  // retweeter's picture. A retweeter already found in the cache is not fetched again.
  if (kind == Download::Author && isRT_ && !imageLoaded_) startDownload(Download::Retweeter);
}

Image FirstLastExampleTableViewCell::resizeImage(const Image& image, double side) {
  return DBHandlerUpdate::resizeImage(image, side);
}

Image FirstLastExampleTableViewCell::convertImage(const Image& image, double side) {
  return DBHandlerUpdate::convertImage(image, side);
}

// The order of the calls is the stacking order: backgrounds, highlight, text and avatar, then the
// markers. Nothing is drawn without a current context.
void FirstLastExampleTableViewCell::drawContentView(const Rect& rect) {
  auto context = GraphicsContext::currentContext();
  if (!context) return;
  const Look& l = look();
  double w = rect.size.width, h = rect.size.height;
  Rect all(0, 0, w, h);
  Color text = DetailAppServices::cellFontColor();
  drawIf(*context, l.background, all);
  // One's own post wins over a mention. The plain background painted before stays visible if the
  // chosen image is missing.
  drawIf(*context, isMyownpost_ ? l.ownBackground : isMen_ ? l.mentionBackground : l.background, all);
  if (isHighlighted()) {
    drawIf(*context, l.highlighted, all);
    text = ModelAppServices::current().theTheme() == 0 ? Color::white() : Color::black();
  }
  context->setFillColor(text);
  drawText(*context, firstText_, Rect(92, 10, w - (textOffSet_ + 92), 24), l.nameFont);
  StatusTextPainter::drawInRow(*context, lastText_, textBox(w, h), h, l.textFont);
  drawIf(*context, pi_, Rect(10, 10, 72, 72));
  // R is the distance of the age text from the right edge. An unread row moves it from 46 to 55 to
  // make room for the corner marker, and the icons, placed relative to R, move along.
  double R = 46;
  if (isUnread_) {
    R = 55;
    drawIf(*context, l.unread, Rect(w - 17, 0, 17, 17));
  }
  context->setFillColor(l.ageColor);
  drawText(*context, timePosted_, Rect(w - R, 0, 56, 22), l.ageFont);
  if (hasAttachments_) drawIf(*context, l.attachment, Rect(w - (R + 25), 0, 23, 18));
  if (isReply_) drawIf(*context, l.reply, Rect(w - (hasAttachments_ ? R + 45 : R + 20), 0, 20, 20));
  if (isGeo_) {
    int before = (hasAttachments_ ? 1 : 0) + (isReply_ ? 1 : 0);
    // Each icon already present pushes this one further left. With R = 46 and both others shown,
    // geo starts 111 from the right edge and ends at 91, where the reply icon begins.
    double X = before == 2 ? R + 65 : before == 1 ? R + 45 : R + 20;
    drawIf(*context, l.geo, Rect(w - X, 0, 20, 20));
  }
  // The retweeter's picture starts at y = 83, just below the avatar's end at 82, while the name
  // line is placed from the row's bottom; the row height therefore has to allow for the retweet
  // flag.
  if (isRT_) {
    drawIf(*context, l.retweet, Rect(4, 91, 26, 26));
    drawIf(*context, rtImage_, Rect(32, 83, 26, 26));
    drawText(*context, retweetedBy_, Rect(92, h - 18, w - 84, 24), l.retweetFont);
  }
  // Drawn last because it overlaps the avatar's top left corner.
  if (isFave_) drawIf(*context, l.fave, Rect(1, 2, 20, 20));
}

}  // namespace veltrin
