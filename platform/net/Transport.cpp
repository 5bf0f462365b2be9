/*
 * Holds the process-wide OpenSSL state for client connections: one shared context that validates
 * certificates and one that does not, each built when first asked for. Changing the extra CA file
 * drops the validating context and raises a generation number, so the next caller gets a context
 * with the new certificates. A caller takes a context, prepares its session with configureSession,
 * and after a failed handshake has handshakeError turn OpenSSL's state into a TransportError.
 */
#include "Transport.h"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <csignal>
#include <mutex>

#include "TransportError.h"

namespace platform::net {

namespace {

struct Contexts {
  std::mutex mutex;
  std::string extraCAFile;
  unsigned generation = 0;
  SSL_CTX* validating = nullptr;
  SSL_CTX* trusting = nullptr;
  ~Contexts() {
    if (validating) SSL_CTX_free(validating);
    if (trusting) SSL_CTX_free(trusting);
  }
};

Contexts& contexts() {
  static Contexts c;
  return c;
}

SSL_CTX* makeContext(bool validate, const std::string& extraCAFile) {
  SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
  if (!ctx) return nullptr;
  SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
  // Partial writes let SSL_write return after sending part of the data. The moving-buffer mode
  // lets a retried write pass the same bytes from another address, which OpenSSL otherwise
  // rejects.
  SSL_CTX_set_mode(ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  SSL_CTX_set_session_cache_mode(ctx, SSL_SESS_CACHE_OFF);
  // A peer that closes without close_notify ends the stream; the HTTP layer judges truncation.
  SSL_CTX_set_options(ctx, SSL_OP_IGNORE_UNEXPECTED_EOF);
  if (validate) {
    SSL_CTX_set_default_verify_paths(ctx);
    if (!extraCAFile.empty()) SSL_CTX_load_verify_locations(ctx, extraCAFile.c_str(), nullptr);
    // OpenSSL's error queue belongs to the thread; entries left by loading certificates would
    // otherwise be taken for errors of a later TLS call.
    ERR_clear_error();
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
  } else {
    SSL_CTX_set_verify(ctx, SSL_VERIFY_NONE, nullptr);
  }
  return ctx;
}

bool isIPAddress(const std::string& host) {
  // 16 bytes hold an IPv6 address, the larger of the two forms.
  unsigned char buf[16];
  return inet_pton(AF_INET, host.c_str(), buf) == 1 || inet_pton(AF_INET6, host.c_str(), buf) == 1;
}

}  // namespace

void Transport::setExtraCAFile(const std::string& path) {
  auto& c = contexts();
  std::lock_guard lock(c.mutex);
  // Setting the same path again keeps the generation, so existing connections stay reusable.
  if (c.extraCAFile == path) return;
  c.extraCAFile = path;
  ++c.generation;
  // Contexts in use by open sessions stay alive through OpenSSL's reference counts.
  if (c.validating) SSL_CTX_free(c.validating);
  // The next sslContext call rebuilds it with the new file. The other context loads no CA
  // certificates and can stay.
  c.validating = nullptr;
}

std::string Transport::extraCAFile() {
  auto& c = contexts();
  std::lock_guard lock(c.mutex);
  return c.extraCAFile;
}

unsigned Transport::trustGeneration() {
  auto& c = contexts();
  std::lock_guard lock(c.mutex);
  return c.generation;
}

SSL_CTX* Transport::sslContext(bool validateCertificate) {
  auto& c = contexts();
  std::lock_guard lock(c.mutex);
  // A reference to the pointer, so a newly made context is stored for later callers. If creation
  // fails it stays null and the next call tries again.
  SSL_CTX*& slot = validateCertificate ? c.validating : c.trusting;
  if (!slot) slot = makeContext(validateCertificate, c.extraCAFile);
  // Taken while the lock is held; otherwise setExtraCAFile could free the context before the
  // caller has its own reference.
  if (slot) SSL_CTX_up_ref(slot);
  return slot;
}

bool Transport::configureSession(SSL* ssl, const std::string& serverName, bool validateCertificate) {
  bool ip = isIPAddress(serverName);
  // SNI carries host names only, so an IP address is left out.
  if (!ip && !serverName.empty() && SSL_set_tlsext_host_name(ssl, serverName.c_str()) != 1) return false;
  if (validateCertificate) {
    X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
    // A wildcard must be a whole label: "*.example.com" can match, "w*.example.com" cannot.
    X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    // Certificates list IP addresses apart from DNS names, so each kind needs its own check.
    // Length 0 tells OpenSSL that the name ends at its null byte.
    int ok = ip ? X509_VERIFY_PARAM_set1_ip_asc(param, serverName.c_str())
                : X509_VERIFY_PARAM_set1_host(param, serverName.c_str(), 0);
    if (ok != 1) return false;
  }
  return true;
}

TransportError Transport::handshakeError(SSL* ssl, bool validateCertificate) {
  std::string queued;
  if (unsigned long e = ERR_peek_last_error()) {
    char buf[256];
    ERR_error_string_n(e, buf, sizeof buf);
    queued = buf;
  }
  // The queue is emptied once its newest entry has been copied, so the next TLS operation on this
  // thread starts clean.
  ERR_clear_error();
  long verify = validateCertificate ? SSL_get_verify_result(ssl) : X509_V_OK;
  // The verification result comes first because it names the exact certificate problem; the queued
  // text is used only when verification reported none.
  if (verify != X509_V_OK) {
    std::string text = std::string("certificate verification failed: ") + X509_verify_cert_error_string(verify);
    switch (verify) {
      case X509_V_ERR_HOSTNAME_MISMATCH:
      case X509_V_ERR_IP_ADDRESS_MISMATCH:
        return TransportError::tlsFailure(TransportError::TLSProblem::HostMismatch, text);
      case X509_V_ERR_CERT_HAS_EXPIRED:
        return TransportError::tlsFailure(TransportError::TLSProblem::Expired, text);
      case X509_V_ERR_CERT_NOT_YET_VALID:
        return TransportError::tlsFailure(TransportError::TLSProblem::NotYetValid, text);
      case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
      case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
        return TransportError::tlsFailure(TransportError::TLSProblem::UnknownRoot, text);
      default:
        return TransportError::tlsFailure(TransportError::TLSProblem::Untrusted, text);
    }
  }
  return TransportError::tlsFailure(TransportError::TLSProblem::Handshake,
                                    queued.empty() ? std::string("TLS handshake failed") : "TLS handshake failed: " + queued);
}

void Transport::ignoreBrokenPipeSignals() {
  static std::once_flag once;
  std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
}

}  // namespace platform::net
