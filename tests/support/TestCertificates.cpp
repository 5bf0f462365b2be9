/*
 * Builds a small certificate authority in memory with OpenSSL and writes its certificates and keys
 * out as PEM files. The first call of shared() runs the constructor, which makes the CA first
 * because its key signs three of the server certificates; the self-signed one stands apart. The
 * public path members are filled before the files are written, and the OpenSSL objects are freed
 * at the end, so only the files and their paths outlive the constructor. The folder lasts until
 * the static object is destroyed at exit, and only the process that made it removes it.
 */
#include "support/TestCertificates.h"

#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace veltrin::testing {

namespace {

// The caller owns the key and frees it with EVP_PKEY_free.
EVP_PKEY* makeKey() {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  if (!key) throw std::runtime_error("cannot make a test key");
  return key;
}

// Makes the extension from OpenSSL's configuration syntax, such as "critical,CA:TRUE". The context
// names issuer and subject for values that refer to them; for a self-signed certificate both are
// `cert`.
void addExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!ext) throw std::runtime_error("cannot make a certificate extension");
  // X509_add_ext stores a copy, at the end for -1, so the extension made here is still ours to
  // free.
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// A null `issuer` and `issuerKey` make the certificate self-signed: its own name becomes the
// issuer's and its own key signs. The day counts are relative to now and may be negative. The
// caller frees the result, and `key` separately, as the certificate holds a reference of its own.
X509* makeCert(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey, const char* altNames,
               bool isCA, long notBeforeDays, long notAfterDays, long serial) {
  X509* cert = X509_new();
  // The field counts from zero, so 2 means X.509 version 3, which extensions require.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
  X509_gmtime_adj(X509_getm_notBefore(cert), notBeforeDays * 86400L);
  X509_gmtime_adj(X509_getm_notAfter(cert), notAfterDays * 86400L);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
  // Comes after the common name is added, since a self-signed certificate copies its own subject
  // here.
  X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : name);
  X509* signer = issuer ? issuer : cert;
  if (isCA) {
    addExtension(cert, signer, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    addExtension(cert, signer, NID_basic_constraints, "CA:FALSE");
    addExtension(cert, signer, NID_ext_key_usage, "serverAuth");
  }
  if (altNames) addExtension(cert, signer, NID_subject_alt_name, altNames);
  // Signing comes last: the signature covers the names, dates, key and extensions, so a later
  // change would invalidate it.
  X509_sign(cert, issuerKey ? issuerKey : key, EVP_sha256());
  return cert;
}

void writeCert(const std::string& path, X509* cert) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) throw std::runtime_error("cannot write " + path);
  PEM_write_X509(f, cert);
  std::fclose(f);
}

// With no cipher given the key is written unencrypted, so a server can load it without a
// passphrase.
void writeKey(const std::string& path, EVP_PKEY* key) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) throw std::runtime_error("cannot write " + path);
  PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(f);
}

}  // namespace

const TestCertificates& TestCertificates::shared() {
  static TestCertificates certificates;
  return certificates;
}

TestCertificates::TestCertificates() {
  std::string pattern = (std::filesystem::temp_directory_path() / "veltrin-certs-XXXXXX").string();
  // mkdtemp replaces the X's in `pattern` in place, so afterwards it holds the real path.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder for test certificates");
  directory = pattern;
  owner_ = ::getpid();
  EVP_PKEY* caKey = makeKey();
  // Validity starts a day back, so a certificate made this instant is not refused as not yet
  // valid.
  X509* ca = makeCert(caKey, "Veltrin Test CA", nullptr, nullptr, nullptr, true, -1, 3650, 1);
  EVP_PKEY* serverKey = makeKey();
  // Clients match the host against these alternative names; "IP:::1" is the prefix "IP:" followed
  // by the IPv6 address ::1. Serials differ because one issuer must not use a number twice.
  X509* server = makeCert(serverKey, "localhost", ca, caKey, "DNS:localhost,IP:127.0.0.1,IP:::1", false, -1, 3650, 2);
  EVP_PKEY* otherKey = makeKey();
  X509* other = makeCert(otherKey, "other.example", ca, caKey, "DNS:other.example", false, -1, 3650, 3);
  EVP_PKEY* expiredKey = makeKey();
  // Valid from 30 days ago until yesterday: the name and the CA's signature are right, so the date
  // alone is what fails.
  X509* expired = makeCert(expiredKey, "localhost", ca, caKey, "DNS:localhost,IP:127.0.0.1", false, -30, -1, 4);
  EVP_PKEY* selfKey = makeKey();
  X509* self = makeCert(selfKey, "localhost", nullptr, nullptr, "DNS:localhost,IP:127.0.0.1", false, -1, 3650, 5);

  caFile = directory + "/ca.pem";
  serverCertFile = directory + "/server.pem";
  serverKeyFile = directory + "/server.key";
  otherHostCertFile = directory + "/other.pem";
  otherHostKeyFile = directory + "/other.key";
  expiredCertFile = directory + "/expired.pem";
  expiredKeyFile = directory + "/expired.key";
  selfSignedCertFile = directory + "/self.pem";
  selfSignedKeyFile = directory + "/self.key";
  writeCert(caFile, ca);
  writeCert(serverCertFile, server);
  writeKey(serverKeyFile, serverKey);
  writeCert(otherHostCertFile, other);
  writeKey(otherHostKeyFile, otherKey);
  writeCert(expiredCertFile, expired);
  writeKey(expiredKeyFile, expiredKey);
  writeCert(selfSignedCertFile, self);
  writeKey(selfSignedKeyFile, selfKey);
  for (X509* c : {ca, server, other, expired, self}) X509_free(c);
  for (EVP_PKEY* k : {caKey, serverKey, otherKey, expiredKey, selfKey}) EVP_PKEY_free(k);
}

TestCertificates::~TestCertificates() {
  if (::getpid() != owner_) return;
  // The error code overload keeps a failed removal from throwing out of a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(directory, ignored);
}

}  // namespace veltrin::testing
