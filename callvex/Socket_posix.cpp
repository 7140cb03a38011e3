/*
 * Implements the socket layer on POSIX with BSD sockets, poll and an eventfd. connectTcp resolves
 * the host and tries each address through connectTo, which sets the socket options before
 * connecting. Sends, reads and waits work on the raw descriptor and report interruptions so that
 * callers retry. The readiness signal is an eventfd whose counter is raised to set it and read
 * back to clear it.
 */
#include "Socket.h"

#include "Failure.h"

#include <arpa/inet.h>
#include <cstring>
#include <netdb.h>
#include <string>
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

// There is nothing to start on POSIX.
bool startup() {
    return true;
}

namespace {

// A connected socket to one resolved address, or -1 with errno set.
int connectTo(const addrinfo* ai) {
    // SOCK_CLOEXEC keeps the connection out of programs the client executes.
    int fd = ::socket(ai->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
#ifdef SO_NOSIGPIPE
    // Where SO_NOSIGPIPE exists, a send to a gone peer cannot raise SIGPIPE; elsewhere sendOnce
    // passes MSG_NOSIGNAL.
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &one, sizeof one);
#endif
    int nodelay = 1; // actions are small and each goes out in one send
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &nodelay, sizeof nodelay);
    // A switch that stops reading must not hold a sender (and the main connection's
    // send lock) for ever: such a send ends as a short send.
    timeval sendLimit{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &sendLimit, sizeof sendLimit);
    if (::connect(fd, ai->ai_addr, ai->ai_addrlen) != 0) {
        // errno is saved across close, so the caller reads the connect error.
        const int err = errno;
        ::close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

} // namespace

bool resolve(const char* host, std::string& why) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    // No service is given: only the name is checked, and nothing is connected.
    const int rc = ::getaddrinfo(host, nullptr, &hints, &list);
    if (rc != 0) {
        why = std::string("host not found: ") + host + " (" + ::gai_strerror(rc) + ")";
        return false;
    }
    ::freeaddrinfo(list);
    return true;
}

Socket connectTcp(const char* host, int port) {
    if (!host || port <= 0 || port > 65535) {
        fail(CALLVEX_FAIL_ARGUMENT, "no host or no valid port");
        return kInvalid;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // The service is the port in decimal, so no services lookup is made.
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* list = nullptr;
    const std::string service = std::to_string(port);
    const int rc = ::getaddrinfo(host, service.c_str(), &hints, &list);
    if (rc != 0) {
        // Only EAI_SYSTEM leaves its cause in errno; other codes carry no OS error.
        fail(CALLVEX_FAIL_NETWORK, std::string("host not found: ") + host + " (" + ::gai_strerror(rc) + ")", {},
             rc == EAI_SYSTEM ? errno : 0);
        return kInvalid;
    }
    int err = 0;
    int fd = -1;
    // Stops at the first address that connects; err keeps the last failure's errno for the
    // message.
    for (const addrinfo* ai = list; ai && fd < 0; ai = ai->ai_next) {
        fd = connectTo(ai);
        if (fd < 0) err = errno;
    }
    ::freeaddrinfo(list);
    if (fd < 0)
        fail(CALLVEX_FAIL_NETWORK,
             "connect to " + std::string(host) + " port " + service + ": " + std::strerror(err), {}, err);
    return fd < 0 ? kInvalid : fd;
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
    // An interrupted poll is reported as a time-out, so the caller simply waits again.
    if (r < 0) return errno == EINTR ? 0 : -1;
    if (r == 0) return 0;
    // POLLNVAL means the descriptor is not open.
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
    // retry is set only for a failed read; a count or 0 clears it.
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
    // Non-blocking, so clearing a signal that is not set ends with EAGAIN instead of blocking.
    int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return fd < 0 ? kNoSignal : fd;
}

void signalSet(Signal s, bool on) {
    if (s == kNoSignal) return;
    const int fd = static_cast<int>(s);
    if (on) {
        const std::uint64_t one = 1;
        // Adding 1 to the counter makes the descriptor readable.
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
