/*
 * A scripted AMI server for tests that listens on loopback, where an accept thread starts one
 * serving thread per connection. Each serving thread cuts the received bytes into actions at their
 * empty line, records them under mutex_, wakes changed_ and writes the pieces answer() returns.
 * The main connection is the oldest entry of conns_ that is logged in and not closed, and the push
 * and drop calls act on it. Teardown must stop the loops first, then join every thread, and only
 * then close the descriptors.
 */
#include "FakeAmiServer.h"

#include <strings.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <sstream>

namespace fakeami {

// Lines are split at CRLF and the key is matched without regard to case, but it must be followed
// by ": ". For "action: Login\r\n" and key "Action" this returns "Login". An absent key gives an
// empty string.
std::string Action::value(const std::string& key) const {
    // A key line, its name matched without regard to case as the switch does (AMI clients
    // other than callvex write "action: login").
    for (std::size_t line = 0; line < text.size();) {
        std::size_t end = text.find("\r\n", line);
        if (end == std::string::npos) end = text.size();
        if (end - line >= key.size() + 2 &&
            ::strncasecmp(text.c_str() + line, key.c_str(), key.size()) == 0 &&
            text.compare(line + key.size(), 2, ": ") == 0)
            return text.substr(line + key.size() + 2, end - line - key.size() - 2);
        // Skips the CRLF. On the last line end equals text.size(), so line passes the end and the
        // loop stops.
        line = end + 2;
    }
    return {};
}

FakeAmiServer::FakeAmiServer() {
    listen();
    acceptThread_ = std::thread(&FakeAmiServer::acceptLoop, this);
}

// Setting stopping_ first lets every 50 ms poll loop see it. The accept thread is joined before
// threads_ is walked, so no thread is added during the joins. Descriptors are closed only after
// the serving threads have ended.
FakeAmiServer::~FakeAmiServer() {
    stopping_ = true;
    ::shutdown(listenFd_, SHUT_RDWR);
    acceptThread_.join();
    ::close(listenFd_);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& c : conns_)
            ::shutdown(c->fd, SHUT_RDWR);
    }
    for (auto& t : threads_)
        t.join();
    for (auto& c : conns_)
        ::close(c->fd);
}

// Port 0 makes the system choose a free port, and getsockname reads it back into *port.
int listenOnLoopback(int* port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd, 16);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    *port = ntohs(addr.sin_port);
    return fd;
}

void FakeAmiServer::listen() {
    listenFd_ = listenOnLoopback(&port_);
}

void FakeAmiServer::acceptLoop() {
    int nextId = 1;
    // The 50 ms poll timeout bounds how long a stop request waits for this loop.
    while (!stopping_) {
        pollfd p{listenFd_, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        int fd = ::accept(listenFd_, nullptr, nullptr);
        if (fd < 0) continue;
        // While paused, a connection is accepted and closed at once, so the client sees a close.
        // It gets no id and is not counted in accepted_.
        if (paused_) {
            ::close(fd);
            continue;
        }
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        auto conn = std::make_shared<Conn>();
        conn->id = nextId++;
        conn->fd = fd;
        ++accepted_;
        // conns_ and threads_ are changed under mutex_ because mainConn and the destructor read
        // conns_.
        std::lock_guard<std::mutex> lock(mutex_);
        conns_.push_back(conn);
        threads_.emplace_back(&FakeAmiServer::serve, this, conn);
    }
}

void FakeAmiServer::writePieces(Conn& conn, const std::vector<std::string>& pieces) {
    // Holding writeMutex keeps a push to the main connection from landing inside a reply made of
    // several pieces.
    std::lock_guard<std::mutex> lock(conn.writeMutex);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // The 20 ms pause makes it likely that the client reads each piece separately.
        if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(20)); // separate reads
        const std::string& p = pieces[i];
        std::size_t off = 0;
        while (off < p.size()) {
            const std::size_t len = bytewise ? 1 : p.size() - off;
            ssize_t n = ::send(conn.fd, p.data() + off, len, MSG_NOSIGNAL);
            // A failed or zero send ends the whole write, and the remaining pieces are dropped.
            if (n <= 0) return;
            off += static_cast<std::size_t>(n);
        }
    }
}

void FakeAmiServer::serve(std::shared_ptr<Conn> conn) {
    if (sendGreeting) writePieces(*conn, {greeting});
    std::string pending;
    char buf[4096];
    while (!stopping_) {
        pollfd p{conn->fd, POLLIN, 0};
        int r = ::poll(&p, 1, 50);
        // Only a timeout loops. A poll error falls through to recv, whose failure ends the
        // connection.
        if (r == 0) continue;
        ssize_t n = ::recv(conn->fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        pending.append(buf, static_cast<std::size_t>(n));
        std::size_t end;
        bool closeAfter = false;
        // Takes every complete action now buffered and keeps a partial tail for the next recv. For
        // example, "Action: Ping\r\n\r\nAction: Lo" yields one action and leaves "Action: Lo" in
        // pending.
        while (!closeAfter && (end = pending.find("\r\n\r\n")) != std::string::npos) {
            Action action;
            action.connection = conn->id;
            action.text = pending.substr(0, end + 4);
            pending.erase(0, end + 4);
            action.name = action.value("Action");
            {
                std::lock_guard<std::mutex> lock(mutex_);
                // The action is recorded and announced before its reply is written, so a
                // waitForAction caller may wake before the client has the reply.
                actions_.push_back(action);
            }
            changed_.notify_all();
            std::vector<std::string> pieces = answer(action, closeAfter, *conn);
            writePieces(*conn, pieces);
        }
        // After Logoff no further input is read from this connection.
        if (closeAfter) break;
    }
    {
        // closed is set under mutex_ so mainConn stops choosing this connection. The socket is
        // only shut down here, and the destructor closes it.
        std::lock_guard<std::mutex> lock(mutex_);
        conn->closed = true;
        ::shutdown(conn->fd, SHUT_RDWR);
    }
    changed_.notify_all();
}

std::vector<std::string> FakeAmiServer::answer(const Action& action, bool& closeAfter, Conn& conn) {
    // A handler that returns a value replaces every built-in answer, including the login
    // bookkeeping.
    if (handler) {
        if (auto custom = handler(action)) return *custom;
    }
    // Action names without regard to case, as the switch takes them.
    std::string name = action.name;
    // Known names are brought to their canonical case. Any other name keeps its case and gets the
    // generic "done" reply.
    for (const char* known : {"Login", "Logoff", "Ping", "Command", "DBGet", "MixMonitor", "StopMixMonitor",
                              "CoreShowChannels", "Originate"})
        if (::strcasecmp(name.c_str(), known) == 0) name = known;
    if (name == "Login") {
        // A wrong secret leaves loggedIn false, so this connection never becomes the main one.
        if (action.value("Secret") != secret)
            return {"Response: Error\r\nMessage: Authentication failed\r\n\r\n"};
        {
            std::lock_guard<std::mutex> lock(mutex_);
            conn.loggedIn = true;
        }
        changed_.notify_all();
        std::vector<std::string> pieces =
            loginReplyPieces.empty() ? std::vector<std::string>{kLoginOk} : loginReplyPieces;
        // afterLogin rides in the same write as the last reply piece.
        pieces.back() += afterLogin;
        return pieces;
    }
    if (name == "Logoff") {
        closeAfter = true;
        return {"Response: Goodbye\r\nMessage: Thanks for all the fish.\r\n\r\n"};
    }
    if (name == "Ping") return {"Response: Success\r\nPing: Pong\r\nTimestamp: 1700000000.000000\r\n\r\n"};
    if (name == "Command") {
        const std::string command = action.value("command");
        auto it = consoleOutput.find(command);
        std::string output = it != consoleOutput.end() ? it->second : "No such command '" + command + "'\n";
        // The New style turns each output line into an "Output: " header inside a single response
        // block.
        if (commandStyle == CommandStyle::New) {
            std::string reply = "Response: Success\r\nMessage: Command output follows\r\n";
            std::istringstream lines(output);
            std::string line;
            while (std::getline(lines, line))
                reply += "Output: " + line + "\r\n";
            return {reply + "\r\n"};
        }
        std::string head = "Response: Follows\r\nPrivilege: Command\r\n";
        std::string tail = "--END COMMAND--\r\n\r\n";
        if (splitCommandReplies) return {head, output, tail};
        return {head + output + tail};
    }
    if (name == "DBGet") {
        auto it = database.find(action.value("Family") + "/" + action.value("Key"));
        if (it == database.end()) return {"Response: Error\r\nMessage: Database entry not found\r\n\r\n"};
        return {"Response: Success\r\nEventList: start\r\nMessage: Result will follow\r\n\r\n"
                "Event: DBGetResponse\r\nFamily: " +
                action.value("Family") + "\r\nKey: " + action.value("Key") + "\r\nVal: " + it->second +
                "\r\n\r\nEvent: DBGetComplete\r\nEventList: Complete\r\nListItems: 1\r\n\r\n"};
    }
    if (name == "MixMonitor" || name == "StopMixMonitor") {
        // An empty vector makes writePieces send nothing, so the client gets no reply.
        if (recordReply.empty()) return {};
        return {recordReply};
    }
    if (name == "CoreShowChannels") {
        std::string reply = "Response: Success\r\nEventList: start\r\nMessage: Channels will follow\r\n\r\n";
        for (const std::string& e : coreShowChannels)
            reply += e;
        // ListItems is the number of strings in coreShowChannels.
        reply += "Event: CoreShowChannelsComplete\r\nEventList: Complete\r\nListItems: " +
                 std::to_string(coreShowChannels.size()) + "\r\n\r\n";
        return {reply};
    }
    if (name == "Originate") return {"Response: Success\r\nMessage: Originate successfully queued\r\n\r\n"};
    return {"Response: Success\r\nMessage: " + name + " done\r\n\r\n"};
}

std::shared_ptr<FakeAmiServer::Conn> FakeAmiServer::mainConn() const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& c : conns_)
        if (c->loggedIn && !c->closed) return c;
    return nullptr;
}

bool FakeAmiServer::pushToMain(const std::string& bytes) {
    return pushPiecesToMain({bytes});
}

// Unlike writePieces, this writes the pieces back to back with no pause. It returns false when
// there is no main connection or a send fails.
bool FakeAmiServer::pushPiecesToMain(const std::vector<std::string>& pieces) {
    auto conn = mainConn();
    if (!conn) return false;
    std::lock_guard<std::mutex> lock(conn->writeMutex);
    for (const std::string& p : pieces) {
        std::size_t off = 0;
        while (off < p.size()) {
            const std::size_t len = bytewise ? 1 : p.size() - off;
            ssize_t n = ::send(conn->fd, p.data() + off, len, MSG_NOSIGNAL);
            if (n <= 0) return false;
            off += static_cast<std::size_t>(n);
        }
    }
    return true;
}

// shutdown makes the serving thread's recv return 0, and that thread then ends.
void FakeAmiServer::dropMain() {
    auto conn = mainConn();
    if (!conn) return;
    std::lock_guard<std::mutex> lock(mutex_);
    conn->closed = true;
    ::shutdown(conn->fd, SHUT_RDWR);
}

void FakeAmiServer::pause() {
    paused_ = true;
}
void FakeAmiServer::resume() {
    paused_ = false;
}

std::vector<Action> FakeAmiServer::actions() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return actions_;
}

std::vector<Action> FakeAmiServer::actionsNamed(const std::string& name) const {
    std::vector<Action> out;
    for (const Action& a : actions())
        if (a.name == name) out.push_back(a);
    return out;
}

bool FakeAmiServer::waitForAction(const std::string& name, int count,
                                  std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate counts matching actions under mutex_ and is rechecked at each notify from
    // serve or answer. The call returns false if the timeout passes first.
    return changed_.wait_for(lock, timeout, [&] {
        int n = 0;
        for (const Action& a : actions_)
            n += a.name == name;
        return n >= count;
    });
}

bool FakeAmiServer::waitForMain(std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] {
        for (auto& c : conns_)
            if (c->loggedIn && !c->closed) return true;
        return false;
    });
}

} // namespace fakeami
