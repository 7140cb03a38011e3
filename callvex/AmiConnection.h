// One AMI login on a stream (plain TCP or TLS): the login itself, actions, replies read
// by their structure, and the logoff. Used for temporary connections (one command each) and
// for the login of the main connection.
#pragma once

#include "Stream.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace callvex {

// How the secret is proven to the switch.
enum class LoginMode {
    Auto,     // the challenge login where the switch offers it, else the secret itself
    Plain,    // "Secret:" only
    Challenge // the challenge login only; a switch without it is not logged in to
};

// The saved login: host (15), user (15) and secret (63 characters), and how to reach
// and log in to the switch (the same for every connection).
struct LoginParams {
    std::string host;
    int port = 0;
    std::string user;
    std::string secret;
    net::Transport transport;
    LoginMode mode = LoginMode::Auto;
};

enum class LoginResult {
    NoConnection = 0, // no socket, no greeting, or the login could not be sent
    Refused = -1,     // the switch answered the login without success (or not at all)
    TlsRefused = -2,  // TLS was asked for and could not be set up (certificate, handshake)
    LoggedIn = 1
};

// Waits of a read: up to waits + 1 readability waits of periodMs each.
struct ReadWait {
    int waits;
    int periodMs;
};
inline constexpr ReadWait kLoginWait{10, 1000};
inline constexpr ReadWait kReplyWait{5, 1000};

class AmiConnection {
public:
    // cancel, when set, ends every wait early (the library is being unloaded).
    AmiConnection(std::unique_ptr<net::Stream> stream, const std::atomic<bool>* cancel);
    ~AmiConnection() = default; // closes the stream without a logoff
    AmiConnection(const AmiConnection&) = delete;
    AmiConnection& operator=(const AmiConnection&) = delete;

    // Connects, waits for the greeting, logs in and reads the login reply up to its
    // empty line (events in front of it are skipped). On LoggedIn, out holds the
    // connection; anything that arrived behind the reply stays in its pending bytes.
    // On TlsRefused, and on Refused because the switch offers no challenge login where
    // one is required, why tells the reason.
    // The challenge login asks "Action: Challenge" with "AuthType: MD5" and sends the
    // MD5 of the challenge followed by the secret as "Key:", so the secret itself never
    // crosses the wire.
    static LoginResult login(const LoginParams& params, const std::atomic<bool>* cancel,
                             std::unique_ptr<AmiConnection>& out, std::string& why);

    // One send of the whole text: 0 when all of it went out, -1 otherwise.
    int sendText(const char* text);

    // One read of at most max bytes after waiting for readability: the bytes read,
    // 0 at orderly close, negative on error, -1 when nothing came within the waits.
    long receive(char* buf, std::size_t max, ReadWait wait);

    enum class ReadStatus { Message, TimedOut, Closed };
    // The next complete message that keep() accepts (by default every message that is
    // not an event); messages it refuses are dropped. Reading stops once maxBytes have been
    // read without such a message, or when a read gets nothing within wait. The limit is
    // one of bytes, not of reads: the switch's replies come in as many pieces as TCP cuts
    // them into, and the result must not depend on where the cuts fall.
    ReadStatus nextMessage(std::string& message, std::size_t maxBytes, ReadWait wait,
                           const std::function<bool(std::string_view)>& keep = {});

    // Sends Logoff and reads the reply: 0 on "Response: Goodbye", else -1. The stream
    // is closed in every case.
    int logoff();

    // Bytes received but not yet taken as a message.
    const std::string& pending() const { return pending_; }
    std::string takePending();

    // The switch's greeting line ("Asterisk Call Manager/x.y"), without its line end.
    const std::string& greeting() const { return greeting_; }

    // Hands the stream over to the caller; this object no longer closes it.
    std::unique_ptr<net::Stream> release();

    static bool isEvent(std::string_view message);

    // A reply larger than this is not read further.
    static constexpr std::size_t kMaxPending = 4u << 20;
    // Bytes taken by one read.
    static constexpr std::size_t kReadSize = 4096;
    // How much the greeting, the login reply and the goodbye may take, with the events
    // in front of them.
    static constexpr std::size_t kMaxReplyBytes = 8 * kReadSize;

private:
    std::unique_ptr<net::Stream> stream_;
    const std::atomic<bool>* cancel_;
    std::string pending_;
    std::string greeting_;
};

} // namespace callvex
