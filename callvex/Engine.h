// One instance of the library: the saved login, the main connection with its threads,
// the received-data list, the event parser and queue, and the call commands. The
// exported functions work on one process-wide Engine; tests make their own.
#pragma once

#include "AmiConnection.h"
#include "EventParser.h"
#include "EventQueue.h"
#include "callvex.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace callvex {

// Fixed waits of the session and the commands, in milliseconds.
struct Timing {
    int reconnectMs = 5000;     // between two login attempts of the main connection
    int keepaliveMs = 3000;     // between two Pings
    int initWatchMs = 10000;    // how long Callvex_Init waits for the first login
    int silenceLimitMs = 49000; // no data for longer: the main connection counts as lost
    int listingPauseMs = 100;   // after a console command, before its reply is read
    int recordPauseMs = 1000;   // after a recording action, before its reply is read
};

class Engine : private PbxQueries {
public:
    explicit Engine(Timing timing = {});
    ~Engine(); // stops and joins every thread
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The steps of Callvex_Init.
    int init(const CallvexLoginInfo* info);
    // Ends the threads and closes the main connection (unload, tests).
    void stop();

    EventQueue& queue() { return queue_; }
    EventParser& parser() { return parser_; }
    bool mainConnected() const { return mainState_.load() == MainState::Up; }

    // How often the reader and dispatch threads have woken since the engine started. An
    // idle session wakes only for the keepalive and its reply.
    struct Wakeups {
        std::uint64_t reader = 0;
        std::uint64_t dispatch = 0;
    };
    Wakeups wakeups() const { return {readerWakeups_.load(), dispatchWakeups_.load()}; }

    // Sends one action on the main connection; sends are serialised so that two
    // actions never interleave on the wire. 0 sent whole, -1 otherwise.
    int sendMain(const char* action);

    // Call commands (the exported functions of the same names).
    int getExtensionsStatus(ExtensionStatusRecord** list, int32_t* count);
    int originateCall(const char* caller, const char* number, const char* ip);
    int spyCall(const char* exten, const char* listener, int mode);
    int redirectCall(const char* exten, const char* destination);
    int sendDtmf(const char* exten, const char* digits);
    int hangupCall(const char* exten);
    int startRecordCall(const char* exten, const char* label, char* fileName);
    int stopRecordCall(const char* exten, const char* label);
    int joinConference(const char* room, const char* exten, int mode);
    int kickConferenceParticipants(const char* room, const char* participant);
    int closeConference(const char* room);

private:
    enum class MainState { None = 0, Up = 1, Refused = -1 };
    struct Chunk {
        enum class Kind { Data, Connected, Lost } kind = Kind::Data; // where connections begin and end
        std::string bytes;
        Generation generation = Generation::Unknown; // Connected: what the greeting said
    };
    struct Device {
        std::string tech;
        std::string device;
        int status = 0;
    };

    // Session (ami.cpp).
    bool initAmi(const CallvexLoginInfo* info);
    void connectionThread();
    void readerThread(net::Socket socket);
    void keepaliveThread();
    void dispatchThread();
    void startDispatch();
    void handOver(Chunk chunk);
    bool sleepFor(int ms); // false when the engine is stopping
    std::optional<LoginParams> savedLogin() const;
    LoginResult openTemporary(std::unique_ptr<AmiConnection>& conn) const;

    // Lookups of the event parser run here, so that a slow switch never holds up the
    // events behind them (at most kLookupThreads at a time, started when needed).
    void runLater(std::function<void()> job) override;
    void lookupThread();

    // Queries on an open temporary connection (commands.cpp).
    int iaxPeerStatus(const std::string& exten, std::string& status) override;
    int databaseGet(const std::string& family, const std::string& key, std::string& value) override;
    bool peerCheck(AmiConnection& conn, const std::string& exten, std::string& status);
    bool dbLookup(AmiConnection& conn, const std::string& family, const std::string& key, std::string& value,
                  std::size_t width);
    std::optional<Device> deviceLookup(AmiConnection& conn, const std::string& exten);
    int sendConsoleOnMain(const char* command);
    int recordReply(AmiConnection& conn);

    const Timing timing_;
    std::atomic<bool> stopping_{false};
    std::mutex stopMutex_;
    std::condition_variable stopCv_;

    mutable std::mutex loginMutex_;
    std::optional<LoginParams> login_;

    // Main connection: its state and socket change only under mainMutex_, which every
    // send on it takes too.
    std::mutex mainMutex_;
    std::atomic<MainState> mainState_{MainState::None};
    net::Socket mainSocket_ = net::kInvalid;
    bool everLoggedIn_ = false; // connection thread only

    std::atomic<std::uint64_t> readerWakeups_{0};
    std::atomic<std::uint64_t> dispatchWakeups_{0};

    // Received-data list ("AmiDateMutex"): the reader appends, the dispatch thread
    // parses and removes, holding the lock while a chunk is parsed.
    std::mutex amiDateMutex_;
    std::condition_variable chunkArrived_;
    std::deque<Chunk> chunks_;

    EventQueue queue_;
    EventParser parser_;

    static constexpr std::size_t kLookupThreads = 4;
    std::mutex lookupMutex_;
    std::condition_variable lookupWork_;
    std::deque<std::function<void()>> lookupJobs_;
    std::vector<std::thread> lookupThreads_;
    std::size_t idleLookupThreads_ = 0;

    std::mutex threadsMutex_;
    bool started_ = false;
    std::thread connectionThread_;
    std::thread keepaliveThread_;
    std::thread dispatchThread_;
};

} // namespace callvex
