#pragma once
// The render service's two-step video upload. Step 1 (startVideoUpload) announces the upload with the
// account's name and returns XML whose "uploadInfo" element carries the video's link and the address to
// send it to; step 2 (uploadVideoData, on a second client) PUTs the file there. A success (200, 201 or
// 202) performs the action with the client and the reply text; anything else reaches the target's
// TwitVidClientDidFail. The client lives until its answer, then lets itself go.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Classes/api/ServiceConnection.h"
#include "MediaClientDelegate.h"
#include "MultipartText.h"

namespace veltrin {

class TwitVidClient : public ServiceConnection {
 public:
  using Action = std::function<void(TwitVidClient& client, const std::optional<std::string>& text)>;

  TwitVidClient(std::weak_ptr<MediaClientDelegate> target, Action action);
  static std::shared_ptr<TwitVidClient> create(std::weak_ptr<MediaClientDelegate> target, Action action) {
    return std::make_shared<TwitVidClient>(std::move(target), std::move(action));
  }
  template <typename Target>
  static std::shared_ptr<TwitVidClient> create(const std::shared_ptr<Target>& target,
                                               void (Target::*method)(TwitVidClient&, const std::optional<std::string>&)) {
    std::weak_ptr<Target> weak = target;
    return create(std::weak_ptr<MediaClientDelegate>(target),
                  [weak, method](TwitVidClient& client, const std::optional<std::string>& text) {
                    if (auto strong = weak.lock()) ((*strong).*method)(client, text);
                  });
  }

  void startVideoUpload();
  // A missing or unreadable file reports "Can't find Video".
  void uploadVideoData(const std::string& path, const std::string& toLink);
  static std::string nameValString(const MultipartFields& fields) { return multipartText(fields); }

  void ServiceConnectionDidFinishLoading(const std::optional<std::string>& text) override;
  void ServiceConnectionDidFailWithError(const platform::foundation::Error& error) override;

 private:
  void fail(const std::string& error, const std::string& detail);
  void failLater(const std::string& error, const std::string& detail);

  std::weak_ptr<MediaClientDelegate> target_;
  Action action_;
};

}  // namespace veltrin
