/*
 * Sends one request through an HTTPExchange, or takes a canned answer from TestResponder, and
 * turns the reply into buffered bytes and client events. Exchange callbacks update the state first
 * and then call signal(), which merges event bits into pendingEvents_ and posts a single
 * dispatch() to the run loop; the client is called from dispatch() alone. read() drains buffer_
 * and, through updateReadPause(), lets a paused exchange go on. No lock guards this state. Proxy,
 * timeouts, body limit and persistence are copied in open(), so later changes to them do not reach
 * the running exchange.
 */
#include "HTTPStream.h"

#include <cstring>

#include "ConnectionPool.h"
#include "NetworkActivity.h"
#include "UploadProgress.h"
#include "TestResponder.h"
#include "URLRequest.h"

namespace platform::net {

namespace {

// The gap between the two limits stops the exchange from being paused and resumed at every small
// read. With 5 MiB buffered it pauses, at 2 MiB left it stays paused, and at 1 MiB it reads again.
constexpr std::size_t kPauseAbove = 4 * 1024 * 1024;
constexpr std::size_t kResumeBelow = 1024 * 1024;

}  // namespace

std::shared_ptr<HTTPStream> HTTPStream::createForHTTPRequest(std::shared_ptr<HTTPMessage> request) {
  if (!request || !request->isRequest()) return nullptr;
  // The constructor is private, so std::make_shared could not call it.
  return std::shared_ptr<HTTPStream>(new HTTPStream(std::move(request), nullptr));
}

std::shared_ptr<HTTPStream> HTTPStream::createForStreamedHTTPRequest(std::shared_ptr<HTTPMessage> request,
                                                                     std::shared_ptr<HTTPBodySource> body) {
  if (!request || !request->isRequest() || !body) return nullptr;
  return std::shared_ptr<HTTPStream>(new HTTPStream(std::move(request), std::move(body)));
}

HTTPStream::HTTPStream(std::shared_ptr<HTTPMessage> request, std::shared_ptr<HTTPBodySource> body)
    : request_(std::move(request)), bodySource_(std::move(body)) {}

HTTPStream::~HTTPStream() {
  if (exchange_) exchange_->cancel();
  // The pool was given this stream's address as the owner in open(), so the address must be
  // withdrawn before the object is gone.
  if (!poolTag().empty()) ConnectionPool::current().releaseOwner(this);
  endActivity();
}

// Pending events are not replayed to a client set late: dispatch() uses up its event bits whether
// or not a callback wants them.
bool HTTPStream::setClient(unsigned events, ClientCallback callback) {
  if (!callback) {
    callback_ = nullptr;
    clientEvents_ = 0;
    return true;
  }
  callback_ = std::move(callback);
  clientEvents_ = events;
  return true;
}

void HTTPStream::scheduleWithRunLoop(foundation::RunLoop& loop) {
  loop_ = &loop;
  scheduled_ = true;
  updateReadPause();
  // Events signalled while unscheduled were kept in pendingEvents_ without a post, so they are
  // posted now.
  if (pendingEvents_) scheduleDispatch();
}

void HTTPStream::unscheduleFromRunLoop(foundation::RunLoop& loop) {
  // loop_ stays set after unscheduling; scheduled_ alone holds events back.
  if (loop_ != &loop) return;
  scheduled_ = false;
  updateReadPause();
}

void HTTPStream::setHTTPProxy(const std::string& host, int port) {
  proxyHost_ = host;
  proxyPort_ = port;
}

void HTTPStream::setProperty(const std::string& name, foundation::Value value) { properties_[name] = std::move(value); }

const foundation::Value* HTTPStream::property(const std::string& name) const {
  auto it = properties_.find(name);
  return it == properties_.end() ? nullptr : &it->second;
}

void HTTPStream::setTimeouts(double connectSeconds, double idleSeconds) {
  connectTimeout_ = connectSeconds;
  idleTimeout_ = idleSeconds;
}

// The map iterates in name order, so equal properties give the same tag whatever order they were
// set in. Each adds "name=value;", and no properties give an empty tag, which open(), close() and
// the destructor take to mean that the pool has no owner to track.
std::string HTTPStream::poolTag() const {
  std::string tag;
  for (const auto& [name, value] : properties_) tag += name + "=" + value.description() + ";";
  return tag;
}

std::uint64_t HTTPStream::requestBytesWrittenCount() const {
  return exchange_ ? exchange_->bodyBytesWritten() : bytesWritten_;
}

// The order of the tests matters: closed hides an error, and an error hides everything after it. A
// reply that has fully arrived still counts as Reading until read() has emptied the buffer.
HTTPStream::Status HTTPStream::status() const {
  if (closed_) return Status::Closed;
  if (error_) return Status::Error;
  if (!opened_) return Status::NotOpen;
  if (complete_ && !hasBytesAvailable()) return Status::AtEnd;
  if (!connected_) return Status::Opening;
  return responseHeader_ ? Status::Reading : Status::Open;
}

bool HTTPStream::open() {
  if (opened_ || closed_) return false;
  opened_ = true;
  if (!loop_) {
    loop_ = &foundation::RunLoop::current();
    scheduled_ = true;
  }
  // Remembers that begin() was called, so that endActivity() balances it exactly once.
  activity_ = true;
  NetworkActivity::begin();
  if (answerFromTestResponder()) return true;
  HTTPExchange::Options options;
  // The host is passed on only together with a positive port.
  options.proxyHost = proxyPort_ > 0 ? proxyHost_ : std::string();
  options.proxyPort = proxyPort_;
  options.validateCertificate = validatesCertificateChain_;
  options.persistent = persistent_;
  options.poolTag = poolTag();
  options.owner = options.poolTag.empty() ? nullptr : this;
  options.connectTimeout = connectTimeout_;
  options.idleTimeout = idleTimeout_;
  options.maxBodyBytes = maxBodyBytes_;
  uploadEntry_ = UploadProgress::begin(bodyLength());
  // The pointer shares ownership with the stream itself but is handed over as weak, so the
  // exchange does not keep the stream alive. The cast has to happen here, inside the class,
  // because the base is private.
  std::weak_ptr<HTTPExchange::Client> client = std::shared_ptr<HTTPExchange::Client>(shared_from_this(), static_cast<HTTPExchange::Client*>(this));
  exchange_ = HTTPExchange::start(*loop_, request_, bodySource_, std::move(options), client);
  // A stream unscheduled before open() could not pause anything yet, as there was no exchange;
  // this call pauses it now.
  updateReadPause();
  return true;
}

// Builds a URLRequest copy of the message for the test handlers and returns false when none
// answers, which sends open() on to the network. The answer is posted rather than applied at once,
// so its events come after open() has returned. exchange_ stays null on this path, which is why
// other methods test it.
bool HTTPStream::answerFromTestResponder() {
  if (!TestResponder::hasHandlers()) return false;
  URLRequest probe(request_->requestURL());
  probe.setHTTPMethod(request_->requestMethod());
  for (const auto& [name, value] : request_->allHeaderFields().fields()) probe.mutableHeaders().add(name, value);
  probe.setHTTPBody(request_->body());
  auto answer = TestResponder::respond(probe);
  if (!answer) return false;
  std::weak_ptr<HTTPStream> weak = weak_from_this();
  loop_->post([weak, answer = std::move(*answer)] {
    auto self = weak.lock();
    if (!self || self->closed_) return;
    if (answer.error) {
      self->error_ = answer.error;
      self->endActivity();
      self->signal(kEventErrorOccurred);
      return;
    }
    self->connected_ = true;
    auto head = HTTPMessage::createResponse(answer.statusCode, "", HTTPMessage::kVersion1_1);
    for (const auto& [name, value] : answer.headers.fields()) head->addHeaderField(name, value);
    head->setHeaderComplete(true);
    self->responseHeader_ = head;
    self->request_->noteResponse(*head);
    self->buffer_.insert(self->buffer_.end(), answer.body.begin(), answer.body.end());
    self->complete_ = true;
    self->endActivity();
    // With an empty body only the open event is signalled here; dispatch() adds the end itself
    // because complete_ is set and nothing is buffered.
    self->signal(kEventOpenCompleted | (answer.body.empty() ? 0u : unsigned(kEventHasBytesAvailable)));
  });
  return true;
}

void HTTPStream::close() {
  if (closed_) return;
  closed_ = true;
  callback_ = nullptr;
  pendingEvents_ = 0;
  if (exchange_) {
    // The count must be saved before the exchange goes, since requestBytesWrittenCount() falls
    // back to it afterwards.
    bytesWritten_ = exchange_->bodyBytesWritten();
    exchange_->cancel();
    exchange_.reset();
  }
  if (!poolTag().empty()) ConnectionPool::current().releaseOwner(this);
  endActivity();
}

// Returns 0 both while waiting and at the end; status() tells them apart. After an error it
// returns -1 even if bytes are still buffered.
long long HTTPStream::read(std::uint8_t* buffer, std::size_t maxLength) {
  if (error_) return -1;
  std::size_t available = buffer_.size() - readOffset_;
  std::size_t n = std::min(available, maxLength);
  if (n > 0) {
    std::memcpy(buffer, buffer_.data() + readOffset_, n);
    readOffset_ += n;
    if (readOffset_ == buffer_.size()) {
      buffer_.clear();
      readOffset_ = 0;
    } else if (readOffset_ > buffer_.size() / 2 && readOffset_ > 64 * 1024) {
      // Compacts only when more than half the buffer and over 64 KiB is used up, so fewer bytes
      // are moved than were read. With 300 KiB buffered, 100 KiB read leaves it alone, while 160
      // KiB read moves the other 140 KiB to the front.
      buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(readOffset_));
      readOffset_ = 0;
    }
    totalRead_ += n;
    updateReadPause();
    // Taking the last byte outside a callback must signal the end here; inside one, the tail of
    // dispatch() does it.
    if (!inDispatch_ && complete_ && !hasBytesAvailable() && !endSignalled_) signal(kEventEndEncountered);
  }
  return static_cast<long long>(n);
}

void HTTPStream::updateReadPause() {
  if (!exchange_) return;
  std::size_t buffered = buffer_.size() - readOffset_;
  // An unscheduled stream pauses however little is buffered. The last term applies the lower limit
  // only once paused.
  bool pause = !scheduled_ || buffered > kPauseAbove || (readingPaused_ && buffered > kResumeBelow);
  if (pause != readingPaused_) {
    readingPaused_ = pause;
    exchange_->setReadingPaused(pause);
  }
}

std::uint64_t HTTPStream::bodyLength() const {
  if (!request_->body().empty()) return request_->body().size();
  // A streamed body is measured by its declared length; without one its size is unknown.
  auto declared = request_->headerFieldValue("Content-Length");
  // Nineteen digits are at most 9,999,999,999,999,999,999, which fits in 64 bits, so the loop
  // below cannot overflow. Zero stands for an unknown length.
  if (!declared || declared->empty() || declared->size() > 19) return 0;
  std::uint64_t length = 0;
  for (char c : *declared) {
    if (c < '0' || c > '9') return 0;
    length = length * 10 + std::uint64_t(c - '0');
  }
  return length;
}

// May be called repeatedly: finishing, failing, closing and destruction all come through here, and
// the cleared entry and flag keep the activity count from dropping twice.
void HTTPStream::endActivity() {
  UploadProgress::end(uploadEntry_);
  uploadEntry_ = 0;
  if (!activity_) return;
  activity_ = false;
  NetworkActivity::end();
}

void HTTPStream::exchangeConnected(HTTPExchange&) {
  connected_ = true;
  signal(kEventOpenCompleted);
}

// Signals no event of its own; the client finds the head through responseHeader() when a later
// event arrives.
void HTTPStream::exchangeReceivedHead(HTTPExchange&, const HTTPResponseParser::Head& head) {
  auto message = HTTPMessage::createResponse(head.statusCode, head.reason, head.version());
  for (const auto& [name, value] : head.headers.fields()) message->addHeaderField(name, value);
  message->setHeaderComplete(true);
  responseHeader_ = message;
  request_->noteResponse(*message);
}

void HTTPStream::exchangeReceivedBody(HTTPExchange&, const std::uint8_t* data, std::size_t length) {
  buffer_.insert(buffer_.end(), data, data + length);
  updateReadPause();
  signal(kEventHasBytesAvailable);
}

void HTTPStream::exchangeFinished(HTTPExchange& exchange) {
  bytesWritten_ = exchange.bodyBytesWritten();
  complete_ = true;
  endActivity();
  signal(hasBytesAvailable() ? unsigned(kEventHasBytesAvailable) : unsigned(kEventEndEncountered));
}

void HTTPStream::exchangeFailed(HTTPExchange& exchange, const TransportError& error) {
  bytesWritten_ = exchange.bodyBytesWritten();
  error_ = error.toStreamError();
  endActivity();
  signal(kEventErrorOccurred);
}

void HTTPStream::exchangeWroteBody(HTTPExchange&, std::uint64_t totalBytes) {
  bytesWritten_ = totalBytes;
  UploadProgress::update(uploadEntry_, totalBytes);
}

void HTTPStream::signal(unsigned events) {
  pendingEvents_ |= events;
  scheduleDispatch();
}

void HTTPStream::scheduleDispatch() {
  // One post serves all events gathered before it runs. When unscheduled, the bits simply wait for
  // scheduleWithRunLoop().
  if (dispatchPosted_ || !scheduled_ || !loop_ || closed_) return;
  dispatchPosted_ = true;
  std::weak_ptr<HTTPStream> weak = weak_from_this();
  loop_->post([weak] {
    if (auto self = weak.lock()) {
      // Cleared before dispatching, so an event signalled from a callback can post another round.
      self->dispatchPosted_ = false;
      self->dispatch();
    }
  });
}

void HTTPStream::dispatch() {
  if (closed_ || !scheduled_) return;
  auto self = shared_from_this();
  // The end follows the last bytes; an error is final.
  if (complete_ && !hasBytesAvailable() && !endSignalled_ && !error_) pendingEvents_ |= kEventEndEncountered;
  unsigned events = pendingEvents_;
  // Emptied before the callbacks run, so that bits they add are kept for the next round.
  pendingEvents_ = 0;
  std::uint64_t readBefore = totalRead_;
  inDispatch_ = true;
  for (Event e : {kEventOpenCompleted, kEventHasBytesAvailable, kEventErrorOccurred, kEventEndEncountered}) {
    // closed_ is tested for each event because the previous callback may have closed the stream.
    if (!(events & e) || closed_) continue;
    // An earlier callback in this round may already have read everything.
    if (e == kEventHasBytesAvailable && !hasBytesAvailable()) continue;
    if (e == kEventEndEncountered) {
      if (endSignalled_ || hasBytesAvailable()) continue;
      endSignalled_ = true;
    }
    if (e == kEventErrorOccurred) {
      if (errorSignalled_) continue;
      errorSignalled_ = true;
    }
    if (callback_ && (clientEvents_ & e)) {
      // Calls a copy, because the client may replace or clear callback_ through setClient() or
      // close() while it is running.
      ClientCallback callback = callback_;
      callback(*this, e);
    }
  }
  inDispatch_ = false;
  if (closed_ || error_) return;
  // Bytes left after a read ask again; a finished reply whose bytes are all read ends.
  if (hasBytesAvailable() && totalRead_ != readBefore) {
    signal(kEventHasBytesAvailable);
  } else if (complete_ && !endSignalled_) {
    signal(kEventEndEncountered);
  }
}

}  // namespace platform::net
