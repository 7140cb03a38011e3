// The client's event queue: records held for a lookup, the blocking take and the
// readiness handle.
#include "EventQueue.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace callvex;
using namespace std::chrono_literals;

namespace {

// Queues a text event named name (the payload is the name).
void pushNamed(EventQueue& q, const std::string& name, EventQueue::Tags tags = {}) {
    q.push(EV_PBX_RELOAD, name.data(), static_cast<int>(name.size()), std::move(tags));
}

std::vector<std::string> drainNames(EventQueue& q) {
    std::vector<std::string> out;
    while (PbxEvent* e = q.take()) {
        out.emplace_back(e->data, static_cast<std::size_t>(e->length));
        EventQueue::releaseEvent(e);
    }
    return out;
}

// The events of a buffer filled by takeInto, as names ("" for an event without data).
std::vector<std::string> entryNames(const std::vector<char>& buffer, int count, std::size_t used) {
    std::vector<std::string> out;
    std::size_t at = 0;
    for (int i = 0; i < count; ++i) {
        CallvexEventEntry head;
        std::memcpy(&head, buffer.data() + at, sizeof head);
        const char* data = buffer.data() + at + sizeof head;
        EXPECT_EQ(data[head.length], '\0'); // each ends in a zero byte, as PbxEvent data does
        out.emplace_back(data, static_cast<std::size_t>(head.length));
        at += EventQueue::entrySize(head.length);
        EXPECT_EQ(at % 8, 0u);
    }
    EXPECT_EQ(at, used);
    return out;
}

bool readable(net::Signal fd, int timeoutMs = 0) {
    pollfd p{static_cast<int>(fd), POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) == 1 && (p.revents & POLLIN);
}

} // namespace

// One held place among others: which events pass it while its lookup runs, and the order
// of everything once it is filled. Items: "name" queued ready, "*name" held; tags after ':'.
struct HeldCase {
    const char* what;
    std::vector<std::pair<std::string, EventQueue::Tags>> items;
    std::vector<std::string> whileHeld;
    std::vector<std::string> afterFill;
};

class HeldPlace : public ::testing::TestWithParam<HeldCase> {};

TEST_P(HeldPlace, HoldsBackOnlyRecordsOfTheSameParties) {
    const HeldCase& c = GetParam();
    EventQueue q;
    EventQueue::Ticket ticket = 0;
    std::string heldName;
    for (const auto& [name, tags] : c.items) {
        if (name[0] == '*') {
            heldName = name.substr(1);
            ticket = q.reserve(EV_PBX_RELOAD, tags);
        } else {
            pushNamed(q, name, tags);
        }
    }
    EXPECT_EQ(drainNames(q), c.whileHeld) << c.what;
    q.fill(ticket, heldName.data(), static_cast<int>(heldName.size()));
    EXPECT_EQ(drainNames(q), c.afterFill) << c.what;
    EXPECT_EQ(q.size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeldPlace,
    ::testing::Values(
        HeldCase{"other parties pass",
                 {{"*dial801", {"801"}}, {"status805", {"805"}}, {"link802-803", {"802", "803"}}},
                 {"status805", "link802-803"},
                 {"dial801"}},
        HeldCase{"the same party waits, in order",
                 {{"*dial801", {"801"}}, {"link801-802", {"801", "802"}}, {"cdr801", {"801"}}},
                 {},
                 {"dial801", "link801-802", "cdr801"}},
        // 802's status follows a record that waits for 801's lookup: it waits as well.
        HeldCase{"a party held back holds back its own later records",
                 {{"*dial801", {"801"}},
                  {"link801-802", {"801", "802"}},
                  {"status802", {"802"}},
                  {"status805", {"805"}}},
                 {"status805"},
                 {"dial801", "link801-802", "status802"}},
        HeldCase{"events without tags pass",
                 {{"*status804", {"804"}}, {"Connect Interrupted", {}}, {"status804b", {"804"}}},
                 {"Connect Interrupted"},
                 {"status804", "status804b"}},
        HeldCase{"earlier events go first",
                 {{"status801", {"801"}}, {"*dial801", {"801"}}, {"status806", {"806"}}},
                 {"status801", "status806"},
                 {"dial801"}}));

TEST(EventQueueWait, TimesOutWakesForAPushAndWaitsWithoutLimit) {
    EventQueue q;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(q.wait(0), nullptr);
    EXPECT_EQ(q.wait(60), nullptr);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 60ms);

    for (int timeout : {5000, -1}) {
        std::thread pusher([&] {
            std::this_thread::sleep_for(30ms);
            pushNamed(q, "late");
        });
        PbxEvent* e = q.wait(timeout);
        pusher.join();
        ASSERT_NE(e, nullptr) << timeout;
        EXPECT_EQ(std::string(e->data), "late");
        EventQueue::releaseEvent(e);
    }

    // A held place is nothing to take: the wait runs out, and ends once the place is filled.
    const EventQueue::Ticket t = q.reserve(EV_PBX_RELOAD, {"801"});
    EXPECT_EQ(q.wait(30), nullptr);
    std::thread filler([&] {
        std::this_thread::sleep_for(30ms);
        q.fill(t, "filled", 6);
    });
    PbxEvent* e = q.wait(5000);
    filler.join();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(std::string(e->data), "filled");
    EventQueue::releaseEvent(e);
}

// The handle is level-triggered: readable exactly while something can be taken.
TEST(EventQueueHandle, IsReadableExactlyWhileAnEventCanBeTaken) {
    EventQueue q;
    pushNamed(q, "before the handle");
    const net::Signal fd = q.handle();
    ASSERT_NE(fd, net::kNoSignal);
    EXPECT_EQ(q.handle(), fd); // the same one every time
    EXPECT_TRUE(readable(fd));
    pushNamed(q, "second");
    EventQueue::releaseEvent(q.take());
    EXPECT_TRUE(readable(fd)); // one left
    EventQueue::releaseEvent(q.wait(0));
    EXPECT_FALSE(readable(fd));

    const EventQueue::Ticket t = q.reserve(EV_PBX_RELOAD, {"801"});
    pushNamed(q, "same party", {"801"});
    EXPECT_FALSE(readable(fd)); // only a held place and what waits behind it
    pushNamed(q, "other party", {"805"});
    EXPECT_TRUE(readable(fd));
    EXPECT_EQ(drainNames(q), std::vector<std::string>{"other party"});
    EXPECT_FALSE(readable(fd));
    q.fill(t, "x", 1);
    EXPECT_TRUE(readable(fd));
    EXPECT_EQ(drainNames(q).size(), 2u);
    EXPECT_FALSE(readable(fd));

    pushNamed(q, "cleared");
    q.clear();
    EXPECT_FALSE(readable(fd));
}

// Several client threads waiting at once (with and without a limit, and on the handle)
// get every event exactly once.
TEST(EventQueueWait, EveryEventGoesToExactlyOneWaiter) {
    constexpr int kEvents = 20000;
    EventQueue q;
    const net::Signal fd = q.handle();
    std::atomic<int> taken{0};
    std::vector<std::vector<int>> got(3);
    auto consume = [&](int who, auto next) {
        while (taken.load() < kEvents) {
            PbxEvent* e = next();
            if (!e) continue;
            got[who].push_back(std::stoi(std::string(e->data, static_cast<std::size_t>(e->length))));
            EventQueue::releaseEvent(e);
            ++taken;
        }
    };
    std::vector<std::thread> waiters;
    waiters.emplace_back(consume, 0, [&] { return q.wait(20); });
    waiters.emplace_back(consume, 1, [&] { return q.wait(1); });
    waiters.emplace_back(consume, 2, [&] { return readable(fd, 20) ? q.take() : nullptr; });
    got.emplace_back();
    waiters.emplace_back([&] { // a client taking whatever is there in one go
        std::vector<char> buffer(1024);
        while (taken.load() < kEvents) {
            std::size_t used = 0;
            const int n = readable(fd, 20) ? q.takeInto(buffer.data(), buffer.size(), &used) : 0;
            for (const std::string& name : entryNames(buffer, n, used))
                got[3].push_back(std::stoi(name));
            taken += n;
        }
    });
    for (int i = 0; i < kEvents; ++i) {
        if (i % 1000 == 0) q.beginBatch(); // the reader's batches as well as single events
        pushNamed(q, std::to_string(i));
        if (i % 1000 == 999) q.endBatch();
    }
    for (auto& t : waiters)
        t.join();
    std::map<int, int> seen;
    for (const auto& g : got) {
        EXPECT_TRUE(std::is_sorted(g.begin(), g.end())); // each waiter sees them in order
        for (int v : g)
            ++seen[v];
    }
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(kEvents));
    for (const auto& [v, n] : seen)
        ASSERT_EQ(n, 1) << v;
    EXPECT_FALSE(readable(fd));
}

// Taking many at once: as many as fit, in order, past held places as take() does; when the
// oldest does not fit, nothing is taken and the room it needs is told.
TEST(EventQueueTakeInto, TakesWhatFitsInOrderAndTellsTheRoomTheOldestNeeds) {
    EventQueue q;
    const net::Signal fd = q.handle();
    std::vector<char> buffer(4096, 'x');
    std::size_t used = 1;
    EXPECT_EQ(q.takeInto(buffer.data(), buffer.size(), &used), 0);
    EXPECT_EQ(used, 0u); // nothing waiting

    const EventQueue::Ticket held = q.reserve(EV_EXTEN_STATUS, {"801"});
    pushNamed(q, "a");
    pushNamed(q, "behind the held place", {"801"});
    pushNamed(q, std::string(100, 'b'));
    q.push(EV_PBX_RELOAD, nullptr, 0);
    pushNamed(q, "c");
    const std::size_t room = EventQueue::entrySize(1) + EventQueue::entrySize(100);
    EXPECT_EQ(room, 16u + 112u);
    int n = q.takeInto(buffer.data(), room + 7, &used); // the empty event needs 16 bytes: not there
    EXPECT_EQ(entryNames(buffer, n, used), (std::vector<std::string>{"a", std::string(100, 'b')}));
    EXPECT_TRUE(readable(fd)); // more waiting
    n = q.takeInto(buffer.data(), buffer.size(), &used);
    EXPECT_EQ(entryNames(buffer, n, used), (std::vector<std::string>{"", "c"}));
    EXPECT_FALSE(readable(fd)); // only the held place and what waits behind it
    EXPECT_EQ(q.size(), 2u);

    const std::string big(5000, 'd');
    q.fill(held, big.data(), static_cast<int>(big.size()));
    n = q.takeInto(buffer.data(), buffer.size(), &used);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(used, EventQueue::entrySize(5000)); // the room the oldest needs; nothing taken
    EXPECT_EQ(q.size(), 2u);
    EXPECT_TRUE(readable(fd));
    buffer.resize(used);
    n = q.takeInto(buffer.data(), buffer.size(), &used);
    EXPECT_EQ(entryNames(buffer, n, used), std::vector<std::string>{big});
    n = q.takeInto(buffer.data(), buffer.size(), &used);
    EXPECT_EQ(entryNames(buffer, n, used), std::vector<std::string>{"behind the held place"});
    EXPECT_FALSE(readable(fd));
}

// A batch (one read of the switch's data) wakes the client once, at its end, and every
// kAnnounceEvery events before that; what it queued can be taken meanwhile all the same.
TEST(EventQueueBatch, WakesTheClientOnceForTheBatch) {
    EventQueue q;
    const net::Signal fd = q.handle();
    q.beginBatch();
    pushNamed(q, "first");
    pushNamed(q, "second");
    EXPECT_FALSE(readable(fd));
    EXPECT_EQ(q.wait(20), nullptr);
    EXPECT_EQ(drainNames(q), (std::vector<std::string>{"first", "second"}));
    pushNamed(q, "third");
    std::thread ender([&] {
        std::this_thread::sleep_for(30ms);
        q.endBatch();
    });
    PbxEvent* e = q.wait(5000); // woken by the end of the batch
    ender.join();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(std::string(e->data), "third");
    EventQueue::releaseEvent(e);
    EXPECT_FALSE(readable(fd));

    q.beginBatch();
    for (int i = 0; i < EventQueue::kAnnounceEvery - 1; ++i)
        pushNamed(q, "early");
    EXPECT_FALSE(readable(fd));
    pushNamed(q, "announced");
    EXPECT_TRUE(readable(fd)); // a long batch does not keep the client waiting to its end
    q.endBatch();
    EXPECT_EQ(drainNames(q).size(), static_cast<std::size_t>(EventQueue::kAnnounceEvery));
    q.endBatch(); // no batch open: nothing happens
    pushNamed(q, "after");
    EXPECT_TRUE(readable(fd));
}
