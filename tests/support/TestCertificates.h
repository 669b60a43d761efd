// Throw-away certificates for the chat tests: a CA, leaves it signs, and a
// self-signed leaf, written as PEM files into a folder.
#pragma once

#include <string>
#include <vector>

namespace kv::test {

struct CertificateFiles {
    std::string certificate;  // PEM file
    std::string key;          // PEM file
};

// A certificate authority named `name`, in `folder`.
CertificateFiles makeCertificateAuthority(const std::string& folder, const std::string& name);
// A server certificate for the DNS names and IP addresses given, signed by
// `ca`, or self-signed when `ca` has no files.
CertificateFiles makeServerCertificate(const std::string& folder, const std::string& name,
                                       const std::vector<std::string>& dnsNames,
                                       const std::vector<std::string>& ipAddresses,
                                       const CertificateFiles& ca);

}  // namespace kv::test
