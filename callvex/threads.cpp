// The main connection's threads: connection (login and reconnecting), reader, keepalive,
// dispatch, and the lookup threads.
#include "AmiText.h"
#include "Engine.h"
#include "trace.h"

namespace callvex {

using Clock = std::chrono::steady_clock;

void Engine::connectionThread() {
    unsigned failures = 0;
    while (!stopping_) {
        std::unique_ptr<AmiConnection> conn;
        clearFailure();
        LoginResult result = loginSaved(conn);
        if (result != LoginResult::LoggedIn) {
            {
                std::lock_guard<std::mutex> lock(refusalMutex_);
                loginFailure_ = threadFailure();
                if (!loginFailure_) loginFailure_ = Failure{CALLVEX_FAIL_NETWORK, 0, "no connection to the switch"};
            }
            ++failedLogins_;
            // A refused secret is final: trying it again only makes the switch (and a guard
            // such as fail2ban in front of it) count more failures. The client starts again
            // (Callvex_Init) or closes the session. A switch without the challenge login that
            // was asked for is tried again, as a TLS refusal is: it may be reconfigured.
            if (result == LoginResult::Refused) mainState_ = MainState::Refused;
            if (result == LoginResult::Refused && threadFailure().kind == CALLVEX_FAIL_AUTH) break;
            // The TLS marker stays until a later login succeeds; it never falls back to a
            // weaker login or to plain TCP.
            if (result == LoginResult::TlsRefused) mainState_ = MainState::TlsRefused;
            // Lost or unreachable: again and again, waiting longer each time up to a cap.
            const int factor = failures < 3 ? (1 << failures) : 6;
            ++failures;
            if (!sleepFor(timing_.reconnectMs * factor)) break;
            continue;
        }
        failures = 0;
        failedLogins_ = 0;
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
        // Which conference application this switch runs is known before the first command
        // needs it (and asked again on every new connection: the switch may have changed).
        conferenceApp();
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
            case Chunk::Kind::Data: {
                EventQueue::Batch batch(queue_); // the chunk's events wake the client once
                parser_.feed(chunk.bytes);
                break;
            }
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

} // namespace callvex
