// A TLS server on 127.0.0.1 (a free port) in front of a plain fake switch: every
// connection it accepts is handshaken with its certificate and then joined byte for byte
// to a new connection to the switch, so the fake switch's whole behaviour is there over
// TLS. The switch sees a connection only after a handshake succeeded.
#pragma once

#include <openssl/ssl.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fakeami {

class TlsFront {
public:
    struct Options {
        std::string certFile;     // the server's certificate (PEM)
        std::string keyFile;      // its key (PEM)
        std::string clientCaFile; // set: a client certificate signed by this CA is required
    };
    TlsFront(int backendPort, const Options& options);
    ~TlsFront();
    TlsFront(const TlsFront&) = delete;
    TlsFront& operator=(const TlsFront&) = delete;

    int port() const { return port_; }
    int handshakes() const { return handshakes_.load(); }
    int failedHandshakes() const { return failed_.load(); }

private:
    void acceptLoop();
    void serve(int fd);

    int backendPort_;
    SSL_CTX* ctx_ = nullptr;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> handshakes_{0};
    std::atomic<int> failed_{0};
    std::thread acceptThread_;
    std::mutex mutex_;
    std::vector<int> fds_;
    std::vector<std::thread> threads_;
};

} // namespace fakeami
