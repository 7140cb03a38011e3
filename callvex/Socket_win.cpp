// The socket layer on Windows Sockets 2.2.
#include "Socket.h"

#include "Failure.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <climits>
#include <cstdint>
#include <mutex>
#include <string>

namespace callvex::net {

namespace {

SOCKET native(Socket s) {
    return static_cast<SOCKET>(s);
}

// A select() time-out of ms milliseconds; nullptr (no limit) for a negative one.
timeval* limitOf(int ms, timeval& tv) {
    if (ms < 0) return nullptr;
    tv.tv_sec = ms / 1000;
    tv.tv_usec = (ms % 1000) * 1000;
    return &tv;
}

std::mutex gStartupMutex;
bool gStarted = false;

} // namespace

bool startup() {
    std::lock_guard<std::mutex> lock(gStartupMutex);
    if (gStarted) return true;
    WSADATA data{};
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return false;
    // Only exactly 2.2 will do; a stack that offers another version is released again.
    if (data.wVersion != MAKEWORD(2, 2)) {
        WSACleanup();
        return false;
    }
    // The socket layer stays started for the life of the process: the library's threads
    // use it until the process ends. For the same reason the DLL stays loaded from now
    // on: a FreeLibrary by the client must not pull the code away under those threads.
    HMODULE self = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                         reinterpret_cast<LPCWSTR>(&startup), &self);
    gStarted = true;
    return true;
}

namespace {

SOCKET connectTo(const addrinfo* ai) {
    SOCKET fd = ::socket(ai->ai_family, SOCK_STREAM, IPPROTO_TCP);
    if (fd == INVALID_SOCKET) return INVALID_SOCKET;
    // Child processes of the client do not inherit the connection.
    ::SetHandleInformation(reinterpret_cast<HANDLE>(fd), HANDLE_FLAG_INHERIT, 0);
    BOOL nodelay = TRUE; // actions are small and each goes out in one send
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&nodelay), sizeof nodelay);
    if (::connect(fd, ai->ai_addr, static_cast<int>(ai->ai_addrlen)) != 0) {
        const int err = ::WSAGetLastError();
        ::closesocket(fd);
        ::WSASetLastError(err);
        return INVALID_SOCKET;
    }
    return fd;
}

std::string systemText(int err) {
    char buf[256] = {};
    if (::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                         static_cast<DWORD>(err), 0, buf, sizeof buf, nullptr) == 0)
        return "error " + std::to_string(err);
    std::string text(buf);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.'))
        text.pop_back();
    return text;
}

} // namespace

bool resolve(const char* host, std::string& why) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    const int rc = ::getaddrinfo(host, nullptr, &hints, &list);
    if (rc != 0) {
        why = std::string("host not found: ") + host + " (" + systemText(rc) + ")";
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
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* list = nullptr;
    const std::string service = std::to_string(port);
    const int rc = ::getaddrinfo(host, service.c_str(), &hints, &list);
    if (rc != 0) {
        fail(CALLVEX_FAIL_NETWORK, std::string("host not found: ") + host + " (" + systemText(rc) + ")", {}, rc);
        return kInvalid;
    }
    int err = 0;
    SOCKET fd = INVALID_SOCKET;
    for (const addrinfo* ai = list; ai && fd == INVALID_SOCKET; ai = ai->ai_next) {
        fd = connectTo(ai);
        if (fd == INVALID_SOCKET) err = ::WSAGetLastError();
    }
    ::freeaddrinfo(list);
    if (fd == INVALID_SOCKET) {
        fail(CALLVEX_FAIL_NETWORK, "connect to " + std::string(host) + " port " + service + ": " + systemText(err), {},
             err);
        return kInvalid;
    }
    return static_cast<Socket>(fd);
}

long sendOnce(Socket s, const char* data, std::size_t len) {
    // send() takes an int count; a longer buffer goes out as a short send.
    const int n = len > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(len);
    const int sent = ::send(native(s), data, n, 0); // Windows raises no signal on a lost peer
    return sent == SOCKET_ERROR ? -1 : sent;
}

bool lastWouldBlock() {
    const int err = WSAGetLastError();
    return err == WSAEWOULDBLOCK || err == WSAEINTR || err == WSAEINPROGRESS;
}

int waitReadable(Socket s, int timeoutMs) {
    if (s == kInvalid) return -1;
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(native(s), &readable);
    timeval tv{};
    // The first argument is ignored by Windows; a negative time-out waits without limit.
    const int r = ::select(0, &readable, nullptr, nullptr, limitOf(timeoutMs, tv));
    if (r == SOCKET_ERROR) return WSAGetLastError() == WSAEINTR ? 0 : -1;
    return r == 0 ? 0 : 1; // data, end of stream and a reset all mean the next read will tell
}

int waitWritable(Socket s, int timeoutMs) {
    if (s == kInvalid) return -1;
    fd_set writable, failed;
    FD_ZERO(&writable);
    FD_SET(native(s), &writable);
    FD_ZERO(&failed);
    FD_SET(native(s), &failed);
    timeval tv{};
    const int r = ::select(0, nullptr, &writable, &failed, limitOf(timeoutMs, tv));
    if (r == SOCKET_ERROR) return WSAGetLastError() == WSAEINTR ? 0 : -1;
    if (r == 0) return 0;
    return FD_ISSET(native(s), &failed) ? -1 : 1;
}

bool setNonBlocking(Socket s) {
    u_long on = 1;
    return ::ioctlsocket(native(s), FIONBIO, &on) == 0;
}

long recvSome(Socket s, char* buf, std::size_t max, bool* retry) {
    const int n = max > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(max);
    const int got = ::recv(native(s), buf, n, 0);
    if (retry) {
        const int err = got == SOCKET_ERROR ? WSAGetLastError() : 0;
        *retry = err == WSAEINTR || err == WSAEWOULDBLOCK || err == WSAEINPROGRESS;
    }
    return got == SOCKET_ERROR ? -1 : got;
}

void shutdownBoth(Socket s) {
    if (s != kInvalid) ::shutdown(native(s), SD_BOTH);
}

void close(Socket s) {
    if (s != kInvalid) ::closesocket(native(s));
}

Signal signalCreate() {
    HANDLE h = ::CreateEventW(nullptr, TRUE, FALSE, nullptr); // manual reset: stays signalled while set
    return h ? reinterpret_cast<Signal>(h) : kNoSignal;
}

void signalSet(Signal s, bool on) {
    if (s == kNoSignal) return;
    HANDLE h = reinterpret_cast<HANDLE>(s);
    if (on)
        ::SetEvent(h);
    else
        ::ResetEvent(h);
}

void signalClose(Signal s) {
    if (s != kNoSignal) ::CloseHandle(reinterpret_cast<HANDLE>(s));
}

} // namespace callvex::net
