#pragma once
// Why a connection or an exchange failed, before it is told in the terms of its caller: URL loading
// errors (NSURLErrorDomain) or stream errors (POSIX, TLS status, CFNetwork domains).
#include <string>

#include "platform/foundation/Error.h"

namespace platform::net {

struct TransportError {
  enum class Kind {
    HostNotFound,
    CannotConnect,
    ConnectionLost,
    TimedOut,
    TLS,
    BadResponse,
    HeaderTooLarge,
    ResponseTooLarge,
    BodySource,
    ProxyConfiguration,
    Unsupported,
  };
  enum class TLSProblem { None, Handshake, Untrusted, UnknownRoot, HostMismatch, Expired, NotYetValid };

  Kind kind = Kind::ConnectionLost;
  int posixCode = 0;
  TLSProblem tls = TLSProblem::None;
  std::string detail;

  static TransportError make(Kind kind, std::string detail, int posixCode = 0);
  static TransportError tlsFailure(TLSProblem problem, std::string detail);

  static constexpr const char* kPOSIXDomain = "NSPOSIXErrorDomain";
  static constexpr const char* kOSStatusDomain = "NSOSStatusErrorDomain";
  static constexpr const char* kCFNetworkDomain = "kCFErrorDomainCFNetwork";

  // The error URL loading reports (NSURLErrorDomain) for `url`.
  foundation::Error toURLError(const std::string& url, const std::string& host) const;
  // The error a read stream reports: POSIX errno, a TLS status (-9800 to -9818) or a CFNetwork code.
  foundation::Error toStreamError() const;
  // The TLS status code of a TLS failure (-98xx), 0 otherwise.
  int tlsStatus() const;
};

}  // namespace platform::net
