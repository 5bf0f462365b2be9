// GCC 12 reports a false mismatched new/delete on Asio coroutine frames when sanitizers are on.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#include "HttpListener.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "PercentEncoding.h"

// g++ 12 pairs the coroutine frames' operator delete with the wrong operator new when sanitizers are on
// (Asio allocates the frames itself, through its own matching pair); the warning is the compiler's error.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace veltrin::service {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using PlainStream = beast::tcp_stream;
using TlsStream = beast::ssl_stream<beast::tcp_stream>;

std::chrono::steady_clock::duration seconds(double value) {
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(value));
}

beast::tcp_stream& tcpOf(PlainStream& stream) { return stream; }
beast::tcp_stream& tcpOf(TlsStream& stream) { return beast::get_lowest_layer(stream); }

// A reply of the service's error form, for requests that never reach the router.
http::response<http::string_body> refusal(http::status status, const std::string& message, const std::string& path) {
  http::response<http::string_body> reply{status, 11};
  reply.set(http::field::content_type, "application/json; charset=utf-8");
  reply.set(http::field::connection, "close");
  reply.body() = nlohmann::json{{"error", message}, {"request", path}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  reply.keep_alive(false);
  reply.prepare_payload();
  return reply;
}

// What a failed read of a request is answered with; nothing when the connection just ends.
std::optional<http::response<http::string_body>> refusalFor(const beast::error_code& error, const std::string& path) {
  if (error == http::error::header_limit) {
    return refusal(http::status::request_header_fields_too_large, "Request header fields too large.", path);
  }
  if (error == http::error::body_limit) return refusal(http::status::payload_too_large, "Request body too large.", path);
  // Any other fault of the message itself; a connection that ended or timed out gets no answer.
  static const boost::system::error_category& parseErrors = beast::error_code(http::error::bad_method).category();
  if (error.category() == parseErrors && error != http::error::end_of_stream &&
      error != http::error::partial_message && error != http::error::need_more) {
    return refusal(http::status::bad_request, "Bad request.", path);
  }
  return std::nullopt;
}

httplib::Request toRouterRequest(http::request<http::string_body>&& request, const std::string& remoteAddress) {
  httplib::Request routed;
  routed.method = std::string(request.method_string());
  routed.target = std::string(request.target());
  routed.version = request.version() == 10 ? "HTTP/1.0" : "HTTP/1.1";
  routed.remote_addr = remoteAddress;
  for (const auto& field : request) routed.headers.emplace(std::string(field.name_string()), std::string(field.value()));
  size_t question = routed.target.find('?');
  routed.path = PercentEncoding::decode(routed.target.substr(0, question), false);
  if (question != std::string::npos) {
    for (auto& [name, value] : PercentEncoding::parseForm(routed.target.substr(question + 1), true)) {
      routed.params.emplace(std::move(name), std::move(value));
    }
  }
  routed.body = std::move(request.body());
  if (routed.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0) {
    for (auto& [name, value] : PercentEncoding::parseForm(routed.body, true)) {
      routed.params.emplace(std::move(name), std::move(value));
    }
  }
  return routed;
}

http::response<http::string_body> fromRouterResponse(httplib::Response&& response, const httplib::Request& request,
                                                     bool headRequest, bool keepAlive) {
  int status = response.status == -1 ? 200 : response.status;
  if (status >= 400 && response.body.empty()) {
    std::string message = status == 413 ? "Request body too large." : status == 404 ? "Not found" : "Bad request.";
    response.set_content(nlohmann::json{{"error", message}, {"request", request.path}}.dump(),
                         "application/json; charset=utf-8");
  }
  http::response<http::string_body> reply{static_cast<http::status>(status), 11};
  for (const auto& [name, value] : response.headers) {
    if (beast::iequals(name, "Content-Length") || beast::iequals(name, "Connection")) continue;
    reply.insert(name, value);
  }
  size_t length = response.body.size();
  if (!headRequest) reply.body() = std::move(response.body);
  reply.keep_alive(keepAlive);
  reply.content_length(length);
  return reply;
}

}  // namespace

struct HttpListener::State {
  // Declared before the io context: connections still open when it goes are ended then, and use these.
  Limits limits;
  Handler handler;
  std::mutex countsMutex;
  std::map<std::string, int> connectionsByAddress;
  std::optional<asio::ssl::context> tls;
  asio::io_context io;
  std::optional<tcp::acceptor> plainAcceptor;
  std::optional<tcp::acceptor> tlsAcceptor;
  std::vector<std::thread> threads;
  // Set when stopping: a request whose handler returns then gets no answer, its connection just ends.
  std::atomic<bool> stopping{false};

  State(Limits l, Handler h) : limits(l), handler(std::move(h)), io(l.threads) {}

  // Counts a connection of `address`; false when the address already holds its share.
  bool admit(const std::string& address) {
    std::lock_guard<std::mutex> lock(countsMutex);
    int& count = connectionsByAddress[address];
    if (count >= limits.maxConnectionsPerAddress) return false;
    ++count;
    return true;
  }
  void release(const std::string& address) {
    std::lock_guard<std::mutex> lock(countsMutex);
    if (--connectionsByAddress[address] <= 0) connectionsByAddress.erase(address);
  }
  // Gives the connection's place back however the connection ends.
  struct Admission {
    State& state;
    std::string address;
    ~Admission() { state.release(address); }
  };

  template <class Stream>
  asio::awaitable<void> serve(Stream& stream, bool secure, std::string address);
  asio::awaitable<void> accept(tcp::acceptor& acceptor, bool secure);
  asio::awaitable<void> serveConnection(tcp::socket socket, bool secure);
};

template <class Stream>
asio::awaitable<void> HttpListener::State::serve(Stream& stream, bool secure, std::string address) {
  beast::flat_buffer buffer;
  beast::error_code error;
  for (;;) {
    http::request_parser<http::string_body> parser;
    parser.header_limit(static_cast<std::uint32_t>(limits.maxHeadBytes));
    parser.body_limit(limits.maxBodyBytes);
    tcpOf(stream).expires_after(seconds(limits.headSeconds));  // the whole head, however slowly it comes
    co_await http::async_read_header(stream, buffer, parser, asio::redirect_error(asio::use_awaitable, error));
    if (!error) {
      // Both framings at once let a proxy and this server disagree on where the body ends.
      const auto& head = parser.get();
      if (head.find(http::field::transfer_encoding) != head.end() && head.find(http::field::content_length) != head.end()) {
        error = http::error::bad_transfer_encoding;
      }
    }
    if (!error && limits.bodyLimit) {
      // Each path to its own limit: a declared length over it is refused before any body is read.
      const auto& head = parser.get();
      std::string target(head.target());
      size_t limit = std::min(limits.bodyLimit(std::string(head.method_string()),
                                               PercentEncoding::decode(target.substr(0, target.find('?')), false)),
                              limits.maxBodyBytes);
      parser.body_limit(limit);
      if (parser.content_length() && *parser.content_length() > limit) error = http::error::body_limit;
    }
    if (!error && beast::iequals(parser.get()[http::field::expect], "100-continue")) {
      http::response<http::empty_body> proceed{http::status::continue_, 11};
      tcpOf(stream).expires_after(seconds(limits.bodySeconds));
      co_await http::async_write(stream, proceed, asio::redirect_error(asio::use_awaitable, error));
    }
    if (!error && !parser.is_done()) {
      tcpOf(stream).expires_after(seconds(limits.bodySeconds));
      co_await http::async_read(stream, buffer, parser, asio::redirect_error(asio::use_awaitable, error));
    }
    if (error) {
      std::string path;
      if (parser.is_header_done()) {
        std::string target(parser.get().target());
        path = PercentEncoding::decode(target.substr(0, target.find('?')), false);
      }
      if (auto reply = refusalFor(error, path)) {
        beast::error_code ignored;
        tcpOf(stream).expires_after(seconds(limits.bodySeconds));
        co_await http::async_write(stream, *reply, asio::redirect_error(asio::use_awaitable, ignored));
        // A client may still be sending what was refused; closing on unread bytes would reset the
        // connection before it reads the answer. Read and drop them for a bounded time.
        tcpOf(stream).socket().shutdown(tcp::socket::shutdown_send, ignored);
        tcpOf(stream).expires_after(seconds(limits.headSeconds));
        std::vector<char> sink(64 * 1024);
        size_t drained = 0;
        while (!ignored && drained < 2 * limits.maxBodyBytes) {
          drained += co_await tcpOf(stream).async_read_some(asio::buffer(sink), asio::redirect_error(asio::use_awaitable, ignored));
        }
      }
      break;
    }
    http::request<http::string_body> request = parser.release();
    bool keepAlive = request.keep_alive();
    bool headRequest = request.method() == http::verb::head;
    httplib::Request routed = toRouterRequest(std::move(request), address);
    httplib::Response response;
    try {
      handler(routed, response, secure);
    } catch (const std::exception&) {
      // One request's fault ends that request, not the connection's count or the server.
      response = httplib::Response();
      response.status = 500;
      response.set_content(nlohmann::json{{"error", "Internal error."}, {"request", routed.path}}.dump(),
                           "application/json; charset=utf-8");
    }
    if (stopping) break;
    http::response<http::string_body> reply = fromRouterResponse(std::move(response), routed, headRequest, keepAlive);
    tcpOf(stream).expires_after(seconds(limits.bodySeconds));
    co_await http::async_write(stream, reply, asio::redirect_error(asio::use_awaitable, error));
    if (error || !keepAlive) break;
  }
  beast::error_code ignored;
  tcpOf(stream).socket().shutdown(tcp::socket::shutdown_send, ignored);
}

asio::awaitable<void> HttpListener::State::serveConnection(tcp::socket socket, bool secure) {
  beast::error_code error;
  std::string address = socket.remote_endpoint(error).address().to_string();
  if (error) co_return;
  if (!admit(address)) {
    // Over its share: told so at once, and closed.
    auto reply = refusal(http::status::service_unavailable, "Too many connections.", "");
    beast::tcp_stream stream(std::move(socket));
    stream.expires_after(seconds(1));
    co_await http::async_write(stream, reply, asio::redirect_error(asio::use_awaitable, error));
    stream.socket().shutdown(tcp::socket::shutdown_send, error);
    co_return;
  }
  Admission admission{*this, address};
  if (secure) {
    TlsStream stream(std::move(socket), *tls);
    beast::get_lowest_layer(stream).expires_after(seconds(limits.headSeconds));
    co_await stream.async_handshake(asio::ssl::stream_base::server, asio::redirect_error(asio::use_awaitable, error));
    if (!error) co_await serve(stream, true, address);
  } else {
    PlainStream stream(std::move(socket));
    co_await serve(stream, false, address);
  }
}

asio::awaitable<void> HttpListener::State::accept(tcp::acceptor& acceptor, bool secure) {
  for (;;) {
    beast::error_code error;
    tcp::socket socket = co_await acceptor.async_accept(asio::make_strand(io), asio::redirect_error(asio::use_awaitable, error));
    if (error == asio::error::operation_aborted || !acceptor.is_open()) co_return;
    if (error) {
      // Out of descriptors, or a connection that failed before it was accepted: try again shortly.
      asio::steady_timer pause(io, std::chrono::milliseconds(50));
      co_await pause.async_wait(asio::redirect_error(asio::use_awaitable, error));
      continue;
    }
    // Replies go out in a few writes; without this, a kept-alive client's delayed ACK holds the last
    // piece of a small reply for tens of milliseconds.
    socket.set_option(tcp::no_delay(true), error);
    auto executor = socket.get_executor();
    asio::co_spawn(executor, serveConnection(std::move(socket), secure), asio::detached);
  }
}

HttpListener::HttpListener(Limits limits, Handler handler) : state_(std::make_unique<State>(limits, std::move(handler))) {}

HttpListener::~HttpListener() { stop(); }

namespace {

std::optional<tcp::acceptor> bindLoopback(asio::io_context& io, int port, std::string* error) {
  beast::error_code code;
  tcp::acceptor acceptor(io);
  tcp::endpoint endpoint(asio::ip::make_address_v4("127.0.0.1"), static_cast<unsigned short>(port));
  acceptor.open(endpoint.protocol(), code);
  if (!code) acceptor.set_option(asio::socket_base::reuse_address(true), code);
  if (!code) acceptor.bind(endpoint, code);
  if (!code) acceptor.listen(asio::socket_base::max_listen_connections, code);
  if (code) {
    *error = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + code.message();
    return std::nullopt;
  }
  return acceptor;
}

}  // namespace

int HttpListener::listen(int port, std::string* error) {
  state_->plainAcceptor = bindLoopback(state_->io, port, error);
  return state_->plainAcceptor ? state_->plainAcceptor->local_endpoint().port() : -1;
}

int HttpListener::listenTls(int port, const std::string& certificatePath, const std::string& keyPath,
                            std::string* error) {
  beast::error_code code;
  state_->tls.emplace(asio::ssl::context::tls_server);
  state_->tls->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                           asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 | asio::ssl::context::no_tlsv1_1);
  state_->tls->use_certificate_chain_file(certificatePath, code);
  if (!code) state_->tls->use_private_key_file(keyPath, asio::ssl::context::pem, code);
  if (code) {
    *error = "cannot load the server certificate: " + code.message();
    return -1;
  }
  state_->tlsAcceptor = bindLoopback(state_->io, port, error);
  return state_->tlsAcceptor ? state_->tlsAcceptor->local_endpoint().port() : -1;
}

void HttpListener::start() {
  State& state = *state_;
  if (state.plainAcceptor) asio::co_spawn(state.io, state.accept(*state.plainAcceptor, false), asio::detached);
  if (state.tlsAcceptor) asio::co_spawn(state.io, state.accept(*state.tlsAcceptor, true), asio::detached);
  for (int i = 0; i < state.limits.threads; ++i) state.threads.emplace_back([&state] { state.io.run(); });
}

void HttpListener::stopAnswering() { state_->stopping = true; }

void HttpListener::stop() {
  State& state = *state_;
  state.stopping = true;
  state.io.stop();
  for (auto& thread : state.threads) {
    if (thread.joinable()) thread.join();
  }
  state.threads.clear();
  // No thread runs now: the ports close, so a client that connects meanwhile is refused rather than left
  // waiting on a backlog nobody serves.
  beast::error_code ignored;
  if (state.plainAcceptor) state.plainAcceptor->close(ignored);
  if (state.tlsAcceptor) state.tlsAcceptor->close(ignored);
}

}  // namespace veltrin::service
