#pragma once
// Process-wide settings of the HTTP transport and its TLS contexts (OpenSSL): the system's CA bundle plus
// extra CA certificates named by a setting (how the client trusts a private service's own CA).
#include <cstddef>
#include <string>

typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;

namespace platform::net {

struct TransportError;

class Transport {
 public:
  static constexpr std::size_t kMaxHeaderBytes = 64 * 1024;

  // A PEM file of CA certificates trusted besides the system's; "" for none. Takes effect for new connections.
  static void setExtraCAFile(const std::string& path);
  static std::string extraCAFile();
  // Changes whenever the trusted certificates change, so that connections checked before are not reused.
  static unsigned trustGeneration();
  // The TLS context for new connections, with or without certificate validation, with a reference of the
  // caller's (SSL_CTX_free it once its session holds its own): a change of the trusted certificates on another
  // thread meanwhile drops only the shared one.
  static SSL_CTX* sslContext(bool validateCertificate);
  // Prepares a TLS session: SNI for host names, host-name (or IP) check when validating.
  static bool configureSession(SSL* ssl, const std::string& serverName, bool validateCertificate);
  // Why a handshake failed, from the verification result and the OpenSSL error queue.
  static TransportError handshakeError(SSL* ssl, bool validateCertificate);
  // Broken pipes must not stop the process: writes report EPIPE instead (done once).
  static void ignoreBrokenPipeSignals();
};

}  // namespace platform::net
