#pragma once
// A view that downloads an avatar, shapes it like every avatar of the program (72×72, corners of radius 3)
// and shows it in the 72×72 image view with tag 8 that its creator adds; the shaped image joins the
// shared image cache under its URL text.
#include <memory>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"
#include "platform/net/URLConnection.h"
#include "platform/ui/View.h"

namespace veltrin {

class AsyncImageView : public platform::ui::View {
 public:
  static constexpr double kAvatarSide = 72;
  static constexpr double kCornerRadius = 3;
  static constexpr double kTimeout = 15;
  static constexpr std::size_t kInitialCapacity = 1024;
  static constexpr int kImageViewTag = 8;

  using View::View;
  ~AsyncImageView() override;

  // Starts downloading `url`; a download still in flight for this view is cancelled first.
  void loadImageFromURL(const std::string& url);
  bool isLoading() const { return connection != nullptr; }

  // URL connection callbacks.
  void didReceiveResponse(platform::net::URLConnection& connection, const platform::net::HTTPURLResponse& response);
  void didReceiveData(platform::net::URLConnection& connection, const platform::foundation::Data& chunk);
  void connectionDidFinishLoading(platform::net::URLConnection& connection);
  void didFailWithError(platform::net::URLConnection& connection, const platform::foundation::Error& error);

  // A table row's avatar in a reused cell's `content`: the row's own, found by its tag (tagBase + row), or
  // a new 72×72 one at (10, 10) in place of the avatar another row left there, so that no download lands
  // in the wrong row.
  static std::shared_ptr<AsyncImageView> rowAvatar(platform::ui::View& content, int tagBase, int row);

  // The image of the first child view.
  platform::graphics::Image image() const;

  static platform::graphics::Image resizeImage(const platform::graphics::Image& image);
  static platform::graphics::Image convertImage(const platform::graphics::Image& image);

  const std::string& imageURL() const { return imageURL_; }
  void setImageURL(std::string url) { imageURL_ = std::move(url); }

 protected:
  // Where a shaped picture goes besides the view: the shared image cache.
  virtual void cacheShapedImage(const platform::graphics::Image& shaped);

 private:
  class Loader;
  void releaseDownload();

  std::shared_ptr<platform::net::URLConnection> connection;
  std::unique_ptr<platform::foundation::Data> data;
  std::string imageURL_;
  int statusCode_ = 0;
};

}  // namespace veltrin
