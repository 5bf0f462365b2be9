/*
 * Carries a transport failure as a kind, a detail text and, where known, a POSIX code or TLS
 * problem, then translates it for two audiences. toStreamError picks a domain and code for stream
 * users. toURLError picks a URL loading code and attaches the stream error as its underlying
 * error, so the finer code is kept. An expired certificate, for example, becomes
 * ServerCertificateHasBadDate with -9814 beneath it.
 */
#include "TransportError.h"

#include <cerrno>

#include "URLError.h"

namespace platform::net {

TransportError TransportError::make(Kind kind, std::string detail, int posixCode) {
  TransportError e;
  e.kind = kind;
  e.detail = std::move(detail);
  e.posixCode = posixCode;
  return e;
}

// Use this for TLS failures: make alone leaves the problem at None, which tlsStatus reports as the
// general -9801.
TransportError TransportError::tlsFailure(TLSProblem problem, std::string detail) {
  TransportError e = make(Kind::TLS, std::move(detail));
  e.tls = problem;
  return e;
}

int TransportError::tlsStatus() const {
  if (kind != Kind::TLS) return 0;
  switch (tls) {
    case TLSProblem::Untrusted: return -9807;    // certificate chain invalid
    case TLSProblem::UnknownRoot: return -9812;  // unknown root certificate
    case TLSProblem::HostMismatch: return -9807;
    case TLSProblem::Expired: return -9814;
    case TLSProblem::NotYetValid: return -9815;
    // A handshake failure without a certificate cause leaves the switch and gets the general code
    // below.
    case TLSProblem::Handshake:
    case TLSProblem::None: break;
  }
  return -9801;  // negotiation failed
}

foundation::Error TransportError::toURLError(const std::string& url, const std::string& host) const {
  long long code = URLError::Unknown;
  switch (kind) {
    case Kind::HostNotFound: code = URLError::CannotFindHost; break;
    case Kind::CannotConnect: code = URLError::CannotConnectToHost; break;
    case Kind::ConnectionLost: code = URLError::NetworkConnectionLost; break;
    case Kind::TimedOut: code = URLError::TimedOut; break;
    case Kind::BadResponse: code = URLError::CannotParseResponse; break;
    case Kind::HeaderTooLarge: code = URLError::BadServerResponse; break;
    case Kind::ResponseTooLarge: code = URLError::DataLengthExceedsMaximum; break;
    // A body source failure has no URL loading code of its own here; its POSIX code survives in
    // the underlying error.
    case Kind::BodySource: code = URLError::Unknown; break;
    case Kind::ProxyConfiguration: code = URLError::CannotConnectToHost; break;
    case Kind::Unsupported: code = URLError::UnsupportedURL; break;
    case Kind::TLS:
      switch (tls) {
        case TLSProblem::Untrusted:
        case TLSProblem::HostMismatch: code = URLError::ServerCertificateUntrusted; break;
        case TLSProblem::UnknownRoot: code = URLError::ServerCertificateHasUnknownRoot; break;
        case TLSProblem::Expired: code = URLError::ServerCertificateHasBadDate; break;
        case TLSProblem::NotYetValid: code = URLError::ServerCertificateNotYetValid; break;
        // Covers Handshake and None, where no certificate was at fault.
        default: code = URLError::SecureConnectionFailed; break;
      }
      break;
  }
  foundation::Error underlying = toStreamError();
  foundation::Error error = URLError::make(code, url, host, &underlying);
  // The reason is added only when there is text, so a reader of the error never finds an empty
  // one.
  if (!detail.empty()) error.userInfo.set("NSLocalizedFailureReason", foundation::Value(detail));
  return error;
}

foundation::Error TransportError::toStreamError() const {
  switch (kind) {
    case Kind::TLS: return foundation::Error(kOSStatusDomain, tlsStatus(), detail);
    case Kind::HostNotFound: return foundation::Error(kCFNetworkDomain, 2, detail);  // host lookup failed
    // These three differ as URL loading errors but share one stream code, so only the detail text
    // tells them apart.
    case Kind::BadResponse:
    case Kind::HeaderTooLarge:
    case Kind::ResponseTooLarge: return foundation::Error(kCFNetworkDomain, 303, detail);  // HTTP parse failure
    case Kind::ProxyConfiguration: return foundation::Error(kCFNetworkDomain, 308, detail);
    case Kind::Unsupported: return foundation::Error(kCFNetworkDomain, 305, detail);  // bad URL
    case Kind::TimedOut: return foundation::Error(kPOSIXDomain, ETIMEDOUT, detail);
    // A posixCode of 0 means unknown, and a typical errno for the kind stands in. EHOSTUNREACH
    // would be passed on as it is; 0 becomes ECONNREFUSED.
    case Kind::CannotConnect: return foundation::Error(kPOSIXDomain, posixCode ? posixCode : ECONNREFUSED, detail);
    case Kind::BodySource: return foundation::Error(kPOSIXDomain, posixCode ? posixCode : EIO, detail);
    // Leaves the switch for the final return, which also serves as the result for a value outside
    // the enum.
    case Kind::ConnectionLost: break;
  }
  return foundation::Error(kPOSIXDomain, posixCode ? posixCode : ECONNRESET, detail);
}

}  // namespace platform::net
