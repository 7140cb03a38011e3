// fake-ami-host: the fake switch of the callvex tests as a program of its own, so that a
// client in another process (the Windows test driver under Wine) can be tested against
// it over loopback.
//
// It prints one line "fake-ami port <AMI port> control <control port>" on standard
// output and then serves control connections on 127.0.0.1, one request line and one
// answer line at a time (texts encoded as in ControlCodec.h):
//   console <command> <output>  the console output of a command ("Action: Command")
//   push <bytes>                write bytes to the main connection        -> ok | fail
//   drop                        close the main connection                 -> ok
//   pause / resume              refuse new connections (accept and close) / take them again
//   accepted                    connections accepted so far               -> ok N
//   count <Action>              actions of that name received so far      -> ok N
//   wait <Action> <n> <ms>      wait until n actions of that name arrived -> ok | timeout
//   action <Action> <i>         the i-th action of that name (from 0)     -> ok <conn> <text> | none
//   closedport                  a loopback port on which nothing listens  -> ok N
//   quit                        end the program                           -> ok
// The program ends by itself after --lifetime seconds (default 300).
#include "../FakeAmiServer.h"
#include "ControlCodec.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

int listenLoopback(int& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 4) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(addr.sin_port);
    return fd;
}

bool sendLine(int fd, const std::string& line) {
    std::string out = line + "\n";
    std::size_t off = 0;
    while (off < out.size()) {
        ssize_t n = ::send(fd, out.data() + off, out.size() - off, MSG_NOSIGNAL);
        if (n <= 0) return false;
        off += static_cast<std::size_t>(n);
    }
    return true;
}

class Host {
public:
    Host() {
        // Console output comes from this program's table, which control requests fill.
        server_.handler = [this](const fakeami::Action& a) -> std::optional<std::vector<std::string>> {
            if (a.name != "Command") return std::nullopt;
            std::string output;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                auto it = console_.find(a.value("command"));
                output = it != console_.end() ? it->second : "No such command '" + a.value("command") + "'\n";
            }
            return std::vector<std::string>{"Response: Follows\r\nPrivilege: Command\r\n" + output +
                                            "--END COMMAND--\r\n\r\n"};
        };
    }

    int amiPort() const { return server_.port(); }

    // One request; false ends the program.
    bool answer(const std::string& line, std::string& reply) {
        std::vector<std::string> w = ctlcodec::words(line);
        reply = "error";
        if (w.empty()) return true;
        const std::string& cmd = w[0];
        std::string a, b;
        if (cmd == "console" && w.size() == 3 && ctlcodec::decode(w[1], a) && ctlcodec::decode(w[2], b)) {
            std::lock_guard<std::mutex> lock(mutex_);
            console_[a] = b;
            reply = "ok";
        } else if (cmd == "push" && w.size() == 2 && ctlcodec::decode(w[1], a)) {
            reply = server_.pushToMain(a) ? "ok" : "fail";
        } else if (cmd == "drop") {
            server_.dropMain();
            reply = "ok";
        } else if (cmd == "pause") {
            server_.pause();
            reply = "ok";
        } else if (cmd == "resume") {
            server_.resume();
            reply = "ok";
        } else if (cmd == "accepted") {
            reply = "ok " + std::to_string(server_.connectionsAccepted());
        } else if (cmd == "count" && w.size() == 2) {
            reply = "ok " + std::to_string(server_.actionsNamed(w[1]).size());
        } else if (cmd == "wait" && w.size() == 4) {
            bool arrived = server_.waitForAction(w[1], std::atoi(w[2].c_str()),
                                                 std::chrono::milliseconds(std::atoi(w[3].c_str())));
            reply = arrived ? "ok" : "timeout";
        } else if (cmd == "action" && w.size() == 3) {
            std::vector<fakeami::Action> found = server_.actionsNamed(w[1]);
            std::size_t i = static_cast<std::size_t>(std::atoi(w[2].c_str()));
            reply = i < found.size()
                        ? "ok " + std::to_string(found[i].connection) + " " + ctlcodec::encode(found[i].text)
                        : "none";
        } else if (cmd == "closedport") {
            int port = 0;
            int fd = listenLoopback(port);
            if (fd >= 0) {
                ::close(fd);
                reply = "ok " + std::to_string(port);
            }
        } else if (cmd == "quit") {
            reply = "ok";
            return false;
        }
        return true;
    }

private:
    fakeami::FakeAmiServer server_;
    std::mutex mutex_;
    std::map<std::string, std::string> console_;
};

} // namespace

int main(int argc, char** argv) {
    int lifetime = 300;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--lifetime") == 0) lifetime = std::atoi(argv[i + 1]);
    std::signal(SIGPIPE, SIG_IGN);

    Host host;
    int controlPort = 0;
    int listenFd = listenLoopback(controlPort);
    if (listenFd < 0) {
        std::fprintf(stderr, "fake-ami-host: no control port\n");
        return 1;
    }
    std::printf("fake-ami port %d control %d\n", host.amiPort(), controlPort);
    std::fflush(stdout);

    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(lifetime);
    bool running = true;
    while (running && std::chrono::steady_clock::now() < end) {
        pollfd p{listenFd, POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0) continue;
        int fd = ::accept(listenFd, nullptr, nullptr);
        if (fd < 0) continue;
        // One client at a time: the driver keeps its control connection for its whole run.
        std::string pending;
        char buf[4096];
        while (running && std::chrono::steady_clock::now() < end) {
            pollfd c{fd, POLLIN, 0};
            if (::poll(&c, 1, 200) <= 0) continue;
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            pending.append(buf, static_cast<std::size_t>(n));
            std::size_t eol;
            while (running && (eol = pending.find('\n')) != std::string::npos) {
                std::string line = pending.substr(0, eol);
                pending.erase(0, eol + 1);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                std::string reply;
                running = host.answer(line, reply);
                if (!sendLine(fd, reply)) break;
            }
        }
        ::close(fd);
    }
    ::close(listenFd);
    return 0;
}
