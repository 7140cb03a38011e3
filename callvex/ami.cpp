// The AMI session: saved login, main connection and its threads.
#include "AmiText.h"
#include "Engine.h"
#include "trace.h"

#include <cstring>

namespace callvex {

using Clock = std::chrono::steady_clock;

Engine::Engine(Timing timing) : timing_(timing), parser_(queue_, this) {
    parser_.setReplySink([this](std::string_view reply) { onMainReply(reply); });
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
    if (!params) return LoginResult::NoConnection;
    std::string why;
    const LoginResult result = AmiConnection::login(*params, &stopping_, conn, why);
    std::lock_guard<std::mutex> lock(refusalMutex_);
    if (result == LoginResult::LoggedIn) {
        toldRefusal_.clear();
    } else if (!why.empty()) {
        // Told once, not at every attempt of the connection thread or every command.
        const std::string text =
            (result == LoginResult::TlsRefused ? "TLS connection refused: " : "Login refused: ") + why;
        if (text != toldRefusal_) {
            toldRefusal_ = text;
            CVX_TRACE(Error, kUnitAmi, "%s\n", text.c_str());
            queue_.pushText(EV_CONNECT_REFUSED, text.c_str());
        }
    }
    return result;
}

namespace {

std::string optionText(const char* text) {
    return text ? std::string(text) : std::string();
}

} // namespace

bool Engine::initAmi(const CallvexLoginInfo* info, const CallvexOptions* options) {
    if (info->port <= 0 || info->host[0] == '\0' || info->user[0] == '\0' || info->secret[0] == '\0') {
        CVX_TRACE(Error, kUnitAmi, "invaild param\n");
        return false;
    }
    if (options &&
        (options->size < static_cast<int32_t>(sizeof(CallvexOptions)) ||
         (options->transport != CALLVEX_TRANSPORT_TCP && options->transport != CALLVEX_TRANSPORT_TLS) ||
         options->login < CALLVEX_LOGIN_AUTO || options->login > CALLVEX_LOGIN_CHALLENGE)) {
        CVX_TRACE(Error, kUnitAmi, "invalid options\n");
        return false;
    }
    if (options && options->transport == CALLVEX_TRANSPORT_TLS && !net::tlsAvailable()) {
        CVX_TRACE(Error, kUnitAmi, "TLS is not available in this build\n");
        return false;
    }
    std::lock_guard<std::mutex> threads(threadsMutex_);
    if (!started_) {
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
        {
            std::lock_guard<std::mutex> lock(loginMutex_);
            login_ = std::move(params);
        }
        started_ = true;
        connectionThread_ = std::thread(&Engine::connectionThread, this);
    }

    // Watch the main connection; the connection thread leaves the refused marker
    // visible while it goes on trying.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timing_.initWatchMs);
    for (;;) {
        MainState state = mainState_.load();
        if (state == MainState::Up) return true;
        if (state == MainState::Refused) {
            CVX_TRACE(Error, kUnitAmi, "AMIConn failed,Please Check user name and password!\n");
            return false;
        }
        if (state == MainState::TlsRefused) {
            CVX_TRACE(Error, kUnitAmi,
                      "AMIConn failed, Please Check the TLS settings and the switch's certificate!\n");
            return false;
        }
        if (Clock::now() >= deadline || !sleepFor(20)) {
            CVX_TRACE(Error, kUnitAmi, "AMIConn failed, Please Check the param and PBX settings!\n");
            return false;
        }
    }
}

void Engine::startDispatch() {
    std::lock_guard<std::mutex> lock(threadsMutex_);
    if (!dispatchThread_.joinable() && !stopping_)
        dispatchThread_ = std::thread(&Engine::dispatchThread, this);
}

void Engine::connectionThread() {
    while (!stopping_) {
        std::unique_ptr<AmiConnection> conn;
        LoginResult result = loginSaved(conn);
        if (result != LoginResult::LoggedIn) {
            // Both markers stay until a later login succeeds; neither ever falls back to a
            // weaker login or to plain TCP.
            if (result == LoginResult::Refused) mainState_ = MainState::Refused;
            if (result == LoginResult::TlsRefused) mainState_ = MainState::TlsRefused;
            if (!sleepFor(timing_.reconnectMs)) break;
            continue;
        }
        const Generation generation = generationOfGreeting(conn->greeting());
        std::string leftover = conn->takePending();
        std::unique_ptr<net::Stream> owned = conn->release();
        net::Stream* stream = owned.get();
        std::uint64_t connection;
        {
            std::lock_guard<std::mutex> lock(mainMutex_);
            mainStream_ = std::move(owned);
            mainState_ = MainState::Up;
            connection = ++mainConnection_;
        }
        CVX_TRACE(Notice, kUnitAmi, "ami socket connect successful\n");
        handOver({Chunk::Kind::Connected, {}, generation, connection});
        if (!leftover.empty()) handOver({Chunk::Kind::Data, std::move(leftover), Generation::Unknown});
        // A login after a failed Callvex_Init still needs its events parsed.
        startDispatch();
        {
            std::lock_guard<std::mutex> lock(threadsMutex_);
            if (!keepaliveThread_.joinable() && !stopping_)
                keepaliveThread_ = std::thread(&Engine::keepaliveThread, this);
        }
        queue_.pushText(EV_CONNECT_SUCCESS, "Connect Success");
        // One reader thread per login; a new login is tried once it has ended.
        std::thread reader(&Engine::readerThread, this, stream);
        // Callvex_Init asks for the calls in progress after the first login; after a
        // reconnection the session asks again, and the parser drops the calls that ended
        // in the meantime.
        if (everLoggedIn_) sendMain("Action: CoreShowChannels\r\n\r\n");
        everLoggedIn_ = true;
        reader.join();
    }
}

void Engine::handOver(Chunk chunk) {
    {
        std::lock_guard<std::mutex> lock(amiDateMutex_);
        chunks_.push_back(std::move(chunk));
    }
    chunkArrived_.notify_one();
}

void Engine::readerThread(net::Stream* stream) {
    constexpr std::size_t kBufferSize = 131072;
    constexpr std::size_t kReadSize = 4096;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kBufferSize]);
    if (buffer) {
        std::size_t total = 0;
        auto lastData = Clock::now();
        while (!stopping_) {
            // Sleep until data comes, the connection ends (stop() shuts it down), or the
            // silence limit is reached: no periodic wake-ups of its own.
            const auto silent =
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastData).count();
            if (silent > timing_.silenceLimitMs) break; // the keepalive makes a live switch answer
            const int ready = stream->waitReadable(static_cast<int>(timing_.silenceLimitMs - silent) + 1);
            ++readerWakeups_;
            if (ready < 0) break;
            if (ready == 0) continue;
            bool retry = false;
            long n = stream->recvSome(buffer.get() + total, kReadSize, &retry);
            if (n == 0 || (n < 0 && !retry)) break;
            if (n < 0) continue;
            lastData = Clock::now();
            total += static_cast<std::size_t>(n);
            // A short read ends a burst; a full buffer is handed over as it is.
            if (static_cast<std::size_t>(n) < kReadSize || total + kReadSize > kBufferSize) {
                handOver({Chunk::Kind::Data, std::string(buffer.get(), total), Generation::Unknown});
                total = 0;
            }
        }
    }
    handOver(
        {Chunk::Kind::Lost, {}, Generation::Unknown}); // an unfinished message of this connection is dropped
    if (stopping_) {
        std::lock_guard<std::mutex> lock(mainMutex_);
        mainStream_.reset();
        mainState_ = MainState::None;
        return;
    }
    queue_.pushText(EV_CONNECT_INTERRUPTED, "Connect Interrupted");
    std::unique_ptr<net::Stream> lost;
    {
        std::lock_guard<std::mutex> lock(mainMutex_);
        lost = std::move(mainStream_);
        mainState_ = MainState::None;
    }
    AmiConnection(std::move(lost), &stopping_).logoff();
    CVX_TRACE(Warning, kUnitAmi, "ami socket close, try to connect comm every 5 seconds\n");
}

void Engine::keepaliveThread() {
    while (sleepFor(timing_.keepaliveMs)) {
        if (mainConnected()) sendMain("Action: Ping\r\nParameters: None\r\n\r\n");
    }
}

void Engine::dispatchThread() {
    for (;;) {
        std::unique_lock<std::mutex> lock(amiDateMutex_);
        // Every waiting chunk is parsed before the thread sleeps; the lock is held
        // while one chunk is parsed, and released between chunks.
        while (!chunks_.empty()) {
            Chunk& chunk = chunks_.front();
            switch (chunk.kind) {
            case Chunk::Kind::Lost:
                parser_.reset();
                mainRepliesEnded(parsedConnection_);
                break;
            case Chunk::Kind::Connected:
                parser_.setGeneration(chunk.generation);
                parsedConnection_ = chunk.connection;
                mainRepliesEnded(chunk.connection - 1);
                break;
            case Chunk::Kind::Data:
                parser_.feed(chunk.bytes);
                break;
            }
            chunks_.pop_front();
            lock.unlock();
            lock.lock();
        }
        if (stopping_) return;
        // The reader signals every chunk it hands over; nothing else needs this thread.
        chunkArrived_.wait(lock, [this] { return !chunks_.empty() || stopping_.load(); });
        ++dispatchWakeups_;
    }
}

void Engine::runLater(std::function<void()> job) {
    {
        std::lock_guard<std::mutex> lock(lookupMutex_);
        if (!stopping_) {
            lookupJobs_.push_back(std::move(job));
            // One more thread while jobs outnumber the threads waiting for them.
            if (lookupJobs_.size() > idleLookupThreads_ && lookupThreads_.size() < kLookupThreads)
                lookupThreads_.emplace_back(&Engine::lookupThread, this);
            lookupWork_.notify_one();
            return;
        }
    }
    job(); // stopping: the lookup gives up at once, and its record is still queued
}

void Engine::lookupThread() {
    std::unique_lock<std::mutex> lock(lookupMutex_);
    for (;;) {
        // Jobs left at a stop still run (their lookups give up at once), so every held
        // place in the queue is filled.
        if (!lookupJobs_.empty()) {
            std::function<void()> job = std::move(lookupJobs_.front());
            lookupJobs_.pop_front();
            lock.unlock();
            job();
            lock.lock();
            continue;
        }
        if (stopping_) return;
        ++idleLookupThreads_;
        lookupWork_.wait(lock, [this] { return !lookupJobs_.empty() || stopping_.load(); });
        --idleLookupThreads_;
    }
}

int Engine::sendMain(const char* action) {
    return sendMainNoting(action, nullptr);
}

int Engine::sendMainNoting(const char* action, std::shared_ptr<ReplySlot> slot) {
    if (!action) return -1;
    std::lock_guard<std::mutex> lock(mainMutex_);
    if (mainState_.load() != MainState::Up) return -1;
    // Every action is noted, awaited or not, so that each reply is matched to its own.
    {
        std::lock_guard<std::mutex> replies(repliesMutex_);
        sentActions_.push_back({mainConnection_, slot});
    }
    const std::size_t len = std::char_traits<char>::length(action);
    if (mainStream_->send(action, len) == static_cast<long>(len)) return 0;
    std::lock_guard<std::mutex> replies(repliesMutex_);
    if (!sentActions_.empty() && sentActions_.back().slot == slot) sentActions_.pop_back();
    return -1;
}

int Engine::awaitMain(const char* action, std::string& reply) {
    auto slot = std::make_shared<ReplySlot>();
    if (sendMainNoting(action, slot) != 0) return -1;
    std::unique_lock<std::mutex> lock(repliesMutex_);
    const auto deadline = Clock::now() + std::chrono::milliseconds(timing_.replyWaitMs);
    while (!slot->done && !stopping_) {
        // Woken by every reply; the slices keep an unload from waiting out the limit.
        if (replyArrived_.wait_until(lock, std::min(deadline, Clock::now() + std::chrono::milliseconds(100)),
                                     [&] { return slot->done; }))
            break;
        if (Clock::now() >= deadline) break;
    }
    if (!slot->arrived) return -1;
    reply = std::move(slot->text);
    return 0;
}

int Engine::commandOnMain(const char* action) {
    std::string reply;
    if (awaitMain(action, reply) != 0) return -1;
    return refusedReply(reply) ? -1 : 0;
}

void Engine::onMainReply(std::string_view reply) {
    {
        std::lock_guard<std::mutex> lock(repliesMutex_);
        // Actions of an earlier connection will not be answered any more.
        while (!sentActions_.empty() && sentActions_.front().connection < parsedConnection_) {
            if (auto& slot = sentActions_.front().slot) slot->done = true;
            sentActions_.pop_front();
        }
        if (!sentActions_.empty() && sentActions_.front().connection == parsedConnection_) {
            if (auto& slot = sentActions_.front().slot) {
                slot->text.assign(reply);
                slot->arrived = true;
                slot->done = true;
            }
            sentActions_.pop_front();
        }
    }
    replyArrived_.notify_all();
}

void Engine::mainRepliesEnded(std::uint64_t connection) {
    {
        std::lock_guard<std::mutex> lock(repliesMutex_);
        while (!sentActions_.empty() && sentActions_.front().connection <= connection) {
            if (auto& slot = sentActions_.front().slot) slot->done = true;
            sentActions_.pop_front();
        }
    }
    replyArrived_.notify_all();
}

void Engine::stop() {
    {
        std::lock_guard<std::mutex> lock(stopMutex_);
        stopping_ = true;
    }
    stopCv_.notify_all();
    {
        // Wakes the reader out of its wait for data.
        std::lock_guard<std::mutex> lock(mainMutex_);
        if (mainStream_) mainStream_->shutdownBoth();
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
    if (!info) return -1;
    if (!net::startup()) {
        CVX_TRACE(Error, kUnitCallvex, "SocketEnvInit failed\n");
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
        return -1;
    }
    return 0;
}

} // namespace callvex

namespace callvex {

int Engine::open(const CallvexLoginInfo* info, const CallvexOptions* options) {
    return init(info, options);
}

void Engine::end() {
    stop();
}

void Engine::close() {
    stop();
}

int Engine::sendAction(const char*, int, char**) {
    return -1;
}

void Engine::setRawEvents(bool) {}

} // namespace callvex
