/*
 * Turns an asynchronous connection into a blocking call on a worker thread. start() detaches the
 * thread, download() spins that thread's run loop while Receiver collects the body, and the image
 * then travels to the main thread with the callback.
 */
#include "ImageDownload.h"

#include <memory>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/URL.h"
#include "platform/net/URLConnection.h"
#include "platform/net/URLConnectionDelegate.h"

namespace veltrin {
namespace {

using platform::foundation::Data;
using platform::graphics::Image;

// finished ends the wait, while complete marks a whole body. Refusal and failure set finished
// alone, so a partial body is not decoded.
class Receiver : public platform::net::URLConnectionDelegate {
 public:
  void didReceiveData(platform::net::URLConnection& connection, const Data& data) override {
    // Tested before the append, so body does not grow past maxBytes.
    if (body.size() + data.size() > platform::graphics::ImageLimits().maxBytes) {
      connection.cancel();
      body.clear();
      finished = true;
      return;
    }
    body.insert(body.end(), data.begin(), data.end());
  }
  void didFinishLoading(platform::net::URLConnection&) override {
    complete = true;
    finished = true;
  }
  void didFailWithError(platform::net::URLConnection&, const platform::foundation::Error&) override {
    body.clear();
    finished = true;
  }

  Data body;
  bool complete = false;
  bool finished = false;
};

Image download(const std::string& address) {
  auto url = platform::foundation::URL::parse(address);
  if (!url) return {};
  platform::net::URLRequest request(*url);
  request.setTimeoutInterval(ImageDownload::kTimeoutSeconds);
  auto receiver = std::make_shared<Receiver>();
  auto connection = platform::net::URLConnection::create(request, receiver);
  if (!connection) return {};
  // The connection's own time-out ends a silent server; the wait below is only a backstop.
  platform::foundation::RunLoop::current().runUntil([&] { return receiver->finished; },
                                                    4 * ImageDownload::kTimeoutSeconds);
  // If the wait ran out after 4 * 60 = 240 seconds, the connection may still be active and is
  // stopped here.
  connection->cancel();
  if (!receiver->complete) return {};
  return Image::decode(receiver->body);
}

}  // namespace

void ImageDownload::start(const std::string& address, Done done) {
  auto pending = std::make_shared<Done>(std::move(done));
  // mutable lets the task move pending out of its capture; a const capture would be copied
  // instead, leaving a reference on this thread.
  platform::foundation::Thread::detach([address, pending]() mutable {
    Image image = download(address);
    // The only reference moves into the main-thread task, so it is released there.
    platform::foundation::RunLoop::performOnMain([finish = std::move(pending), image] { (*finish)(image); }, false);
  });
}

}  // namespace veltrin
