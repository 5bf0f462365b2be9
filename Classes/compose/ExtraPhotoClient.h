#pragma once
// The two photo clients no setting selects (img.ly and TweetPhoto) as the composer holds them: it only
// keeps one while it works and stops it when the composer closes.
namespace veltrin {

class ExtraPhotoClient {
 public:
  virtual ~ExtraPhotoClient() = default;
  // Stops the upload: no callback follows.
  virtual void cancel() = 0;
};

}  // namespace veltrin
