// The socket layer: the only code that touches the platform's socket API, so another
// platform needs only its own Socket_<platform>.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace callvex::net {

// An open TCP socket; kInvalid when there is none.
using Socket = std::intptr_t;
inline constexpr Socket kInvalid = -1;

// Starts the platform's socket layer (once per process). False when it is unusable.
bool startup();

// Opens a TCP socket and connects it to host (an IPv4 or IPv6 address, or a name, whose
// addresses are tried in turn). A port of 0 or less is not connected. kInvalid when no
// socket could be opened or the connect failed (the reason is the thread's failure).
Socket connectTcp(const char* host, int port);

// True when host is an address or a name that resolves; why tells otherwise.
bool resolve(const char* host, std::string& why);

// One send of the whole buffer. Returns the bytes sent, or -1 on error. Never raises
// a signal when the peer has gone.
long sendOnce(Socket s, const char* data, std::size_t len);

// True when the last failed send or read of this thread only would have blocked (or was
// interrupted), so it is to be tried again.
bool lastWouldBlock();

// Waits up to timeoutMs for data (or end of stream) to read. 1 readable, 0 time-out,
// -1 error.
int waitReadable(Socket s, int timeoutMs);

// Waits up to timeoutMs until a send would not block. 1 writable, 0 time-out, -1 error.
int waitWritable(Socket s, int timeoutMs);

// Puts the socket into non-blocking mode (TLS reads and writes wait by themselves).
bool setNonBlocking(Socket s);

// One read of at most max bytes: the count read, 0 at orderly close, -1 on error.
// retry is set when the error is passing (interrupted, would block).
long recvSome(Socket s, char* buf, std::size_t max, bool* retry);

// Ends both directions of a connection without closing the socket, so a thread waiting
// on it wakes at once (its read then sees the end of the stream).
void shutdownBoth(Socket s);

void close(Socket s);

// A readiness signal other programs can wait on: an eventfd on Linux, readable while the
// signal is set; a manual-reset event object on Windows, signalled while it is set. The
// client's event handle (Callvex_GetPbxEventHandle) is one.
using Signal = std::intptr_t;
inline constexpr Signal kNoSignal = -1;

// A new signal, not set; kNoSignal when the platform has none to give.
Signal signalCreate();
// Sets or clears the signal; the caller calls it only when the state changes.
void signalSet(Signal s, bool on);
void signalClose(Signal s);

} // namespace callvex::net
