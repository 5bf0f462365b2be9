#pragma once
// The service's HTTP/1.1 front: accepts connections on loopback ports (plain and TLS), reads each request
// with the limits a hostile client must not get past, and hands it to the router as a request/response
// pair. Event-driven: a connection waiting for a slow client holds no thread.
//
// Limits: a request head must arrive whole within a few seconds, whatever the line rate, and fit in
// 64 KiB (431 otherwise); a Content-Length that is not a number or exceeds the body limit is refused at
// once (400, 413), as are malformed chunks and a Transfer-Encoding beside a Content-Length; each client
// address may hold a bounded number of connections.
#include <functional>
#include <memory>
#include <string>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace veltrin::service {

class HttpListener {
 public:
  struct Limits {
    size_t maxHeadBytes = 64 * 1024;
    size_t maxBodyBytes = 8 * 1024 * 1024;  // the largest body any request may send
    // The body limit of one request by its method and decoded path, at most maxBodyBytes; none: maxBodyBytes.
    std::function<size_t(const std::string& method, const std::string& path)> bodyLimit;
    double headSeconds = 5;   // from the start of waiting for a request to its last header line
    double bodySeconds = 30;  // for the whole body, and for writing a reply
    int maxConnectionsPerAddress = 64;
    int threads = 4;
  };
  // Called for each request read whole; fills the response. `secure` is true on the TLS port.
  using Handler = std::function<void(httplib::Request&, httplib::Response&, bool secure)>;

  HttpListener(Limits limits, Handler handler);
  ~HttpListener();
  HttpListener(const HttpListener&) = delete;
  HttpListener& operator=(const HttpListener&) = delete;

  // Binds 127.0.0.1:`port` (0 for any free port); returns the port, or -1 with a reason.
  int listen(int port, std::string* error);
  // The same for TLS with the server's certificate chain and key files.
  int listenTls(int port, const std::string& certificatePath, const std::string& keyPath, std::string* error);
  // Starts accepting on the bound ports; returns at once.
  void start();
  // From now on a request is not answered: its connection just ends.
  void stopAnswering();
  // Answers nothing more, closes the ports and every connection and joins the threads.
  void stop();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace veltrin::service
