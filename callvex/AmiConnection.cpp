#include "AmiConnection.h"

#include "AmiText.h"

#include <cstdio>

namespace callvex {

AmiConnection::AmiConnection(net::Socket socket, const std::atomic<bool>* cancel)
    : socket_(socket), cancel_(cancel) {}

AmiConnection::~AmiConnection() {
    net::close(socket_);
}

net::Socket AmiConnection::release() {
    net::Socket s = socket_;
    socket_ = net::kInvalid;
    return s;
}

std::string AmiConnection::takePending() {
    std::string out;
    out.swap(pending_);
    return out;
}

bool AmiConnection::isEvent(std::string_view message) {
    return startsWith(message, "Event:");
}

int AmiConnection::sendText(const char* text) {
    if (!text || socket_ == net::kInvalid) return -1;
    const std::size_t len = std::char_traits<char>::length(text);
    return net::sendOnce(socket_, text, len) == static_cast<long>(len) ? 0 : -1;
}

long AmiConnection::receive(char* buf, std::size_t max, ReadWait wait) {
    if (socket_ == net::kInvalid) return -1;
    // waits + 1 periods in all, watched in short slices so that unloading is not held up.
    long remainingMs = static_cast<long>(wait.waits + 1) * wait.periodMs;
    while (remainingMs > 0) {
        if (cancel_ && cancel_->load()) return -1;
        const int slice = static_cast<int>(remainingMs < 100 ? remainingMs : 100);
        int r = net::waitReadable(socket_, slice);
        if (r < 0) return -1;
        if (r > 0) return net::recvSome(socket_, buf, max, nullptr);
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
        std::size_t pos = skipLineEnds(pending_, 0);
        for (;;) {
            std::size_t end = pos < pending_.size() ? messageEnd(pending_, pos) : std::string::npos;
            if (end == std::string::npos) break;
            std::string_view candidate(pending_.data() + pos, end - pos);
            bool wanted = keep ? keep(candidate) : !isEvent(candidate);
            if (wanted) {
                message.assign(candidate);
                pending_.erase(0, end);
                return ReadStatus::Message;
            }
            pos = skipLineEnds(pending_, end);
        }
        pending_.erase(0, pos);
        if (received >= maxBytes || pending_.size() > kMaxPending) return ReadStatus::TimedOut;
        long n = receive(buf, sizeof buf, wait);
        if (n == 0) return ReadStatus::Closed;
        if (n < 0) return ReadStatus::TimedOut;
        received += static_cast<std::size_t>(n);
        pending_.append(buf, static_cast<std::size_t>(n));
    }
}

LoginResult AmiConnection::login(const LoginParams& params, const std::atomic<bool>* cancel,
                                 std::unique_ptr<AmiConnection>& out) {
    if (params.port < 0) return LoginResult::NoConnection;
    net::Socket s = net::connectTcp(params.host.c_str(), params.port);
    if (s == net::kInvalid) return LoginResult::NoConnection;
    auto conn = std::make_unique<AmiConnection>(s, cancel);

    // The greeting is one line ("Asterisk Call Manager/x.y"), in however many reads it comes.
    char buf[1024];
    for (;;) {
        if (conn->pending_.size() >= kMaxReplyBytes) return LoginResult::NoConnection;
        long n = conn->receive(buf, 1023, kLoginWait);
        if (n < 1) return LoginResult::NoConnection;
        conn->pending_.append(buf, static_cast<std::size_t>(n));
        std::size_t eol = conn->pending_.find('\n');
        if (eol != std::string::npos) {
            conn->greeting_ =
                conn->pending_.substr(0, eol > 0 && conn->pending_[eol - 1] == '\r' ? eol - 1 : eol);
            conn->pending_.erase(0, eol + 1);
            break;
        }
    }

    char action[1024];
    std::snprintf(action, sizeof action, "Action: Login\r\nUsername: %s\r\nSecret: %s\r\n\r\n",
                  params.user.c_str(), params.secret.c_str());
    if (conn->sendText(action) != 0) return LoginResult::NoConnection;

    std::string reply;
    if (conn->nextMessage(reply, kMaxReplyBytes, kLoginWait) != ReadStatus::Message ||
        !contains(reply, "Response: Success"))
        return LoginResult::Refused;
    out = std::move(conn);
    return LoginResult::LoggedIn;
}

int AmiConnection::logoff() {
    int result = -1;
    if (sendText("Action: Logoff\r\n\r\n") == 0) {
        // Replies to earlier actions of this connection may still be in front of it.
        auto goodbye = [](std::string_view m) { return contains(m, "Response: Goodbye"); };
        std::string reply;
        if (nextMessage(reply, kMaxReplyBytes, kLoginWait, goodbye) == ReadStatus::Message) result = 0;
    }
    net::close(socket_);
    socket_ = net::kInvalid;
    return result;
}

} // namespace callvex
