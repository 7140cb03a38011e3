/*
 * Builds the Stream for a connection: plain TCP through PlainStream, which forwards each call to
 * the socket layer, or TLS through openTls when the build includes it.
 */
#include "Stream.h"

namespace callvex::net {

#if defined(CALLVEX_WITH_TLS)
// TlsStream.cpp
std::unique_ptr<Stream> openTls(const Transport& transport, const char* host, int port,
                                const std::atomic<bool>* cancel, std::string& refusal);
#endif

namespace {

class PlainStream final : public Stream {
public:
    explicit PlainStream(Socket socket) : socket_(socket) {}
    // The stream owns the socket and closes it when destroyed.
    ~PlainStream() override { close(socket_); }
    long send(const char* data, std::size_t len) override { return sendOnce(socket_, data, len); }
    int waitReadable(int timeoutMs) override { return net::waitReadable(socket_, timeoutMs); }
    long recvSome(char* buf, std::size_t max, bool* retry) override {
        return net::recvSome(socket_, buf, max, retry);
    }
    void shutdownBoth() override { net::shutdownBoth(socket_); }

private:
    Socket socket_;
};

} // namespace

bool tlsAvailable() {
#if defined(CALLVEX_WITH_TLS)
    return true;
#else
    return false;
#endif
}

std::unique_ptr<Stream> plainStream(Socket socket) {
    return std::make_unique<PlainStream>(socket);
}

std::unique_ptr<Stream> openStream(const Transport& transport, const char* host, int port,
                                   const std::atomic<bool>* cancel, std::string& refusal) {
    // Cleared first, so an empty refusal with a null result means the TCP connection itself
    // failed.
    refusal.clear();
    if (transport.tls) {
#if defined(CALLVEX_WITH_TLS)
        return openTls(transport, host, port, cancel, refusal);
#else
        (void)cancel;
        refusal = "TLS is not available in this build";
        return nullptr;
#endif
    }
    (void)cancel;
    Socket s = connectTcp(host, port);
    // connectTcp has recorded the reason as the thread's failure.
    if (s == kInvalid) return nullptr;
    return plainStream(s);
}

} // namespace callvex::net
