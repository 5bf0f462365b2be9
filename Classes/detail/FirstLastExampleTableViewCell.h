#pragma once
// The tweet row of the narrow lists, painted in one pass: backgrounds, avatar, name, text, age, markers,
// icons and the retweet line. It fetches its avatars itself (http and https only, bodies capped), keeps
// the rounded results in the shared image cache, and caches nothing for an empty or undecodable body.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Classes/detail/ABTableViewCell.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/net/URLConnection.h"

namespace veltrin {

class MyStatus;
class MyStatusMini;
class SearchResultItem;

class FirstLastExampleTableViewCell : public ABTableViewCell {
 public:
  using Image = platform::graphics::Image;
  using Font = platform::graphics::Font;

  static constexpr double kAvatarSide = 72;
  static constexpr double kRetweeterSide = 36;

  // The class-level look, built on first use and rebuilt by resetTheme.
  struct Look {
    Image background, unread, ownBackground, reply, geo, mentionBackground, highlighted, fave, retweet, attachment;
    Font nameFont, textFont, ageFont, retweetFont;
    platform::graphics::Color ageColor;
  };
  static const Look& look();
  // After a theme change: the theme's images, and the name and text fonts 1 pt smaller.
  static void resetTheme();
  // The height of a narrow list's row of `status` in a list `cellWidth` wide: the compact row rule of the
  // orientation over the text's height as this cell draws it (the look's text font at the row's text
  // width), so the row holds all of its text.
  static double rowHeight(const MyStatusMini& status, double cellWidth, bool landscape);
  // The same rule for a row of `text` (a search result's, a place's), drawn as this cell draws its text.
  static double rowHeight(std::string_view text, bool retweet, double cellWidth, bool landscape);

  FirstLastExampleTableViewCell(const platform::ui::Rect& frame, std::string reuseIdentifier);
  ~FirstLastExampleTableViewCell() override;

  void drawContentView(const platform::ui::Rect& rect) override;

  void setFirstText(std::string text) { firstText_ = std::move(text); }
  void setLastText(std::string text) { lastText_ = std::move(text); }
  void setRetweetedBy(std::string text) { retweetedBy_ = std::move(text); }
  void setTimePosted(std::string text);
  void setTextOffSet(int offset) { textOffSet_ = offset; }
  void setPi(const Image& image);
  // A new address starts the avatar's lookup or download (and ends a download in flight); an equal one
  // changes nothing.
  void setPimageUrl(const std::string& url);
  void setRtImageUrl(const std::string& url) { rtImageUrl_ = url; }
  void setRtImage(const Image& image) { rtImage_ = image; }
  void setIsFave(bool v) { isFave_ = v; }
  void setIsUnread(bool v) { isUnread_ = v; }
  void setIsMyownpost(bool v) { isMyownpost_ = v; }
  void setIsReply(bool v) { isReply_ = v; }
  void setIsGeo(bool v) { isGeo_ = v; }
  void setHasAttachments(bool v) { hasAttachments_ = v; }
  void setIsRT(bool v) { isRT_ = v; }
  void setIsMen(bool v) { isMen_ = v; }
  void setStatus(const MyStatus* status) { status_ = status; }
  // The search result a search row shows, kept for the caller; the drawing never reads it.
  void setSItem(const SearchResultItem* item) { sItem_ = item; }

  const std::string& firstText() const { return firstText_; }
  const std::string& lastText() const { return lastText_; }
  const std::string& timePosted() const { return timePosted_; }
  const std::string& retweetedBy() const { return retweetedBy_; }
  const std::string& pimageUrl() const { return pimageUrl_; }
  const std::string& rtImageUrl() const { return rtImageUrl_; }
  const Image& pi() const { return pi_; }
  const Image& rtImage() const { return rtImage_; }
  int textOffSet() const { return textOffSet_; }
  bool isFave() const { return isFave_; }
  bool isUnread() const { return isUnread_; }
  bool isRT() const { return isRT_; }
  bool isMyownpost() const { return isMyownpost_; }
  bool hasAttachments() const { return hasAttachments_; }
  bool isReply() const { return isReply_; }
  bool isGeo() const { return isGeo_; }
  const MyStatus* status() const { return status_; }
  const SearchResultItem* sItem() const { return sItem_; }
  bool isLoading() const { return connection_ != nullptr; }

  // Scales the shorter side to `side` and keeps the middle; then clips to corners of radius 3.
  static Image resizeImage(const Image& image, double side);
  static Image convertImage(const Image& image, double side);

 private:
  class Loader;
  enum class Download { Author, Retweeter };
  void loadImage();
  void startDownload(Download kind);
  void downloadEnded(Download kind, bool finished);
  void cancelDownload();
  void retweeterFromCache();

  std::string firstText_, lastText_, timePosted_, retweetedBy_, pimageUrl_, rtImageUrl_;
  Image pi_, rtImage_;
  int textOffSet_ = 0;
  bool isFave_ = false, isMyownpost_ = false, isUnread_ = false, isRT_ = false, isMen_ = false,
       hasAttachments_ = false, isReply_ = false, isGeo_ = false;
  bool imageLoaded_ = false;
  const MyStatus* status_ = nullptr;
  const SearchResultItem* sItem_ = nullptr;

  std::shared_ptr<platform::net::URLConnection> connection_;
  std::shared_ptr<Loader> loader_;
  Download downloading_ = Download::Author;
  std::string downloadURL_;
  platform::foundation::Data data_;
  int statusCode_ = 0;
};

}  // namespace veltrin
