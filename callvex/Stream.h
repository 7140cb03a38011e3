// A connected byte stream to the switch's AMI: plain TCP, or TLS over it. Every AMI
// connection (the main one and the temporary ones) goes through one, so both use the
// transport the client chose.
#pragma once

#include "Socket.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

namespace callvex::net {

// How to reach the switch. TLS always checks the switch's certificate: against caFile
// (PEM) when given, else against the system's CA store, and its name against
// serverName when given, else against the IPv4 address connected to.
struct Transport {
    bool tls = false;
    std::string caFile;
    std::string serverName; // also sent as the TLS server name indication
    std::string certFile;   // client certificate (PEM chain); empty: none
    std::string keyFile;    // its private key (PEM); empty: in certFile
};

// True when this build can speak TLS (the Windows build leaves it out).
bool tlsAvailable();

class Stream {
public:
    virtual ~Stream() = default; // closes the connection
    // One send of the whole buffer: the bytes sent (len when whole), or -1 on error.
    virtual long send(const char* data, std::size_t len) = 0;
    // 1 readable, 0 time-out, -1 error (as net::waitReadable).
    virtual int waitReadable(int timeoutMs) = 0;
    // One read: the count read, 0 at orderly close, -1 on error; retry is set when the
    // error is passing (for TLS also: a record is only partly there).
    virtual long recvSome(char* buf, std::size_t max, bool* retry) = 0;
    // Ends both directions so that a thread waiting on the stream wakes at once. May be
    // called from another thread while one reads.
    virtual void shutdownBoth() = 0;
};

// Opens a stream to host:port. nullptr when the connection cannot be made; for TLS also
// when the handshake fails or the switch's certificate is not trusted, with the reason
// in refusal (left empty when the TCP connection itself failed). A TLS failure never
// falls back to plain TCP. cancel, when set, ends the handshake's wait early.
std::unique_ptr<Stream> openStream(const Transport& transport, const char* host, int port,
                                   const std::atomic<bool>* cancel, std::string& refusal);

// A plain TCP stream over a connected socket (it closes the socket).
std::unique_ptr<Stream> plainStream(Socket socket);

} // namespace callvex::net
