/*
 * Puts a TLS server in front of a plain TCP port on loopback. The constructor loads the
 * certificate chain and key. It can also require client certificates from a given authority. It
 * then listens on a loopback port and starts a thread that accepts connections. Each connection
 * gets its own thread, which does the handshake, counts it in handshakes_ or failed_, connects to
 * the backend port and copies bytes both ways until either side stops. Every open socket is
 * recorded in fds_ under mutex_, so the destructor can shut them down to wake those threads before
 * joining them.
 */
#include "TlsFront.h"

#include "FakeAmiServer.h"

#include <openssl/err.h>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <stdexcept>

namespace fakeami {

namespace {

// Returns -1 when the backend refuses the connection. Nagle is turned off so small writes are
// passed on at once.
int connectBackend(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

} // namespace

TlsFront::TlsFront(int backendPort, const Options& options) : backendPort_(backendPort) {
    ctx_ = SSL_CTX_new(TLS_server_method());
    if (!ctx_ || SSL_CTX_use_certificate_chain_file(ctx_, options.certFile.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx_, options.keyFile.c_str(), SSL_FILETYPE_PEM) != 1)
        throw std::runtime_error("TLS front: certificate or key not usable");
    // With a client CA file, a handshake fails unless the client presents a certificate that
    // verifies against it.
    if (!options.clientCaFile.empty()) {
        SSL_CTX_load_verify_locations(ctx_, options.clientCaFile.c_str(), nullptr);
        SSL_CTX_set_client_CA_list(ctx_, SSL_load_client_CA_file(options.clientCaFile.c_str()));
        SSL_CTX_set_verify(ctx_, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
    }
    listenFd_ = listenOnLoopback(&port_);
    acceptThread_ = std::thread(&TlsFront::acceptLoop, this);
}

// The order matters. Stopping the accept thread first means no thread is added to threads_ while
// it is walked. Shutting down each recorded socket ends the serve loops. ctx_ is freed last
// because the serve threads use it.
TlsFront::~TlsFront() {
    stopping_ = true;
    ::shutdown(listenFd_, SHUT_RDWR);
    acceptThread_.join();
    ::close(listenFd_);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (int fd : fds_)
            ::shutdown(fd, SHUT_RDWR);
    }
    for (auto& t : threads_)
        t.join();
    SSL_CTX_free(ctx_);
}

// The 50 ms poll lets stopping_ be seen within that time. The lock covers both pushes, so the
// destructor sees the fd and its thread together.
void TlsFront::acceptLoop() {
    while (!stopping_) {
        pollfd p{listenFd_, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        int fd = ::accept(listenFd_, nullptr, nullptr);
        if (fd < 0) continue;
        std::lock_guard<std::mutex> lock(mutex_);
        fds_.push_back(fd);
        threads_.emplace_back(&TlsFront::serve, this, fd);
    }
}

void TlsFront::serve(int fd) {
    // A client that has gone must not end the test program: SIGPIPE stays blocked in this
    // thread, so the write fails instead. The library itself never relies on this.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // The five-second receive timeout also bounds blocking reads inside SSL_accept.
    timeval limit{5, 0}; // a client that stops in the middle of the handshake
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    SSL* ssl = SSL_new(ctx_);
    SSL_set_fd(ssl, fd);
    int backend = -1;
    if (SSL_accept(ssl) != 1) {
        ++failed_;
    } else {
        ++handshakes_;
        backend = connectBackend(backendPort_);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            fds_.push_back(backend);
        }
        char buf[4096];
        while (!stopping_ && backend >= 0) {
            pollfd p[2] = {{fd, POLLIN, 0}, {backend, POLLIN, 0}};
            // Bytes OpenSSL has already decrypted into its buffer do not show on the socket, so
            // poll alone could leave them waiting for the next packet.
            if (SSL_pending(ssl) == 0 && ::poll(p, 2, 50) <= 0) continue;
            if (SSL_pending(ssl) > 0 || p[0].revents) {
                int n = SSL_read(ssl, buf, sizeof buf);
                if (n <= 0) {
                    const int err = SSL_get_error(ssl, n);
                    // WANT_READ means a record has only partly arrived, so the loop waits for
                    // more.
                    if (err == SSL_ERROR_WANT_READ) continue;
                    break;
                }
                if (::send(backend, buf, static_cast<std::size_t>(n), MSG_NOSIGNAL) != n) break;
            }
            if (p[1].revents) {
                ssize_t n = ::recv(backend, buf, sizeof buf, 0);
                if (n <= 0) break;
                if (SSL_write(ssl, buf, static_cast<int>(n)) != n) break;
            }
        }
        // Sends close_notify to the client before the SSL object is freed.
        SSL_shutdown(ssl);
    }
    SSL_free(ssl);
    // Empties this thread's OpenSSL error queue, so a failed handshake leaves no errors behind.
    ERR_clear_error();
    std::lock_guard<std::mutex> lock(mutex_);
    // Closed under the lock, so the destructor never shuts down a number reused meanwhile.
    for (int& f : fds_)
        if (f == fd || f == backend) f = -1;
    ::close(fd);
    if (backend >= 0) ::close(backend);
}

} // namespace fakeami
