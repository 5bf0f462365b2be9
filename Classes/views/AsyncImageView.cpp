/*
 * Downloads one picture at a time for a view, shapes it, and hands it to the child image view and
 * the shared cache. loadImageFromURL starts a connection whose Loader forwards callbacks only
 * while that connection is the view's current one; the chunks gather in a buffer until the finish
 * callback decodes them. Finish, failure and a new load all pass through releaseDownload, which
 * drops connection and buffer together.
 */
#include "Classes/views/AsyncImageView.h"

#include "Classes/store/DBHandlerUpdate.h"
#include "Classes/store/StoreAppServices.h"
#include "platform/foundation/URL.h"
#include "platform/ui/ImageView.h"

namespace veltrin {

using platform::foundation::Data;
using platform::graphics::Image;
using platform::net::URLConnection;

// The connection keeps its delegate alive while it loads; the view must not be kept alive by it, so the
// delegate only holds the view weakly and forwards what the connection says.
class AsyncImageView::Loader : public platform::net::URLConnectionDelegate {
 public:
  explicit Loader(std::weak_ptr<AsyncImageView> view) : view_(std::move(view)) {}

  void didReceiveResponse(URLConnection& connection, const platform::net::HTTPURLResponse& response) override {
    if (auto view = current(connection)) view->didReceiveResponse(connection, response);
  }
  void didReceiveData(URLConnection& connection, const Data& chunk) override {
    if (auto view = current(connection)) view->didReceiveData(connection, chunk);
  }
  void didFinishLoading(URLConnection& connection) override {
    if (auto view = current(connection)) view->connectionDidFinishLoading(connection);
  }
  void didFailWithError(URLConnection& connection, const platform::foundation::Error& error) override {
    if (auto view = current(connection)) view->didFailWithError(connection, error);
  }

 private:
  // The view, while this connection is still the one it waits for.
  std::shared_ptr<AsyncImageView> current(URLConnection& connection) const {
    // The lock fails once the view is gone, and the pointer comparison drops callbacks from a
    // connection that a newer load has replaced.
    auto view = view_.lock();
    if (!view || view->connection.get() != &connection) return nullptr;
    return view;
  }

  std::weak_ptr<AsyncImageView> view_;
};

AsyncImageView::~AsyncImageView() {
  if (connection) connection->cancel();
}

void AsyncImageView::loadImageFromURL(const std::string& url) {
  // One download per view: a second load replaces the first, whose bytes must not join the new ones.
  releaseDownload();
  imageURL_ = url;
  auto address = platform::foundation::URL::parse(url);
  auto self = sharedAs<AsyncImageView>();
  // The old download is released and imageURL_ already changed by now, so a URL that does not
  // parse leaves the view idle, still showing its previous picture.
  if (!address || !self) return;
  platform::net::URLRequest request(*address);
  request.setTimeoutInterval(kTimeout);
  request.setMaximumResponseBytes(Image::Limits{}.maxBytes);
  statusCode_ = 0;
  // Stored before start, because Loader::current compares against this member and would drop a
  // callback that came earlier.
  connection = URLConnection::create(request, std::make_shared<Loader>(self), false);
  connection->start();
}

void AsyncImageView::didReceiveResponse(URLConnection&, const platform::net::HTTPURLResponse& response) {
  statusCode_ = response.statusCode();
  // Another response on the same connection begins the body anew, so bytes gathered before it are
  // discarded.
  if (data) data->clear();
}

void AsyncImageView::didReceiveData(URLConnection&, const Data& chunk) {
  if (!data) {
    data = std::make_unique<Data>();
    data->reserve(kInitialCapacity);
  }
  data->insert(data->end(), chunk.begin(), chunk.end());
}

void AsyncImageView::connectionDidFinishLoading(URLConnection&) {
  auto imageView = viewWithTagAs<platform::ui::ImageView>(kImageViewTag);
  // An error page is not an avatar: the view keeps what it showed, as after a failed download.
  if (statusCode_ != 200) {
    releaseDownload();
    return;
  }
  Image decoded = data ? Image::decode(*data) : Image();
  // Stays null when no bytes came or decoding failed; the image view is then given this null
  // image, while the cache is left untouched.
  Image shaped;
  if (!decoded.isNull()) {
    shaped = convertImage(resizeImage(decoded));
    if (!shaped.isNull()) cacheShapedImage(shaped);
  }
  if (imageView) {
    imageView->setImage(shaped);
    imageView->setContentMode(ContentMode::ScaleAspectFit);
    imageView->setFrame(platform::ui::Rect(0, 0, kAvatarSide, kAvatarSide));
  }
  releaseDownload();
}

void AsyncImageView::cacheShapedImage(const Image& shaped) {
  // Replaces an entry already held under the same URL text; with no services installed the picture
  // is only shown, not cached.
  if (auto* services = StoreAppServices::getDelegate()) {
    services->imageStore()[imageURL_] = std::make_shared<const Image>(shaped);
  }
}

void AsyncImageView::didFailWithError(URLConnection&, const platform::foundation::Error&) { releaseDownload(); }

void AsyncImageView::releaseDownload() {
  if (connection) connection->cancel();
  connection.reset();
  data.reset();
}

// With tagBase 100 and row 3 the avatar sought has tag 103. If the cell last served row 7, its
// child tagged 107 is removed and a fresh 103 added. The first direct child tagged tagBase or
// higher is taken for the old avatar, so the cell's other children need lower tags.
std::shared_ptr<AsyncImageView> AsyncImageView::rowAvatar(platform::ui::View& content, int tagBase, int row) {
  if (auto own = content.viewWithTagAs<AsyncImageView>(tagBase + row)) return own;
  for (const auto& sub : content.subviews())
    if (sub->tag() >= tagBase) {
      sub->removeFromSuperview();
      // Stops at once, so the loop does not go on over a child list that has just changed.
      break;
    }
  auto avatar = std::make_shared<AsyncImageView>(platform::ui::Rect(10, 10, kAvatarSide, kAvatarSide));
  avatar->setTag(tagBase + row);
  auto image = std::make_shared<platform::ui::ImageView>(platform::ui::Rect(0, 0, kAvatarSide, kAvatarSide));
  image->setTag(kImageViewTag);
  avatar->addSubview(image);
  content.addSubview(avatar);
  return avatar;
}

Image AsyncImageView::image() const {
  // Reads the first child, not the tagged one, so the image view has to be added before any other
  // child.
  if (subviews().empty()) return {};
  auto imageView = std::dynamic_pointer_cast<platform::ui::ImageView>(subviews().front());
  return imageView ? imageView->image() : Image();
}

Image AsyncImageView::resizeImage(const Image& image) { return DBHandlerUpdate::resizeImage(image); }

Image AsyncImageView::convertImage(const Image& image) { return DBHandlerUpdate::convertImage(image); }

}  // namespace veltrin
