#pragma once
// A local certificate authority in the data folder and a server certificate it signs for 127.0.0.1
// and localhost, so clients can check the https port against the CA file instead of turning checks off.
#include <string>

namespace veltrin::service {

class CertificateAuthority {
 public:
  explicit CertificateAuthority(std::string folder);

  // Makes the CA and the server certificate unless valid ones are already in the folder.
  bool ensure(std::string* error);

  std::string caCertificatePath() const { return folder_ + "/ca.pem"; }
  std::string caKeyPath() const { return folder_ + "/ca-key.pem"; }
  std::string serverCertificatePath() const { return folder_ + "/server.pem"; }
  std::string serverKeyPath() const { return folder_ + "/server-key.pem"; }

 private:
  bool existingAreValid() const;
  bool create(std::string* error);

  std::string folder_;
};

}  // namespace veltrin::service
