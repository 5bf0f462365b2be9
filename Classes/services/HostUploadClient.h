#pragma once
// What the six photo and video host clients share: the attachment index, the upload engine made at
// creation and signed with the token of the account active then, the target (not retained), the
// photo-or-video flag, and the ending of an upload by cancel() or destruction. Each client reports
// exactly one callback per upload to its target.
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include "MediaClientDelegate.h"
#include "UploadEngine.h"
#include "UploadEngineDelegate.h"

namespace veltrin {

class HostUploadClient : public UploadEngineDelegate, public std::enable_shared_from_this<HostUploadClient> {
 public:
  HostUploadClient(std::weak_ptr<MediaClientDelegate> target, int imageIndex);
  HostUploadClient(const HostUploadClient&) = delete;
  HostUploadClient& operator=(const HostUploadClient&) = delete;

  int imageIndex() const { return imageIndex_; }
  void setImageIndex(int index) { imageIndex_ = index; }
  const std::shared_ptr<UploadEngine>& picEngine() const { return picEngine_; }
  void setPicEngine(std::shared_ptr<UploadEngine> engine) { picEngine_ = std::move(engine); }
  bool isVid() const { return isVid_; }
  // Stops the upload: the request is cancelled and no callback follows.
  void cancel();

  // The service's credential-verification address over https, JSON or XML.
  static std::string provider(bool json);
  // An API key of the keys file; nullopt when it has none.
  static std::optional<std::string> apiKey(const char* name);

 protected:
  // Makes a client, its engine and the engine's token (from the active account).
  template <typename Client>
  static std::shared_ptr<Client> make(std::weak_ptr<MediaClientDelegate> target, int imageIndex) {
    auto client = std::make_shared<Client>(std::move(target), imageIndex);
    client->attachEngine();
    return client;
  }
  // The string at the path of members in a decoded reply; nullopt when any step is missing, of
  // another type, or the string is empty.
  static std::optional<std::string> linkIn(const UploadResult& result, std::initializer_list<const char*> path);
  // Runs the call with the target while both the target and this client are alive.
  template <typename Call>
  void report(Call&& call) {
    std::shared_ptr<HostUploadClient> keepAlive = shared_from_this();
    if (std::shared_ptr<MediaClientDelegate> target = delegate_.lock()) call(*target);
  }

  std::weak_ptr<MediaClientDelegate> delegate_;
  bool isVid_ = false;

 private:
  void attachEngine();

  int imageIndex_;
  std::shared_ptr<UploadEngine> picEngine_;
};

}  // namespace veltrin
