// The AMI session: saved login, starting and ending the main connection.
#include "AmiText.h"
#include "Engine.h"
#include "trace.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace callvex {

using Clock = std::chrono::steady_clock;

Engine::Engine(Timing timing) : timing_(timing), parser_(queue_, this) {
    parser_.setReplySink([this](std::string_view reply) { onMainReply(reply); });
    parser_.setEventSink([this](std::string_view block) { onMainEvent(block); });
}

Engine::~Engine() {
    stop();
}

bool Engine::sleepFor(int ms) {
    std::unique_lock<std::mutex> lock(stopMutex_);
    return !stopCv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_.load(); });
}

std::optional<LoginParams> Engine::savedLogin() const {
    std::lock_guard<std::mutex> lock(loginMutex_);
    return login_;
}

LoginResult Engine::openTemporary(std::unique_ptr<AmiConnection>& conn) {
    return loginSaved(conn);
}

LoginResult Engine::loginSaved(std::unique_ptr<AmiConnection>& conn) {
    std::optional<LoginParams> params = savedLogin();
    if (!params) {
        fail(CALLVEX_FAIL_NETWORK, "not connected to the switch");
        return LoginResult::NoConnection;
    }
    // This login's own reason, whatever the thread recorded before; an earlier reason of
    // the thread's current call still comes first.
    const Failure before = threadFailure();
    clearFailure();
    std::string why;
    const LoginResult result = AmiConnection::login(*params, &stopping_, conn, why);
    const Failure reason = threadFailure();
    if (before) threadFailure() = before;
    std::lock_guard<std::mutex> lock(refusalMutex_);
    if (result == LoginResult::LoggedIn) {
        toldRefusal_.clear();
    } else if (!why.empty()) {
        // Told once, not at every attempt of the connection thread or every command.
        const std::string text =
            (result == LoginResult::TlsRefused ? "TLS connection refused: " : "Login refused: ") + why;
        if (text != toldRefusal_) {
            toldRefusal_ = text;
            // A refused secret has its own two trace lines (Callvex_Init's); the others are
            // only told here.
            if (reason.kind != CALLVEX_FAIL_AUTH) CVX_TRACE(Error, kUnitAmi, "%s\n", text.c_str());
            queue_.pushText(EV_CONNECT_REFUSED, text.c_str());
        }
    }
    return result;
}

namespace {

std::string optionText(const char* text) {
    return text ? std::string(text) : std::string();
}

// The login and options as given: complete, a host that resolves, options this build can
// meet. false (and the reason as the failure) when not.
bool loginArgumentsValid(const CallvexLoginInfo* info, const CallvexOptions* options) {
    if (info->port <= 0 || info->host[0] == '\0' || info->user[0] == '\0' || info->secret[0] == '\0') {
        CVX_TRACE(Error, kUnitAmi, "invaild param\n");
        fail(CALLVEX_FAIL_ARGUMENT, "port, host, user and secret are all required");
        return false;
    }
    // A host that fills its field has lost its end: connecting to what is left would reach
    // another machine, or none.
    if (strnlen(info->host, sizeof info->host) == sizeof info->host) {
        CVX_TRACE(Error, kUnitAmi, "invaild param\n");
        fail(CALLVEX_FAIL_ARGUMENT, "host longer than 15 characters");
        return false;
    }
    if (options &&
        (options->size < static_cast<int32_t>(sizeof(CallvexOptions)) ||
         (options->transport != CALLVEX_TRANSPORT_TCP && options->transport != CALLVEX_TRANSPORT_TLS) ||
         options->login < CALLVEX_LOGIN_AUTO || options->login > CALLVEX_LOGIN_CHALLENGE)) {
        CVX_TRACE(Error, kUnitAmi, "invalid options\n");
        fail(CALLVEX_FAIL_ARGUMENT, "invalid options");
        return false;
    }
    if (options && options->transport == CALLVEX_TRANSPORT_TLS && !net::tlsAvailable()) {
        CVX_TRACE(Error, kUnitAmi, "TLS is not available in this build\n");
        fail(CALLVEX_FAIL_UNAVAILABLE, "TLS is not available in this build");
        return false;
    }
    std::string unresolved;
    if (!net::resolve(info->host, unresolved)) {
        CVX_TRACE(Error, kUnitAmi, "invaild param\n");
        fail(CALLVEX_FAIL_ARGUMENT, unresolved);
        return false;
    }
    return true;
}

LoginParams loginParams(const CallvexLoginInfo* info, const CallvexOptions* options) {
    LoginParams params;
    params.host.assign(info->host, strnlen(info->host, 15));
    params.port = info->port;
    params.user.assign(info->user, strnlen(info->user, 15));
    params.secret.assign(info->secret, strnlen(info->secret, 63));
    if (options) {
        params.transport.tls = options->transport == CALLVEX_TRANSPORT_TLS;
        params.transport.caFile = optionText(options->caFile);
        params.transport.serverName = optionText(options->serverName);
        params.transport.certFile = optionText(options->certFile);
        params.transport.keyFile = optionText(options->keyFile);
        params.mode = options->login == CALLVEX_LOGIN_PLAIN       ? LoginMode::Plain
                      : options->login == CALLVEX_LOGIN_CHALLENGE ? LoginMode::Challenge
                                                                  : LoginMode::Auto;
    }
    return params;
}

} // namespace

bool Engine::initAmi(const CallvexLoginInfo* info, const CallvexOptions* options) {
    if (!loginArgumentsValid(info, options)) return false;
    // A session that is not logged in (refused, or still trying) starts again with this
    // login; a logged-in one stays as it is.
    bool restart;
    {
        std::lock_guard<std::mutex> threads(threadsMutex_);
        restart = started_ && mainState_.load() != MainState::Up;
    }
    if (restart) end(false); // events already queued (the refusal) stay for the client
    std::lock_guard<std::mutex> threads(threadsMutex_);
    if (!started_) {
        LoginParams params = loginParams(info, options);
        {
            std::lock_guard<std::mutex> lock(loginMutex_);
            login_ = std::move(params);
        }
        {
            std::lock_guard<std::mutex> lock(refusalMutex_);
            loginFailure_ = Failure{};
            failedLogins_ = 0;
        }
        started_ = true;
        connectionThread_ = std::thread(&Engine::connectionThread, this);
    }

    // Watch the main connection. A refusal stops the connection thread; a failed
    // connection ends the watch at once (the thread goes on trying), so that a closed port
    // is told without waiting out the limit.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timing_.initWatchMs);
    for (;;) {
        MainState state = mainState_.load();
        if (state == MainState::Up) return true;
        const auto loginFailure = [this] {
            std::lock_guard<std::mutex> lock(refusalMutex_);
            return loginFailure_;
        };
        if (state == MainState::Refused) {
            CVX_TRACE(Error, kUnitAmi, "AMIConn failed,Please Check user name and password!\n");
            fail(loginFailure());
            return false;
        }
        if (state == MainState::TlsRefused) {
            CVX_TRACE(Error, kUnitAmi,
                      "AMIConn failed, Please Check the TLS settings and the switch's certificate!\n");
            fail(loginFailure());
            return false;
        }
        const Failure last = failedLogins_.load() > 0 ? loginFailure() : Failure{};
        if (last.kind == CALLVEX_FAIL_NETWORK || Clock::now() >= deadline || !sleepFor(20)) {
            CVX_TRACE(Error, kUnitAmi, "AMIConn failed, Please Check the param and PBX settings!\n");
            fail(last.kind == CALLVEX_FAIL_NETWORK ? last
                                                   : Failure{CALLVEX_FAIL_TIMEOUT, 0,
                                                             last ? last.text : "no login within the time limit"});
            return false;
        }
    }
}

void Engine::startDispatch() {
    std::lock_guard<std::mutex> lock(threadsMutex_);
    if (!dispatchThread_.joinable() && !stopping_)
        dispatchThread_ = std::thread(&Engine::dispatchThread, this);
}

void Engine::stop(bool logoff) {
    {
        std::lock_guard<std::mutex> lock(stopMutex_);
        stopping_ = true;
    }
    stopCv_.notify_all();
    {
        // Wakes the reader out of its wait for data.
        std::lock_guard<std::mutex> lock(mainMutex_);
        if (mainStream_) {
            static const char kLogoff[] = "Action: Logoff\r\n\r\n";
            if (logoff && mainState_.load() == MainState::Up) mainStream_->send(kLogoff, sizeof kLogoff - 1);
            mainStream_->shutdownBoth();
        }
    }
    { std::lock_guard<std::mutex> lock(amiDateMutex_); }
    chunkArrived_.notify_all();
    std::thread connection, keepalive, dispatch;
    {
        std::lock_guard<std::mutex> lock(threadsMutex_);
        connection = std::move(connectionThread_);
        keepalive = std::move(keepaliveThread_);
        dispatch = std::move(dispatchThread_);
    }
    if (connection.joinable()) connection.join();
    if (keepalive.joinable()) keepalive.join();
    if (dispatch.joinable()) dispatch.join();
    std::vector<std::thread> lookups;
    {
        std::lock_guard<std::mutex> lock(lookupMutex_);
        lookups.swap(lookupThreads_);
    }
    lookupWork_.notify_all();
    for (std::thread& t : lookups)
        t.join();
}

int Engine::init(const CallvexLoginInfo* info, const CallvexOptions* options) {
    if (!info) {
        fail(CALLVEX_FAIL_ARGUMENT, "info is NULL");
        return -1;
    }
    if (!net::startup()) {
        CVX_TRACE(Error, kUnitCallvex, "SocketEnvInit failed\n");
        fail(CALLVEX_FAIL_UNAVAILABLE, "the socket layer could not be started");
        return -1;
    }
    if (!initAmi(info, options)) {
        CVX_TRACE(Error, kUnitCallvex, "InitAMI failed\n");
        return -1;
    }
    startDispatch();
    // Ask for the calls already in progress.
    if (sendMain("Action: CoreShowChannels\r\n\r\n") != 0) {
        CVX_TRACE(Error, kUnitCallvex, "Send Core show channels command failed\n");
        fail(CALLVEX_FAIL_NETWORK, "the connection was lost right after the login");
        return -1;
    }
    return 0;
}

} // namespace callvex

namespace callvex {

int Engine::open(const CallvexLoginInfo* info, const CallvexOptions* options) {
    if (init(info, options) == 0) return 0;
    stop(true); // nothing of a failed open goes on trying
    return -1;
}

void Engine::end(bool emptyQueue) {
    stop(true);
    std::lock_guard<std::mutex> threads(threadsMutex_);
    // Every thread has ended: nothing else touches the session's state now.
    chunks_.clear();
    parser_.forgetAll();
    mainRepliesEnded(mainConnection_);
    parsedConnection_ = 0;
    everLoggedIn_ = false;
    rawEvents_ = false;
    {
        std::lock_guard<std::mutex> lock(conferenceMutex_);
        conferenceApp_ = ConferenceApp::Unknown;
        conferenceConnection_ = 0;
    }
    {
        std::lock_guard<std::mutex> lock(refusalMutex_);
        toldRefusal_.clear();
        loginFailure_ = Failure{};
        failedLogins_ = 0;
    }
    {
        std::lock_guard<std::mutex> lock(loginMutex_);
        login_.reset();
    }
    if (emptyQueue) queue_.clear();
    mainState_ = MainState::None;
    started_ = false;
    std::lock_guard<std::mutex> lock(stopMutex_);
    stopping_ = false;
}

void Engine::close() {
    queue_.close();
    stop(true);
}

} // namespace callvex
