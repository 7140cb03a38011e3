// One instance of the library: the saved login, the main connection with its threads,
// the received-data list, the event parser and queue, and the call commands. The
// exported functions work on one process-wide Engine; tests make their own.
#pragma once

#include "AmiConnection.h"
#include "EventParser.h"
#include "EventQueue.h"
#include "Failure.h"
#include "callvex.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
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
    int replyWaitMs = 6000;     // for the reply to an action on the main connection
};

// The conference application the switch offers, found once per main connection.
enum class ConferenceApp { Unknown, MeetMe, ConfBridge };

// Records the switch's refusal of action (its reply) as the thread's failure.
void noteRefusal(std::string_view action, std::string_view reply);

class Engine : private PbxQueries {
public:
    explicit Engine(Timing timing = {});
    ~Engine(); // stops and joins every thread
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The steps of Callvex_Init; with options, of Callvex_InitWithOptions (null options:
    // the defaults, as Callvex_Init).
    int init(const CallvexLoginInfo* info, const CallvexOptions* options = nullptr);
    // Ends the threads and closes the main connection (unload, tests); with logoff, the
    // switch is told first.
    void stop(bool logoff = false);
    // A session of its own (Callvex_Open): as init, but a session that could not log in
    // leaves nothing running, and the reason is the calling thread's failure.
    int open(const CallvexLoginInfo* info, const CallvexOptions* options);
    // Ends the session so that init may start it again: logs off, stops the threads,
    // forgets the calls and empties the queue unless told not to (its handle stays).
    void end(bool emptyQueue = true);
    // Ends the session for good (Callvex_Close): as end, and waiters on the queue return.
    void close();
    // Any action on the main connection, with its reply and the events of a list it starts
    // (Callvex_SessionSendAction).
    int sendAction(const char* action, int timeoutMs, char** reply);
    // Every event block is also queued as EV_AMI_EVENT while on.
    void setRawEvents(bool on);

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
    // Sends one action on the main connection and waits for its reply (at most
    // Timing::replyWaitMs): 0 with the reply in reply, -1 when it could not be sent or the
    // connection was lost, CALLVEX_ERR_TIMEOUT when the switch did not answer in time.
    // waitMs > 0 replaces the usual limit. CALLVEX_ERR_TIMEOUT when the limit ran out.
    int awaitMain(const char* action, std::string& reply, int waitMs = 0);
    // awaitMain, and -1 also when the switch refused the action (refusedReply; the
    // switch's words become the thread's failure).
    int commandOnMain(const char* action);
    // Which conference application the commands use on the current main connection:
    // MeetMe while app_meetme is loaded, ConfBridge when only app_confbridge is, else
    // MeetMe (whose commands the switch then refuses). Asked once per connection.
    ConferenceApp conferenceApp();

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
    enum class MainState { None = 0, Up = 1, Refused = -1, TlsRefused = -2 };
    struct Chunk {
        enum class Kind { Data, Connected, Lost } kind = Kind::Data; // where connections begin and end
        std::string bytes;
        Generation generation = Generation::Unknown; // Connected: what the greeting said
        std::uint64_t connection = 0;                // Connected: which main connection begins
    };
    // A reply awaited on the main connection.
    struct ReplySlot {
        bool done = false;    // answered, or given up (connection lost)
        bool arrived = false; // the reply is in text
        std::string text;
    };
    // One action sent on the main connection; slot is null when nobody waits for its reply.
    struct SentAction {
        std::uint64_t connection;
        std::shared_ptr<ReplySlot> slot;
    };
    struct Device {
        std::string tech;
        std::string device;
        int status = 0;
    };

    // Session (ami.cpp; the threads in threads.cpp).
    bool initAmi(const CallvexLoginInfo* info, const CallvexOptions* options);
    void connectionThread();
    void readerThread(net::Stream* stream);
    void keepaliveThread();
    void dispatchThread();
    void startDispatch();
    void handOver(Chunk chunk);
    bool sleepFor(int ms); // false when the engine is stopping
    std::optional<LoginParams> savedLogin() const;
    LoginResult openTemporary(std::unique_ptr<AmiConnection>& conn);
    // Logs in with the saved login; a TLS refusal or a missing challenge login is told
    // (trace line and EV_TLS_REFUSED) once until the next login succeeds.
    LoginResult loginSaved(std::unique_ptr<AmiConnection>& conn);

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
    int pjsipEndpointReachable(const std::string& endpoint) override;
    bool pjsipCheck(AmiConnection& conn, const std::string& endpoint, PjsipReach& reach);
    bool listing(AmiConnection& conn, const char* action, std::string_view completeEvent, std::string& text);
    int sendMainNoting(const char* action, std::shared_ptr<ReplySlot> slot);
    void onMainReply(std::string_view reply);        // dispatch thread
    void onMainEvent(std::string_view block);        // dispatch thread
    void mainRepliesEnded(std::uint64_t connection); // dispatch thread: gives up on them
    int kickConfBridge(const char* room, const char* participant);
    int sendConsoleOnMain(const char* command);
    int recordReply(AmiConnection& conn);

    const Timing timing_;
    std::atomic<bool> stopping_{false};
    std::mutex stopMutex_;
    std::condition_variable stopCv_;

    mutable std::mutex loginMutex_;
    std::optional<LoginParams> login_;

    // Main connection: its state and stream change only under mainMutex_, which every
    // send on it takes too.
    std::mutex mainMutex_;
    std::atomic<MainState> mainState_{MainState::None};
    std::unique_ptr<net::Stream> mainStream_;
    std::uint64_t mainConnection_ = 0; // counts the main connections made
    bool everLoggedIn_ = false;        // connection thread only

    // Actions sent on the main connection whose replies have not come yet, oldest first:
    // the switch answers the actions of one session one at a time, in order.
    std::mutex repliesMutex_;
    std::condition_variable replyArrived_;
    std::deque<SentAction> sentActions_;
    std::uint64_t parsedConnection_ = 0; // dispatch thread: the connection being parsed
    // Actions of sendAction whose list events are gathered, by ActionID (repliesMutex_).
    struct ListWait {
        std::string events;
        bool complete = false;
    };
    std::map<std::string, std::shared_ptr<ListWait>> listWaits_;
    std::uint64_t actionIds_ = 0;

    std::mutex conferenceMutex_;
    ConferenceApp conferenceApp_ = ConferenceApp::Unknown;
    std::uint64_t conferenceConnection_ = 0; // the connection conferenceApp_ was found on

    // The last reason told for a login that could not be made safely; empty after a login.
    std::mutex refusalMutex_;
    std::string toldRefusal_;
    // Why the main connection's last login failed, for the thread waiting in init.
    Failure loginFailure_;
    std::atomic<unsigned> failedLogins_{0}; // since the session started or last logged in

    std::atomic<bool> rawEvents_{false};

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
