#pragma once
// One avatar download for the downloaders: a GET of an http or https address whose body, when it ends
// well, is decoded within the graphics layer's limits and shaped into the 72×72 cached avatar. Bodies
// over 2 MiB and answers other than 2xx end as "finished without an image"; a failed or refused
// connection ends as "failed". Nothing is reported after cancel().
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"

namespace platform::net {
class URLConnection;
}

namespace veltrin {

class AvatarLoad {
 public:
  static constexpr std::size_t kMaximumBodyBytes = 2u * 1024 * 1024;
  // Called once: the shaped image (null when the body did not decode), or failed = true.
  using Done = std::function<void(platform::graphics::Image image, bool failed)>;

  AvatarLoad();
  ~AvatarLoad();
  AvatarLoad(const AvatarLoad&) = delete;
  AvatarLoad& operator=(const AvatarLoad&) = delete;

  // false (and nothing reported) when the address is not http or https or a load is running.
  bool start(const std::string& url, Done done);
  void cancel();
  bool isRunning() const { return connection_ != nullptr; }

  // Decodes a body and shapes it for the cache; null when it does not decode.
  static platform::graphics::Image shapedAvatar(const platform::foundation::Data& body);

 private:
  class Receiver;
  void finish(std::optional<platform::foundation::Data> body, bool failed);

  std::shared_ptr<Receiver> receiver_;
  std::shared_ptr<platform::net::URLConnection> connection_;
  Done done_;
};

}  // namespace veltrin
