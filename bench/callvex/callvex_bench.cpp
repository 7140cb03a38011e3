// Events through the whole library: a fake switch on loopback pushes event blocks on
// the main connection.
//   BM_Burst:         20,000 ExtensionStatus events in writes that do not line up with
//                     block ends, taken with Callvex_WaitPbxEvent; events per second, and
//                     how many were lost, garbled or duplicated.
//   BM_PacedLatency:  1,000 events at 200 per second; median and 99th percentile from the
//                     switch's write to the client holding the event, for callvex clients
//                     that wait (Callvex_WaitPbxEvent), sleep on the event handle (poll), or
//                     poll with a 1 ms sleep (the only way before the waits), and, in the
//                     same run, a bare socket reader and the npm AMI client "asterisk-manager"
//                     under node (when scripts/bench.sh could install it; CALLVEX_BENCH_NPM
//                     names its node_modules folder).
//   BM_Idle:          a logged-in session with nothing to say for 2 s: how often a client
//                     waiting on the handle or in Callvex_WaitPbxEvent was woken.
#include "FakeAmiServer.h"
#include "callvex.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The switch's write time travels in the extension field: microseconds of CLOCK_MONOTONIC
// (steady_clock's clock on Linux, and node's process.hrtime), so another process can read it.
long long microsNow() {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

std::string extStatus(const std::string& exten, int status) {
    return "Event: ExtensionStatus\r\nPrivilege: call,all\r\nExten: " + exten +
           "\r\nContext: default\r\nHint: SIP/" + exten + "\r\nStatus: " + std::to_string(status) +
           "\r\n\r\n";
}

fakeami::FakeAmiServer& server() {
    static auto* s = [] {
        auto* srv = new fakeami::FakeAmiServer();
        CallvexLoginInfo info{};
        info.port = srv->port();
        std::snprintf(info.host, sizeof info.host, "127.0.0.1");
        std::snprintf(info.user, sizeof info.user, "admin");
        std::snprintf(info.secret, sizeof info.secret, "secret");
        if (Callvex_Init(&info) != 0) std::fprintf(stderr, "callvex_bench: Callvex_Init failed\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        while (PbxEvent* e = Callvex_GetPbxEvent())
            Callvex_FreePbxEvent(&e);
        return srv;
    }();
    return *s;
}

void BM_Burst(benchmark::State& state) {
    constexpr int kEvents = 20000;
    auto& srv = server();
    std::string stream;
    for (int i = 0; i < kEvents; ++i)
        stream += extStatus(std::to_string(100000 + i), i % 3);
    std::vector<std::string> pieces;
    const std::size_t sizes[] = {4093, 4096, 977, 8191, 61, 4097};
    for (std::size_t off = 0, i = 0; off < stream.size(); ++i) {
        std::size_t n = std::min(sizes[i % std::size(sizes)], stream.size() - off);
        pieces.push_back(stream.substr(off, n));
        off += n;
    }
    long long lost = 0, garbled = 0, duplicated = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        std::thread pusher([&] { srv.pushPiecesToMain(pieces); });
        int got = 0;
        std::set<std::string> seen;
        while (got < kEvents) {
            PbxEvent* e = Callvex_WaitPbxEvent(2000);
            if (!e) break;
            if (e->type == EV_EXTEN_STATUS) {
                const auto* r = reinterpret_cast<const ExtensionStatusRecord*>(e->data);
                if (!seen.insert(r->exten).second) ++duplicated;
                if (std::to_string(100000 + got) != r->exten || r->status != got % 3) ++garbled;
                ++got;
            }
            Callvex_FreePbxEvent(&e);
        }
        auto took = std::chrono::duration<double>(Clock::now() - start).count();
        pusher.join();
        // Anything after the last one would be a duplicate.
        while (PbxEvent* e = Callvex_WaitPbxEvent(100)) {
            if (e->type == EV_EXTEN_STATUS) ++duplicated;
            Callvex_FreePbxEvent(&e);
        }
        state.SetIterationTime(took);
        lost += kEvents - got;
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
    state.counters["lost"] = static_cast<double>(lost);
    state.counters["garbled"] = static_cast<double>(garbled);
    state.counters["duplicated"] = static_cast<double>(duplicated);
}
BENCHMARK(BM_Burst)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

constexpr int kPaced = 1000; // five seconds at 200 events per second

// Pushes kPaced stamped events at 200 per second to the main connection of srv.
void pace(fakeami::FakeAmiServer& srv) {
    auto next = Clock::now();
    for (int i = 0; i < kPaced; ++i) {
        std::this_thread::sleep_until(next);
        srv.pushToMain(extStatus(std::to_string(microsNow()), 1));
        next += std::chrono::milliseconds(5);
    }
}

// Latencies in milliseconds of the events a callvex client took with next().
std::vector<double> callvexClient(const std::function<PbxEvent*()>& next) {
    auto& srv = server();
    std::vector<double> ms;
    std::thread pusher([&] { pace(srv); });
    auto deadline = Clock::now() + std::chrono::seconds(20);
    while (static_cast<int>(ms.size()) < kPaced && Clock::now() < deadline) {
        PbxEvent* e = next();
        if (!e) continue;
        if (e->type == EV_EXTEN_STATUS) {
            const auto* r = reinterpret_cast<const ExtensionStatusRecord*>(e->data);
            ms.push_back(static_cast<double>(microsNow() - std::atoll(r->exten)) / 1000.0);
        }
        Callvex_FreePbxEvent(&e);
    }
    pusher.join();
    return ms;
}

// A client that does nothing but read the socket: the floor of what loopback allows.
std::vector<double> bareSocketClient() {
    fakeami::FakeAmiServer srv;
    std::vector<double> ms;
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(srv.port()));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return ms;
    }
    const std::string login = "Action: Login\r\nUsername: admin\r\nSecret: secret\r\n\r\n";
    if (::send(fd, login.data(), login.size(), 0) != static_cast<ssize_t>(login.size()) ||
        !srv.waitForMain()) {
        ::close(fd);
        return ms;
    }
    std::thread pusher([&] { pace(srv); });
    std::string pending;
    char buf[65536];
    auto deadline = Clock::now() + std::chrono::seconds(20);
    while (static_cast<int>(ms.size()) < kPaced && Clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        const long long now = microsNow();
        pending.append(buf, static_cast<std::size_t>(n));
        for (std::size_t at; (at = pending.find("Exten: ")) != std::string::npos;) {
            ms.push_back(static_cast<double>(now - std::atoll(pending.c_str() + at + 7)) / 1000.0);
            pending.erase(0, at + 7);
        }
    }
    pusher.join();
    ::close(fd);
    return ms;
}

// The npm client under node; empty when node or the module is missing.
std::vector<double> nodeClient(std::string& why) {
    std::vector<double> ms;
    const char* modules = std::getenv("CALLVEX_BENCH_NPM");
    if (!modules || !*modules) {
        why = "CALLVEX_BENCH_NPM unset";
        return ms;
    }
    fakeami::FakeAmiServer srv;
    const std::string cmd = "node '" ZV_SOURCE_DIR "/bench/callvex/ami_node_client.js' '" +
                            std::string(modules) + "' " + std::to_string(srv.port()) + " " +
                            std::to_string(kPaced);
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) {
        why = "node did not start";
        return ms;
    }
    if (!srv.waitForMain(std::chrono::seconds(10))) {
        why = "the node client did not log in";
        ::pclose(p);
        return ms;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // let it settle after the login
    std::thread pusher([&] { pace(srv); });
    char line[64];
    while (std::fgets(line, sizeof line, p))
        ms.push_back(std::atof(line) / 1000.0);
    pusher.join();
    ::pclose(p);
    if (ms.empty()) why = "the node client reported nothing";
    return ms;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

void BM_PacedLatency(benchmark::State& state) {
    server(); // logged in before anything is timed
    const int handle = static_cast<int>(Callvex_GetPbxEventHandle());
    for (auto _ : state) {
        struct Client {
            const char* name;
            std::vector<double> ms;
        };
        std::vector<Client> clients;
        clients.push_back({"wait", callvexClient([] { return Callvex_WaitPbxEvent(1000); })});
        clients.push_back({"handle", callvexClient([handle] {
                               pollfd p{handle, POLLIN, 0};
                               return ::poll(&p, 1, 1000) == 1 ? Callvex_GetPbxEvent() : nullptr;
                           })});
        clients.push_back({"poll1ms", callvexClient([] {
                               PbxEvent* e = Callvex_GetPbxEvent();
                               if (!e) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                               return e;
                           })});
        clients.push_back({"bare", bareSocketClient()});
        std::string why;
        clients.push_back({"npm", nodeClient(why)});
        for (const Client& c : clients) {
            state.counters[std::string(c.name) + "_p50_ms"] = percentile(c.ms, 0.5);
            state.counters[std::string(c.name) + "_p99_ms"] = percentile(c.ms, 0.99);
            if (c.ms.size() != static_cast<std::size_t>(kPaced))
                state.counters[std::string(c.name) + "_events"] = static_cast<double>(c.ms.size());
        }
        const double bare = percentile(clients[3].ms, 0.5);
        if (bare > 0) state.counters["wait_vs_bare"] = percentile(clients[0].ms, 0.5) / bare;
        if (!clients[4].ms.empty())
            state.counters["wait_vs_npm"] = percentile(clients[0].ms, 0.5) / percentile(clients[4].ms, 0.5);
        else
            std::fprintf(stderr, "callvex_bench: no npm client figures (%s)\n", why.c_str());
    }
}
BENCHMARK(BM_PacedLatency)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Idle(benchmark::State& state) {
    server();
    const int handle = static_cast<int>(Callvex_GetPbxEventHandle());
    long long handleWakeups = 0, waitWakeups = 0;
    for (auto _ : state) {
        std::atomic<bool> done{false};
        std::thread waiter([&] {
            while (!done)
                if (PbxEvent* e = Callvex_WaitPbxEvent(500)) {
                    ++waitWakeups;
                    Callvex_FreePbxEvent(&e);
                }
        });
        const auto until = Clock::now() + std::chrono::seconds(2);
        while (Clock::now() < until) {
            pollfd p{handle, POLLIN, 0};
            if (::poll(&p, 1, 200) == 1) {
                ++handleWakeups;
                std::this_thread::sleep_for(std::chrono::milliseconds(1)); // the waiter takes it
            }
        }
        done = true;
        waiter.join();
    }
    state.counters["handle_wakeups"] = static_cast<double>(handleWakeups);
    state.counters["wait_events"] = static_cast<double>(waitWakeups);
}
BENCHMARK(BM_Idle)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
