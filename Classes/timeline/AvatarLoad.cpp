/*
 * Downloads one avatar at a time and hands the shaped picture to a callback. After start, the
 * connection reports to a Receiver, which collects the body and calls finish on its owner at the
 * end, on an error or when the body grows too large. Both finish and cancel detach the receiver
 * and leave the object ready for another start.
 */
#include "Classes/timeline/AvatarLoad.h"

#include "Classes/store/DBHandlerUpdate.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/net/AsciiText.h"
#include "platform/net/HTTPURLResponse.h"
#include "platform/net/URLConnection.h"
#include "platform/net/URLConnectionDelegate.h"
#include "platform/net/URLRequest.h"

namespace veltrin {

using platform::foundation::Data;
using platform::graphics::Image;

class AvatarLoad::Receiver : public platform::net::URLConnectionDelegate {
 public:
  explicit Receiver(AvatarLoad* owner) : owner_(owner) {}
  void detach() { owner_ = nullptr; }

  void didReceiveResponse(platform::net::URLConnection&, const platform::net::HTTPURLResponse& response) override {
    status_ = response.statusCode();
    // A further response starts the body afresh, so bytes of an earlier one are not mixed in.
    body_.clear();
  }
  void didReceiveData(platform::net::URLConnection& connection, const Data& data) override {
    if (!owner_) return;
    // Checked before appending, so the buffer never grows past the limit; a body of exactly that
    // size is still accepted.
    if (body_.size() + data.size() > kMaximumBodyBytes) {
      connection.cancel();
      owner_->finish(std::nullopt, false);
      return;
    }
    body_.insert(body_.end(), data.begin(), data.end());
  }
  void didFinishLoading(platform::net::URLConnection&) override {
    if (!owner_) return;
    if (status_ >= 200 && status_ < 300)
      owner_->finish(std::move(body_), false);
    else
      owner_->finish(std::nullopt, false);
  }
  void didFailWithError(platform::net::URLConnection&, const platform::foundation::Error&) override {
    // Of the receiver's endings only this one reports failed as true; a bad status or an oversized
    // body gives a null image with false.
    if (owner_) owner_->finish(std::nullopt, true);
  }

 private:
  AvatarLoad* owner_;
  int status_ = 200;
  Data body_;
};

AvatarLoad::AvatarLoad() = default;

AvatarLoad::~AvatarLoad() { cancel(); }

bool AvatarLoad::start(const std::string& url, Done done) {
  // One load at a time. On each false return the callback has not been stored and will not be
  // called.
  if (connection_) return false;
  auto parsed = platform::foundation::URL::parse(url);
  if (!parsed) return false;
  std::string scheme = platform::net::ascii::lowercase(parsed->scheme());
  if (scheme != "http" && scheme != "https") return false;
  done_ = std::move(done);
  receiver_ = std::make_shared<Receiver>(this);
  connection_ = platform::net::URLConnection::create(platform::net::URLRequest(*parsed), receiver_);
  return true;
}

void AvatarLoad::cancel() {
  // Detaching comes first, so a late callback finds no owner and does nothing. The stored callback
  // is dropped without being called.
  if (receiver_) receiver_->detach();
  if (connection_) {
    connection_->cancel();
    platform::foundation::RunLoop::current().releaseLater(std::move(connection_));
  }
  receiver_.reset();
  connection_.reset();
  done_ = nullptr;
}

// A null image from any step ends the chain, so the resize and the conversion are given real
// pictures only.
Image AvatarLoad::shapedAvatar(const Data& body) {
  if (body.empty()) return Image();
  Image decoded = Image::decode(body);
  if (decoded.isNull()) return Image();
  Image resized = DBHandlerUpdate::resizeImage(decoded);
  if (resized.isNull()) return Image();
  return DBHandlerUpdate::convertImage(resized);
}

void AvatarLoad::finish(std::optional<Data> body, bool failed) {
  // Taken into a local, and the members cleared, before it is called: the callback may then start
  // a new load or destroy this object, as no member is touched afterwards.
  Done done = std::move(done_);
  if (receiver_) receiver_->detach();
  // The connection may be the caller of this; let it go once its callback has returned.
  auto connection = std::move(connection_);
  receiver_.reset();
  if (connection) platform::foundation::RunLoop::current().releaseLater(std::move(connection));
  Image image = body ? shapedAvatar(*body) : Image();
  if (done) done(std::move(image), failed);
}

}  // namespace veltrin
