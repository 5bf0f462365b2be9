#pragma once
// The errors of the request engine: domain "HTTPRequestErrorDomain", codes 1 to 10 and their texts.
#include <string>

#include "platform/foundation/Error.h"

namespace veltrin {

class HTTPRequestError {
 public:
  static constexpr const char* kDomain = "HTTPRequestErrorDomain";
  static constexpr const char* kFailureReasonKey = "NSLocalizedFailureReason";

  enum Code : long long {
    ConnectionFailure = 1,
    RequestTimedOut = 2,
    Authentication = 3,
    RequestCancelled = 4,
    UnableToCreateRequest = 5,
    InternalErrorWhileBuildingRequest = 6,
    InternalErrorWhileApplyingCredentials = 7,
    FileManagement = 8,
    TooMuchRedirection = 9,
    UnhandledException = 10,
  };

  // The five errors every request shares (codes 2, 3, 4, 5 and 9), each with only its description.
  static const platform::foundation::Error& timedOut();
  static const platform::foundation::Error& authenticationNeeded();
  static const platform::foundation::Error& cancelled();
  static const platform::foundation::Error& unableToCreateRequest();
  static const platform::foundation::Error& tooManyRedirects();

  // An operating system error number as an error of domain "NSPOSIXErrorDomain" with the system's text.
  static platform::foundation::Error posix(int code);

  static platform::foundation::Error make(Code code, const std::string& description);
  static platform::foundation::Error make(Code code, const std::string& description,
                                          const platform::foundation::Error& underlying);
};

}  // namespace veltrin
