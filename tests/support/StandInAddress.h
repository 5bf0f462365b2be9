#pragma once
// Points the client at a started stand-in service (its hosts, and its CA for TLS) until restore(), which
// also drops the pooled connections to it. Header only: the support library does not link the network
// layer.
#include <cstdlib>
#include <string>

#include "platform/net/ConnectionPool.h"
#include "platform/net/Transport.h"
#include "support/ServiceFixture.h"

namespace veltrin::testing {

class StandInAddress {
 public:
  void pointAt(const ServiceFixture& service) {
    previousCA_ = platform::net::Transport::extraCAFile();
    platform::net::Transport::setExtraCAFile(service.caPath());
    ::setenv("VELTRIN_SERVICE_HOST", service.host().c_str(), 1);
    ::setenv("VELTRIN_SERVICE_TLS_HOST", service.tlsHost().c_str(), 1);
  }
  void restore() {
    platform::net::ConnectionPool::current().closeAll();
    platform::net::Transport::setExtraCAFile(previousCA_);
    ::unsetenv("VELTRIN_SERVICE_HOST");
    ::unsetenv("VELTRIN_SERVICE_TLS_HOST");
  }

 private:
  std::string previousCA_;
};

}  // namespace veltrin::testing
