/*
 * Makes X.509 certificates with OpenSSL and writes each as a PEM certificate and a PEM private
 * key. Both makers follow one path: a new key, a certificate holding its public half, the issuer
 * name, the extensions, the signature, then the two files. A leaf signed by an authority reads
 * that authority's certificate and key back from disk, so those files must exist first. A file
 * that cannot be opened or an extension value OpenSSL rejects throws std::runtime_error.
 */
#include "TestCertificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <stdexcept>

namespace kv::test {

namespace {

EVP_PKEY* newKey() {
    // EC keys are made in microseconds, so each test program makes its own.
    return EVP_EC_gen("prime256v1");
}

// The value is parsed against both certificates: "hash" is computed from the public key in `cert`,
// so the key must be set before this call. X509_add_ext stores a copy, which is why the local
// extension is freed.
void addExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    if (!ext) throw std::runtime_error("bad certificate extension " + value);
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

void writeFiles(X509* cert, EVP_PKEY* key, const CertificateFiles& files) {
    FILE* f = std::fopen(files.certificate.c_str(), "w");
    if (!f) throw std::runtime_error("cannot write " + files.certificate);
    PEM_write_X509(f, cert);
    std::fclose(f);
    f = std::fopen(files.key.c_str(), "w");
    if (!f) throw std::runtime_error("cannot write " + files.key);
    PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(f);
}

X509* newCertificate(EVP_PKEY* key, const std::string& commonName) {
    static long serial = 1;
    X509* cert = X509_new();
    // The field counts from zero, so 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert, 2);
    // The growing counter keeps serials apart within one second: at time 1000 the first
    // certificate gets 1002, the next 1003.
    ASN1_INTEGER_set(X509_get_serialNumber(cert), ++serial + static_cast<long>(time(nullptr)));
    // Starting an hour back lets a peer whose clock runs slightly behind accept the certificate.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 30L * 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
    return cert;
}

template <class T>
T* load(const std::string& path, T* (*reader)(FILE*, T**, pem_password_cb*, void*)) {
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) throw std::runtime_error("cannot read " + path);
    T* out = reader(f, nullptr, nullptr, nullptr);
    std::fclose(f);
    return out;
}

}  // namespace

CertificateFiles makeCertificateAuthority(const std::string& folder, const std::string& name) {
    CertificateFiles files{folder + "/" + name + ".crt", folder + "/" + name + ".key"};
    EVP_PKEY* key = newKey();
    X509* cert = newCertificate(key, name);
    X509_set_issuer_name(cert, X509_get_subject_name(cert));
    addExtension(cert, cert, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(cert, cert, NID_key_usage, "critical,keyCertSign,cRLSign");
    addExtension(cert, cert, NID_subject_key_identifier, "hash");
    // Signing follows every other change, since the signature covers the names and extensions set
    // above.
    X509_sign(cert, key, EVP_sha256());
    writeFiles(cert, key, files);
    X509_free(cert);
    EVP_PKEY_free(key);
    return files;
}

CertificateFiles makeServerCertificate(const std::string& folder, const std::string& name,
                                       const std::vector<std::string>& dnsNames,
                                       const std::vector<std::string>& ipAddresses,
                                       const CertificateFiles& ca) {
    CertificateFiles files{folder + "/" + name + ".crt", folder + "/" + name + ".key"};
    EVP_PKEY* key = newKey();
    X509* cert = newCertificate(key, dnsNames.empty() ? name : dnsNames.front());
    // Without CA files the leaf is its own issuer; comparing `issuer` with `cert` later tells
    // whether a loaded pair must be freed.
    X509* issuer = cert;
    EVP_PKEY* signer = key;
    if (!ca.certificate.empty()) {
        issuer = load<X509>(ca.certificate, PEM_read_X509);
        signer = load<EVP_PKEY>(ca.key, PEM_read_PrivateKey);
    }
    X509_set_issuer_name(cert, X509_get_subject_name(issuer));
    std::string san;
    for (const auto& d : dnsNames) san += (san.empty() ? "" : ",") + std::string("DNS:") + d;
    for (const auto& ip : ipAddresses) san += (san.empty() ? "" : ",") + std::string("IP:") + ip;
    if (!san.empty()) addExtension(cert, issuer, NID_subject_alt_name, san);
    addExtension(cert, issuer, NID_basic_constraints, "CA:FALSE");
    addExtension(cert, issuer, NID_ext_key_usage, "serverAuth");
    X509_sign(cert, signer, EVP_sha256());
    writeFiles(cert, key, files);
    if (issuer != cert) {
        X509_free(issuer);
        EVP_PKEY_free(signer);
    }
    X509_free(cert);
    EVP_PKEY_free(key);
    return files;
}

}  // namespace kv::test
