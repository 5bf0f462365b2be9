/*
 * Turns a numeric loading code into user-readable text and packs both into an error object. The
 * text is worked out when the error is made, so the host matters only at that moment and is not
 * stored under a key of its own.
 */
#include "URLError.h"

namespace platform::net {

std::string URLError::description(long long code, const std::string& host) {
  // Only the four server certificate texts use this. Host "example.com" appears in curly quotes,
  // while an empty host gives the unquoted words "the server", so the sentence still reads
  // properly.
  const std::string server = host.empty() ? std::string("the server") : "\u201C" + host + "\u201D";
  switch (code) {
    case Cancelled: return "cancelled";
    case BadURL: return "bad URL";
    case TimedOut: return "timed out";
    case UnsupportedURL: return "unsupported URL";
    case CannotFindHost: return "A server with the specified hostname could not be found.";
    case CannotConnectToHost: return "Could not connect to the server.";
    case NetworkConnectionLost: return "The network connection was lost.";
    case DNSLookupFailed: return "The DNS lookup failed.";
    case HTTPTooManyRedirects: return "too many HTTP redirects";
    case ResourceUnavailable: return "The requested resource is unavailable.";
    case NotConnectedToInternet: return "The Internet connection appears to be offline.";
    case RedirectToNonExistentLocation: return "redirected to nowhere";
    case BadServerResponse: return "The server returned a bad response.";
    // The domain and number are literal text here, so changing kDomain or the enum value would not
    // update them.
    case UserCancelledAuthentication: return "The operation couldn\u2019t be completed. (NSURLErrorDomain error -1012.)";
    case UserAuthenticationRequired: return "The user must authenticate to access this resource.";
    case ZeroByteResource: return "zero byte resource";
    case CannotDecodeRawData: return "cannot decode raw data";
    case CannotDecodeContentData: return "cannot decode content data";
    case CannotParseResponse: return "cannot parse response";
    case DataLengthExceedsMaximum: return "resource exceeds maximum size";
    case SecureConnectionFailed: return "An SSL error has occurred and a secure connection to the server cannot be made.";
    case ServerCertificateHasBadDate:
      return "The certificate for this server has expired. You might be connecting to a server that is pretending to be " +
             server + " which could put your confidential information at risk.";
    case ServerCertificateUntrusted:
      return "The certificate for this server is invalid. You might be connecting to a server that is pretending to be " +
             server + " which could put your confidential information at risk.";
    case ServerCertificateHasUnknownRoot:
      return "The certificate for this server was signed by an unknown certifying authority. You might be connecting to "
             "a server that is pretending to be " + server + " which could put your confidential information at risk.";
    case ServerCertificateNotYetValid:
      return "The certificate for this server is not yet valid. You might be connecting to a server that is pretending "
             "to be " + server + " which could put your confidential information at risk.";
    case ClientCertificateRejected: return "The server did not accept the certificate.";
    case ClientCertificateRequired: return "The server requires a client certificate.";
    case CannotLoadFromNetwork: return "can\u2019t load from network";
    // Unknown (-1) has no case and ends here with any unlisted code. Because the switch is on a
    // long long rather than the enum, compilers don't warn when a new enumerator lacks a case.
    default: return "unknown error";
  }
}

foundation::Error URLError::make(long long code, const std::string& url, const std::string& host,
                                 const foundation::Error* underlying) {
  foundation::Dictionary info;
  // With an empty URL the key is left out rather than set to an empty string, so readers must
  // allow for its absence.
  if (!url.empty()) info.set(kFailingURLStringKey, foundation::Value(url));
  // The cause is flattened to domain, code and text in a nested dictionary. Its own info is not
  // carried over, so a chain of causes ends after one level.
  if (underlying) {
    foundation::Dictionary inner;
    inner.set("domain", foundation::Value(underlying->domain));
    inner.set("code", foundation::Value(underlying->code));
    inner.set(foundation::kLocalizedDescriptionKey, foundation::Value(underlying->localizedDescription()));
    info.set(foundation::kUnderlyingErrorKey, foundation::Value(std::move(inner)));
  }
  // For example, code -1001 with a URL and no cause gives the text "timed out" and an info
  // dictionary holding just the failing URL.
  return foundation::Error(kDomain, code, description(code, host), std::move(info));
}

}  // namespace platform::net
