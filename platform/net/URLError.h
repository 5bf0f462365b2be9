#pragma once
// The platform's URL loading errors: domain "NSURLErrorDomain", its codes and their texts.
#include <string>

#include "platform/foundation/Error.h"

namespace platform::net {

class URLError {
 public:
  static constexpr const char* kDomain = "NSURLErrorDomain";
  static constexpr const char* kFailingURLStringKey = "NSErrorFailingURLStringKey";

  enum Code : long long {
    Unknown = -1,
    Cancelled = -999,
    BadURL = -1000,
    TimedOut = -1001,
    UnsupportedURL = -1002,
    CannotFindHost = -1003,
    CannotConnectToHost = -1004,
    NetworkConnectionLost = -1005,
    DNSLookupFailed = -1006,
    HTTPTooManyRedirects = -1007,
    ResourceUnavailable = -1008,
    NotConnectedToInternet = -1009,
    RedirectToNonExistentLocation = -1010,
    BadServerResponse = -1011,
    UserCancelledAuthentication = -1012,
    UserAuthenticationRequired = -1013,
    ZeroByteResource = -1014,
    CannotDecodeRawData = -1015,
    CannotDecodeContentData = -1016,
    CannotParseResponse = -1017,
    DataLengthExceedsMaximum = -1103,
    SecureConnectionFailed = -1200,
    ServerCertificateHasBadDate = -1201,
    ServerCertificateUntrusted = -1202,
    ServerCertificateHasUnknownRoot = -1203,
    ServerCertificateNotYetValid = -1204,
    ClientCertificateRejected = -1205,
    ClientCertificateRequired = -1206,
    CannotLoadFromNetwork = -2000,
  };

  // The platform's text for a code; `host` fills the texts that name the server.
  static std::string description(long long code, const std::string& host = {});
  // An error of this domain with its text, the failing URL and, when given, an underlying error.
  static foundation::Error make(long long code, const std::string& url, const std::string& host = {},
                                const foundation::Error* underlying = nullptr);
};

}  // namespace platform::net
