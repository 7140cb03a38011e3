// A scripted AMI server on 127.0.0.1 (a free port) that speaks the older text forms
// of the switch, records every action byte for byte and pushes event blocks.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fakeami {

// How the server answers a console command.
enum class CommandStyle { Old, New };

struct Action {
    int connection;                                  // 1 for the first connection accepted, then 2, 3, ...
    std::string text;                                // the action as received, with its empty line
    std::string name;                                // value of "Action: "
    std::string value(const std::string& key) const; // value of "Key: " (key without ": ")
};

class FakeAmiServer {
public:
    FakeAmiServer();
    ~FakeAmiServer();

    int port() const { return port_; }

    // --- behaviour (set before the client connects) ---
    std::string secret = "secret";
    bool sendGreeting = true;
    std::string greeting = "Asterisk Call Manager/1.1\r\n"; // "/9.0.0" for the newer switches
    // Every write (replies and pushes to the main connection alike) goes out one byte per
    // send, so the client may see a cut at every byte.
    std::atomic<bool> bytewise{false};
    // Login reply written as these pieces (joined they are the reply); default one write.
    std::vector<std::string> loginReplyPieces;
    // Sent right behind the login reply, in the same write as its last piece.
    std::string afterLogin;
    CommandStyle commandStyle = CommandStyle::Old;
    bool splitCommandReplies = false; // header, body and end in three writes
    // Console output per command text; commands without an entry get "No such command".
    std::map<std::string, std::string> consoleOutput;
    std::map<std::string, std::string> database; // "family/key" -> value
    // Reply to MixMonitor / StopMixMonitor; empty: no reply at all.
    std::string recordReply = "Response: Success\r\nMessage: Started\r\n\r\n";
    // Events sent in answer to CoreShowChannels, before the list-complete event.
    std::vector<std::string> coreShowChannels;
    // Overrides everything above when it returns a value: the pieces to write.
    std::function<std::optional<std::vector<std::string>>(const Action&)> handler;

    // --- control ---
    // Writes bytes to the main connection (the oldest logged-in connection still open).
    bool pushToMain(const std::string& bytes);
    bool pushPiecesToMain(const std::vector<std::string>& pieces);
    // Closes the main connection.
    void dropMain();
    // Stops accepting: new connections are refused until resume().
    void pause();
    void resume();

    // --- observation ---
    std::vector<Action> actions() const;
    std::vector<Action> actionsNamed(const std::string& name) const;
    // Waits until an action with that name has arrived count times.
    bool waitForAction(const std::string& name, int count = 1,
                       std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    bool waitForMain(std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    int connectionsAccepted() const { return accepted_.load(); }

private:
    struct Conn {
        int id;
        int fd;
        bool loggedIn = false;
        bool closed = false;
        std::mutex writeMutex;
    };
    void listen();
    void acceptLoop();
    void serve(std::shared_ptr<Conn> conn);
    void writePieces(Conn& conn, const std::vector<std::string>& pieces);
    std::vector<std::string> answer(const Action& action, bool& closeAfter, Conn& conn);
    std::shared_ptr<Conn> mainConn() const;

    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> paused_{false};
    std::atomic<int> accepted_{0};
    std::thread acceptThread_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::shared_ptr<Conn>> conns_;
    std::vector<std::thread> threads_;
    std::vector<Action> actions_;
};

// A listening TCP socket on 127.0.0.1 with a port the system picks; the port goes to *port.
int listenOnLoopback(int* port);

// "Response: Success" login reply of the older switches (55 bytes: 19 + 36).
inline const std::string kLoginOk = "Response: Success\r\nMessage: Authentication accepted\r\n\r\n";
inline const std::string kFullyBooted =
    "Event: FullyBooted\r\nPrivilege: system,all\r\nStatus: Fully Booted\r\n\r\n";

} // namespace fakeami
