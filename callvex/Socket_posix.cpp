#include "Socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace callvex::net {

bool startup() {
    return true;
}

Socket connectTcp(const char* host, int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return kInvalid;
#ifdef SO_NOSIGPIPE
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &one, sizeof one);
#endif
    int nodelay = 1; // actions are small and each goes out in one send
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &nodelay, sizeof nodelay);
    // A switch that stops reading must not hold a sender (and the main connection's
    // send lock) for ever: such a send ends as a short send.
    timeval sendLimit{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &sendLimit, sizeof sendLimit);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (port <= 0 || ::inet_pton(AF_INET, host, &addr.sin_addr) != 1 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return kInvalid;
    }
    return fd;
}

long sendOnce(Socket s, const char* data, std::size_t len) {
#ifdef MSG_NOSIGNAL
    const int flags = MSG_NOSIGNAL;
#else
    const int flags = 0;
#endif
    ssize_t n;
    do {
        n = ::send(static_cast<int>(s), data, len, flags);
    } while (n < 0 && errno == EINTR);
    return n;
}

bool lastWouldBlock() {
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}

int waitReadable(Socket s, int timeoutMs) {
    pollfd p{static_cast<int>(s), POLLIN, 0};
    int r = ::poll(&p, 1, timeoutMs);
    if (r < 0) return errno == EINTR ? 0 : -1;
    if (r == 0) return 0;
    if (p.revents & POLLNVAL) return -1;
    return 1; // POLLIN, POLLHUP and POLLERR all mean the next read will tell
}

int waitWritable(Socket s, int timeoutMs) {
    pollfd p{static_cast<int>(s), POLLOUT, 0};
    int r = ::poll(&p, 1, timeoutMs);
    if (r < 0) return errno == EINTR ? 0 : -1;
    if (r == 0) return 0;
    return (p.revents & (POLLERR | POLLNVAL | POLLHUP)) ? -1 : 1;
}

bool setNonBlocking(Socket s) {
    const int flags = ::fcntl(static_cast<int>(s), F_GETFL, 0);
    return flags >= 0 && ::fcntl(static_cast<int>(s), F_SETFL, flags | O_NONBLOCK) == 0;
}

long recvSome(Socket s, char* buf, std::size_t max, bool* retry) {
    ssize_t n = ::recv(static_cast<int>(s), buf, max, 0);
    if (retry) *retry = n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK);
    return n;
}

void shutdownBoth(Socket s) {
    if (s >= 0) ::shutdown(static_cast<int>(s), SHUT_RDWR);
}

void close(Socket s) {
    if (s >= 0) ::close(static_cast<int>(s));
}

Signal signalCreate() {
    int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return fd < 0 ? kNoSignal : fd;
}

void signalSet(Signal s, bool on) {
    if (s == kNoSignal) return;
    const int fd = static_cast<int>(s);
    if (on) {
        const std::uint64_t one = 1;
        while (::write(fd, &one, sizeof one) < 0 && errno == EINTR) {
        }
    } else {
        std::uint64_t count = 0; // reading resets the counter: the descriptor is no longer readable
        while (::read(fd, &count, sizeof count) < 0 && errno == EINTR) {
        }
    }
}

void signalClose(Signal s) {
    if (s != kNoSignal) ::close(static_cast<int>(s));
}

} // namespace callvex::net
