// Certificates made at test time with OpenSSL: an authority and the certificates it
// signs, each with the names, addresses and validity a test needs, written as PEM files
// into a folder of their own that goes away with the object.
#pragma once

#include <string>
#include <vector>

namespace testpki {

struct Issued {
    std::string certFile; // PEM certificate
    std::string keyFile;  // PEM private key
};

struct Subject {
    std::string commonName;
    std::vector<std::string> dnsNames; // subjectAltName DNS entries
    std::vector<std::string> ips;      // subjectAltName IP entries
    long validFromSeconds = -3600;     // relative to now
    long validUntilSeconds = 86400;    // relative to now
};

class Pki {
public:
    Pki();
    ~Pki(); // removes the folder
    Pki(const Pki&) = delete;
    Pki& operator=(const Pki&) = delete;

    // A self-signed authority named name.
    Issued authority(const std::string& name);
    // A certificate for subject signed by the authority ca, for servers and clients alike.
    Issued issue(const Issued& ca, const Subject& subject, const std::string& fileStem);

    const std::string& dir() const { return dir_; }

private:
    std::string dir_;
    long serial_ = 1;
};

} // namespace testpki
