#pragma once
// Certificates made for the tests with OpenSSL (EC P-256), written as PEM files into a temporary folder:
// a test CA, a server certificate it signed for localhost and 127.0.0.1, one it signed for another host,
// an expired one, and a self-signed one for localhost. Made once per process, and removed as it exits.
#include <string>

#include <sys/types.h>

namespace veltrin::testing {

class TestCertificates {
 public:
  static const TestCertificates& shared();

  std::string caFile;              // the CA certificate
  std::string serverCertFile;      // localhost and 127.0.0.1, signed by the CA
  std::string serverKeyFile;
  std::string otherHostCertFile;   // other.example only, signed by the CA
  std::string otherHostKeyFile;
  std::string expiredCertFile;     // localhost, signed by the CA, expired
  std::string expiredKeyFile;
  std::string selfSignedCertFile;  // localhost, self-signed
  std::string selfSignedKeyFile;
  std::string directory;

 private:
  TestCertificates();
  ~TestCertificates();

  pid_t owner_;  // a forked child that exits must not take the folder from its parent
};

}  // namespace veltrin::testing
