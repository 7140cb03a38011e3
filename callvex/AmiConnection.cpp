/*
 * Runs one AMI session over a net::Stream. login opens the stream, reads the greeting line into
 * greeting_, may ask for an MD5 challenge, sends the Login action, and hands the connection out
 * only on a success reply. Every read goes through receive, which waits in slices of at most 100
 * ms and checks the cancel flag between them. nextMessage keeps received bytes in pending_ and
 * cuts whole messages out of it with messageEnd. Bytes behind a taken message stay in pending_, so
 * the greeting, the challenge reply and the login reply are read from one shared buffer in order.
 */
#include "AmiConnection.h"

#include "AmiText.h"
#include "Failure.h"
#include "Md5.h"

#include <cstdio>

namespace callvex {

AmiConnection::AmiConnection(std::unique_ptr<net::Stream> stream, const std::atomic<bool>* cancel)
    : stream_(std::move(stream)), cancel_(cancel) {}

std::unique_ptr<net::Stream> AmiConnection::release() {
    return std::move(stream_);
}

// Swapping leaves pending_ empty and hands its bytes to the caller in one step.
std::string AmiConnection::takePending() {
    std::string out;
    out.swap(pending_);
    return out;
}

bool AmiConnection::isEvent(std::string_view message) {
    return startsWith(message, "Event:");
}

// A partial send counts as failure; it is not retried here.
int AmiConnection::sendText(const char* text) {
    if (!text || !stream_) return -1;
    const std::size_t len = std::char_traits<char>::length(text);
    return stream_->send(text, len) == static_cast<long>(len) ? 0 : -1;
}

long AmiConnection::receive(char* buf, std::size_t max, ReadWait wait) {
    if (!stream_) return -1;
    // waits + 1 periods in all, watched in short slices so that unloading is not held up.
    long remainingMs = static_cast<long>(wait.waits + 1) * wait.periodMs;
    while (remainingMs > 0) {
        if (cancel_ && cancel_->load()) return -1;
        // Only slices that end without readability are subtracted below, so a retried partial TLS
        // record does not use up the time.
        const int slice = static_cast<int>(remainingMs < 100 ? remainingMs : 100);
        int r = stream_->waitReadable(slice);
        if (r < 0) return -1;
        if (r > 0) {
            bool retry = false;
            long n = stream_->recvSome(buf, max, &retry);
            // A TLS record that is only partly there is waited for like no data.
            if (!(n < 0 && retry)) return n;
            continue;
        }
        remainingMs -= slice;
    }
    return -1;
}

AmiConnection::ReadStatus AmiConnection::nextMessage(std::string& message, std::size_t maxBytes,
                                                     ReadWait wait,
                                                     const std::function<bool(std::string_view)>& keep) {
    char buf[kReadSize];
    std::size_t received = 0;
    for (;;) {
        // Each pass starts at the buffer front past stray CR and LF, so a blank line between
        // messages is never taken as a message start.
        std::size_t pos = skipLineEnds(pending_, 0);
        for (;;) {
            // messageEnd answers npos while the message at pos is incomplete, and the loop then
            // reads more bytes.
            std::size_t end = pos < pending_.size() ? messageEnd(pending_, pos) : std::string::npos;
            if (end == std::string::npos) break;
            std::string_view candidate(pending_.data() + pos, end - pos);
            // With no filter, a block such as "Event: ..." in front of the reply is dropped, and
            // pos moves past it.
            bool wanted = keep ? keep(candidate) : !isEvent(candidate);
            if (wanted) {
                message.assign(candidate);
                // Only the message is erased, so bytes behind it are kept for the next call.
                pending_.erase(0, end);
                return ReadStatus::Message;
            }
            pos = skipLineEnds(pending_, end);
        }
        // Dropped messages are erased now so they are not offered again once more bytes arrive.
        pending_.erase(0, pos);
        // received counts only the bytes read during this call. For example, with kMaxReplyBytes
        // at 32768, a reply still absent after 32768 new bytes ends as TimedOut, however many
        // reads that took.
        if (received >= maxBytes || pending_.size() > kMaxPending) return ReadStatus::TimedOut;
        long n = receive(buf, sizeof buf, wait);
        if (n == 0) return ReadStatus::Closed;
        // Read errors and cancellation also come back negative, so they are reported as TimedOut
        // too.
        if (n < 0) return ReadStatus::TimedOut;
        received += static_cast<std::size_t>(n);
        pending_.append(buf, static_cast<std::size_t>(n));
    }
}

LoginResult AmiConnection::login(const LoginParams& params, const std::atomic<bool>* cancel,
                                 std::unique_ptr<AmiConnection>& out, std::string& why) {
    why.clear();
    // A negative port ends the login before any connection is tried.
    if (params.port < 0) return LoginResult::NoConnection;
    std::unique_ptr<net::Stream> stream =
        net::openStream(params.transport, params.host.c_str(), params.port, cancel, why);
    if (!stream) {
        if (why.empty()) return LoginResult::NoConnection; // connectTcp told why
        fail(CALLVEX_FAIL_TLS, "TLS connection refused: " + why);
        return LoginResult::TlsRefused;
    }
    auto conn = std::make_unique<AmiConnection>(std::move(stream), cancel);

    // The greeting is one line ("Asterisk Call Manager/x.y"), in however many reads it comes.
    char buf[1024];
    for (;;) {
        // A peer that sends kMaxReplyBytes without a newline ends the login.
        if (conn->pending_.size() >= kMaxReplyBytes) return LoginResult::NoConnection;
        long n = conn->receive(buf, 1023, kLoginWait);
        if (n == 0) fail(CALLVEX_FAIL_NETWORK, "the switch closed the connection before its greeting");
        if (n < 0) fail(CALLVEX_FAIL_TIMEOUT, "no greeting from the switch within 11 s");
        // A close and a timeout are reported differently above, but both end the login here.
        if (n < 1) return LoginResult::NoConnection;
        conn->pending_.append(buf, static_cast<std::size_t>(n));
        std::size_t eol = conn->pending_.find('\n');
        if (eol != std::string::npos) {
            // A trailing CR is dropped from the greeting; anything after the newline stays in
            // pending_ for nextMessage.
            conn->greeting_ =
                conn->pending_.substr(0, eol > 0 && conn->pending_[eol - 1] == '\r' ? eol - 1 : eol);
            conn->pending_.erase(0, eol + 1);
            break;
        }
    }

    char action[1024];
    std::string challenge;
    // Plain never asks for a challenge. Auto asks, and falls back to the secret when no challenge
    // comes back.
    if (params.mode != LoginMode::Plain) {
        if (conn->sendText("Action: Challenge\r\nAuthType: MD5\r\n\r\n") != 0) {
            fail(CALLVEX_FAIL_NETWORK, "the login could not be sent");
            return LoginResult::NoConnection;
        }
        std::string reply;
        ReadStatus status = conn->nextMessage(reply, kMaxReplyBytes, kLoginWait);
        if (status == ReadStatus::Closed) {
            fail(CALLVEX_FAIL_NETWORK, "the switch closed the connection during the login");
            return LoginResult::NoConnection;
        }
        if (status == ReadStatus::Message && contains(reply, "Response: Success"))
            challenge = std::string(lineValue(reply, "Challenge: "));
        // In Auto, a timeout or an error reply leaves challenge empty, and the plain secret is
        // sent instead.
        if (challenge.empty() && params.mode == LoginMode::Challenge) {
            why = "the switch offers no challenge login";
            fail(CALLVEX_FAIL_TLS, "Login refused: " + why);
            return LoginResult::Refused;
        }
    }
    if (!challenge.empty())
        std::snprintf(action, sizeof action,
                      "Action: Login\r\nAuthType: MD5\r\nUsername: %s\r\nKey: %s\r\n\r\n",
                      params.user.c_str(), md5Hex(challenge + params.secret).c_str());
    else
        std::snprintf(action, sizeof action, "Action: Login\r\nUsername: %s\r\nSecret: %s\r\n\r\n",
                      params.user.c_str(), params.secret.c_str());
    if (conn->sendText(action) != 0) {
        fail(CALLVEX_FAIL_NETWORK, "the login could not be sent");
        return LoginResult::NoConnection;
    }

    std::string reply;
    const ReadStatus status = conn->nextMessage(reply, kMaxReplyBytes, kLoginWait);
    if (status != ReadStatus::Message) {
        // Silence is no verdict on the secret: the login is tried again like a lost connection.
        fail(status == ReadStatus::Closed ? CALLVEX_FAIL_NETWORK : CALLVEX_FAIL_TIMEOUT,
             status == ReadStatus::Closed ? "the switch closed the connection during the login"
                                          : "no answer to the login within 11 s");
        return LoginResult::NoConnection;
    }
    // The switch's "Message:" line becomes why, or a fixed text when there is none.
    if (!contains(reply, "Response: Success")) {
        const std::string message(lineValue(reply, "Message: "));
        why = message.empty() ? std::string("the switch refused the login") : message;
        fail(CALLVEX_FAIL_AUTH, "Login refused: " + why, message);
        return LoginResult::Refused;
    }
    // Only here does out receive the connection; on every other return conn is destroyed with its
    // stream.
    out = std::move(conn);
    return LoginResult::LoggedIn;
}

int AmiConnection::logoff() {
    int result = -1;
    if (sendText("Action: Logoff\r\n\r\n") == 0) {
        // Replies to earlier actions of this connection may still be in front of it.
        auto goodbye = [](std::string_view m) { return contains(m, "Response: Goodbye"); };
        std::string reply;
        // The result is 0 only when a Goodbye arrives within kMaxReplyBytes.
        if (nextMessage(reply, kMaxReplyBytes, kLoginWait, goodbye) == ReadStatus::Message) result = 0;
    }
    // The stream is dropped even when the send failed, so later sendText and receive calls return
    // -1.
    stream_.reset();
    return result;
}

} // namespace callvex
