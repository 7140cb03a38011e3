// Events through the whole library: a fake switch on loopback pushes event blocks on
// the main connection, the client polls Callvex_GetPbxEvent.
//   BM_Burst:         20,000 ExtensionStatus events in writes that do not line up with
//                     block ends; events per second, and how many were lost.
//   BM_PacedLatency:  200 events per second; median and 99th percentile from the
//                     switch's send to the client's poll (the client polls without pause).
#include "FakeAmiServer.h"
#include "callvex.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
const Clock::time_point kEpoch = Clock::now();

long long microsNow() {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - kEpoch).count();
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

std::string extStatus(const std::string& exten, int status) {
    return "Event: ExtensionStatus\r\nPrivilege: call,all\r\nExten: " + exten +
           "\r\nContext: default\r\nHint: SIP/" + exten + "\r\nStatus: " + std::to_string(status) +
           "\r\n\r\n";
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
    long long lost = 0, garbled = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        std::thread pusher([&] { srv.pushPiecesToMain(pieces); });
        int got = 0;
        auto deadline = start + std::chrono::seconds(20);
        while (got < kEvents && Clock::now() < deadline) {
            PbxEvent* e = Callvex_GetPbxEvent();
            if (!e) continue;
            if (e->type == EV_EXTEN_STATUS) {
                const auto* r = reinterpret_cast<const ExtensionStatusRecord*>(e->data);
                if (std::to_string(100000 + got) != r->exten || r->status != got % 3) ++garbled;
                ++got;
            }
            Callvex_FreePbxEvent(&e);
        }
        auto took = std::chrono::duration<double>(Clock::now() - start).count();
        pusher.join();
        state.SetIterationTime(took);
        lost += kEvents - got;
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
    state.counters["lost"] = static_cast<double>(lost);
    state.counters["garbled"] = static_cast<double>(garbled);
}
BENCHMARK(BM_Burst)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_PacedLatency(benchmark::State& state) {
    constexpr int kEvents = 400; // two seconds at 200 events per second
    auto& srv = server();
    std::vector<double> latencies;
    for (auto _ : state) {
        std::thread pusher([&] {
            auto next = Clock::now();
            for (int i = 0; i < kEvents; ++i) {
                std::this_thread::sleep_until(next);
                // The send time in microseconds travels in the extension field.
                srv.pushToMain(extStatus(std::to_string(microsNow()), 1));
                next += std::chrono::milliseconds(5);
            }
        });
        int got = 0;
        auto deadline = Clock::now() + std::chrono::seconds(10);
        while (got < kEvents && Clock::now() < deadline) {
            PbxEvent* e = Callvex_GetPbxEvent();
            if (!e) {
                std::this_thread::yield();
                continue;
            }
            if (e->type == EV_EXTEN_STATUS) {
                const auto* r = reinterpret_cast<const ExtensionStatusRecord*>(e->data);
                latencies.push_back(static_cast<double>(microsNow() - std::atoll(r->exten)) / 1000.0);
                ++got;
            }
            Callvex_FreePbxEvent(&e);
        }
        pusher.join();
    }
    std::sort(latencies.begin(), latencies.end());
    auto pct = [&](double p) {
        return latencies.empty() ? 0.0
                                 : latencies[std::min(latencies.size() - 1,
                                                      static_cast<std::size_t>(p * latencies.size()))];
    };
    state.counters["median_ms"] = pct(0.5);
    state.counters["p99_ms"] = pct(0.99);
    state.counters["events"] = static_cast<double>(latencies.size());
}
BENCHMARK(BM_PacedLatency)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
