/*
 * Makes a throwaway certificate authority and the certificates it signs, with OpenSSL, for tests.
 * A Pki creates a private folder under /tmp when built and removes it with everything in it when
 * destroyed. authority makes a P-256 key and a self-signed CA certificate and writes both as PEM
 * files. issue reads an authority's two files back, makes a new key and a certificate signed by
 * that authority with the subject's alternative names, and writes those too. Serial numbers come
 * from a counter in each Pki, and any OpenSSL or file failure throws std::runtime_error.
 */
#include "TestPki.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace testpki {

namespace {

struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree {
    void operator()(X509* c) const { X509_free(c); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

// Every failure in this file ends here as an exception whose text names the step that failed, such
// as "test certificate: sign".
void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

Key newKey() {
    Key key(EVP_EC_gen("P-256"));
    check(key != nullptr, "key");
    return key;
}

// The context gets both issuer and subject so that "hash" is computed from the subject's public
// key and "keyid" is copied from the issuer's subject key identifier. X509_add_ext keeps its own
// copy, so the extension is freed here.
void addExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    check(ext != nullptr, "extension");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// from and until are seconds from now. For example, -3600 and 86400 make the certificate valid
// from an hour ago until a day ahead. Version value 2 means X.509 v3, which extensions need. The
// issuer, the extensions and the signature are left to the caller.
Cert newCert(EVP_PKEY* key, const std::string& commonName, long serial, long from, long until) {
    Cert cert(X509_new());
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), from);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), until);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
    return cert;
}

// Exactly one of cert and key is expected. With a cert it writes the certificate, otherwise it
// writes the private key without encryption. The file is closed before the check, so it is closed
// on failure too.
void writePem(const std::string& path, X509* cert, EVP_PKEY* key) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    check(f != nullptr, "file");
    bool ok = cert ? PEM_write_X509(f, cert) == 1
                   : PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    std::fclose(f);
    check(ok, "PEM");
}

Key readKey(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "r");
    check(f != nullptr, "key file");
    Key key(PEM_read_PrivateKey(f, nullptr, nullptr, nullptr));
    std::fclose(f);
    check(key != nullptr, "key file");
    return key;
}

Cert readCert(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "r");
    check(f != nullptr, "cert file");
    Cert cert(PEM_read_X509(f, nullptr, nullptr, nullptr));
    std::fclose(f);
    check(cert != nullptr, "cert file");
    return cert;
}

} // namespace

// mkdtemp replaces the XXXXXX in name itself, so name then holds the path it created.
Pki::Pki() {
    char name[] = "/tmp/callvex_pki_XXXXXX";
    check(::mkdtemp(name) != nullptr, "folder");
    dir_ = name;
}

// The error_code overload keeps a failed removal from throwing out of the destructor.
Pki::~Pki() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

Issued Pki::authority(const std::string& name) {
    Key key = newKey();
    // The authority is valid from an hour ago until 10 * 86400 = 864000 seconds, which is ten
    // days, from now.
    Cert cert = newCert(key.get(), name, serial_++, -3600, 10 * 86400);
    // Issuer equal to subject makes the certificate self-signed.
    X509_set_issuer_name(cert.get(), X509_get_subject_name(cert.get()));
    addExtension(cert.get(), cert.get(), NID_basic_constraints, "critical,CA:TRUE");
    addExtension(cert.get(), cert.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    addExtension(cert.get(), cert.get(), NID_subject_key_identifier, "hash");
    check(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "sign");
    Issued out{dir_ + "/" + name + ".crt", dir_ + "/" + name + ".key"};
    writePem(out.certFile, cert.get(), nullptr);
    writePem(out.keyFile, nullptr, key.get());
    return out;
}

Issued Pki::issue(const Issued& ca, const Subject& subject, const std::string& fileStem) {
    // The authority is taken only from its files, so they must still exist in this folder.
    Key caKey = readKey(ca.keyFile);
    Cert caCert = readCert(ca.certFile);
    Key key = newKey();
    Cert cert = newCert(key.get(), subject.commonName, serial_++, subject.validFromSeconds,
                        subject.validUntilSeconds);
    X509_set_issuer_name(cert.get(), X509_get_subject_name(caCert.get()));
    std::string alt;
    for (const std::string& d : subject.dnsNames)
        alt += (alt.empty() ? "DNS:" : ",DNS:") + d;
    for (const std::string& ip : subject.ips)
        alt += (alt.empty() ? "IP:" : ",IP:") + ip;
    if (!alt.empty()) addExtension(cert.get(), caCert.get(), NID_subject_alt_name, alt);
    addExtension(cert.get(), caCert.get(), NID_basic_constraints, "CA:FALSE");
    addExtension(cert.get(), caCert.get(), NID_ext_key_usage, "serverAuth,clientAuth");
    // keyid needs the subject key identifier that authority adds to the CA certificate.
    addExtension(cert.get(), caCert.get(), NID_authority_key_identifier, "keyid");
    check(X509_sign(cert.get(), caKey.get(), EVP_sha256()) > 0, "sign");
    Issued out{dir_ + "/" + fileStem + ".crt", dir_ + "/" + fileStem + ".key"};
    writePem(out.certFile, cert.get(), nullptr);
    writePem(out.keyFile, nullptr, key.get());
    return out;
}

} // namespace testpki
