/*
 * Keeps a local certificate authority and a server certificate for localhost as PEM files in one
 * folder. ensure reads the files back and leaves them alone while they pass existingAreValid;
 * otherwise create makes new keys and certificates for both and overwrites the set.
 * makeCertificate builds both kinds: without an issuer it makes the self-signed CA, with one it
 * makes the server's certificate. Smart pointers own the OpenSSL keys and certificates, so early
 * returns free them.
 */
#include "CertificateAuthority.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

#include <cstdio>
#include <memory>

namespace veltrin::service {
namespace {

struct KeyFree { void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); } };
struct CertFree { void operator()(X509* c) const { X509_free(c); } };
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;
using CertPtr = std::unique_ptr<X509, CertFree>;

constexpr long kDay = 24 * 60 * 60;

bool addExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // The context lets OpenSSL work out values such as "hash" and "keyid:always" from the two
  // certificates, so the subject's public key must be set before this is called.
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!ext) return false;
  bool ok = X509_add_ext(cert, ext, -1) == 1;
  // X509_add_ext stores a copy, so the extension made here is still ours to free.
  X509_EXTENSION_free(ext);
  return ok;
}

CertPtr makeCertificate(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey, long days) {
  CertPtr cert(X509_new());
  // Versions count from zero: 2 means X.509 v3, which extensions require.
  X509_set_version(cert.get(), 2);
  unsigned char serial[16];
  RAND_bytes(serial, sizeof serial);
  // With the top bit cleared (0xFF becomes 0x7F) the serial fits in 16 bytes; DER would otherwise
  // put a zero byte in front to keep it positive.
  serial[0] &= 0x7F;
  BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
  BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
  BN_free(bn);
  // Starting a day back lets a client whose clock runs somewhat behind accept a fresh certificate.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -kDay);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), days * kDay);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Veltrin stand-in service"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
  // The name is copied, so a self-signed certificate must have its subject entries complete by
  // now.
  X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : name);
  X509* issuerCert = issuer ? issuer : cert.get();
  // Both kinds get this identifier; the server certificate's authority key identifier is taken
  // from the CA's, and adding it would fail if the CA had none.
  bool ok = addExtension(cert.get(), issuerCert, NID_subject_key_identifier, "hash");
  if (issuer) {
    ok = ok && addExtension(cert.get(), issuerCert, NID_authority_key_identifier, "keyid:always");
    ok = ok && addExtension(cert.get(), issuerCert, NID_basic_constraints, "critical,CA:FALSE");
    ok = ok && addExtension(cert.get(), issuerCert, NID_key_usage, "critical,digitalSignature,keyEncipherment");
    ok = ok && addExtension(cert.get(), issuerCert, NID_ext_key_usage, "serverAuth");
    // Clients match the host they connect to against this list, so another name or address needs
    // an entry here. existingAreValid does not compare the list, so a change shows only once new
    // certificates are made.
    ok = ok && addExtension(cert.get(), issuerCert, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1,IP:::1");
  } else {
    ok = ok && addExtension(cert.get(), issuerCert, NID_basic_constraints, "critical,CA:TRUE");
    ok = ok && addExtension(cert.get(), issuerCert, NID_key_usage, "critical,keyCertSign,cRLSign");
  }
  // Signing comes last because the signature covers all the fields and extensions set above.
  // Without an issuer key the certificate's own key signs it.
  if (!ok || X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()) == 0) return nullptr;
  return cert;
}

bool writeKey(const std::string& path, EVP_PKEY* key) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  ::chmod(path.c_str(), 0600);
  bool ok = PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
  // fclose writes out what is still buffered, so a full disk may show only here. It is called
  // before ok is looked at, so the file is closed even when the PEM write failed.
  return std::fclose(f) == 0 && ok;
}

bool writeCertificate(const std::string& path, X509* cert) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = PEM_write_X509(f, cert) == 1;
  return std::fclose(f) == 0 && ok;
}

// What a PEM file holds, read with OpenSSL's reader for it; null when the file is missing or unreadable.
template <typename Ptr, typename Read>
Ptr readPem(const std::string& path, Read read) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return nullptr;
  // The reader returns null for content it cannot parse, which leaves the pointer empty, the same
  // answer as for a missing file.
  Ptr object(read(f, nullptr, nullptr, nullptr));
  std::fclose(f);
  return object;
}

CertPtr readCertificate(const std::string& path) { return readPem<CertPtr>(path, PEM_read_X509); }
KeyPtr readKey(const std::string& path) { return readPem<KeyPtr>(path, PEM_read_PrivateKey); }

}  // namespace

CertificateAuthority::CertificateAuthority(std::string folder) : folder_(std::move(folder)) {}

bool CertificateAuthority::existingAreValid() const {
  CertPtr ca = readCertificate(caCertificatePath());
  CertPtr server = readCertificate(serverCertificatePath());
  KeyPtr serverKey = readKey(serverKeyPath());
  if (!ca || !server || !serverKey) return false;
  // Still valid a day from now, signed by this CA, and the key belongs to the certificate.
  time_t soon = time(nullptr) + kDay;
  // X509_cmp_time gives a negative result for a time at or before soon and 0 for one it cannot
  // read, so both count as invalid.
  if (X509_cmp_time(X509_get0_notAfter(server.get()), &soon) <= 0) return false;
  if (X509_cmp_time(X509_get0_notAfter(ca.get()), &soon) <= 0) return false;
  EVP_PKEY* caKey = X509_get0_pubkey(ca.get());
  // X509_verify can also return a negative number on error, hence the comparison with 1. caKey is
  // borrowed from ca and must not be freed.
  if (!caKey || X509_verify(server.get(), caKey) != 1) return false;
  return X509_check_private_key(server.get(), serverKey.get()) == 1;
}

bool CertificateAuthority::ensure(std::string* error) {
  if (existingAreValid()) return true;
  return create(error);
}

bool CertificateAuthority::create(std::string* error) {
  KeyPtr caKey(EVP_EC_gen("P-256"));
  KeyPtr serverKey(EVP_EC_gen("P-256"));
  if (!caKey || !serverKey) {
    if (error) *error = "cannot make keys";
    return false;
  }
  // The CA comes first, as its name and key go into the server's certificate. It lasts 3650 days,
  // the server's 825, so the server's normally runs out first.
  CertPtr ca = makeCertificate(caKey.get(), "Veltrin local CA", nullptr, nullptr, 3650);
  if (!ca) {
    if (error) *error = "cannot make the CA certificate";
    return false;
  }
  CertPtr server = makeCertificate(serverKey.get(), "localhost", ca.get(), caKey.get(), 825);
  if (!server) {
    if (error) *error = "cannot make the server certificate";
    return false;
  }
  // Stops at the first failure and leaves the files already written. A new CA certificate beside
  // an older server certificate fails the signature check, so the next ensure makes the whole set
  // again.
  if (!writeKey(caKeyPath(), caKey.get()) || !writeCertificate(caCertificatePath(), ca.get()) ||
      !writeKey(serverKeyPath(), serverKey.get()) || !writeCertificate(serverCertificatePath(), server.get())) {
    if (error) *error = "cannot write the certificates into " + folder_;
    return false;
  }
  return true;
}

}  // namespace veltrin::service
