// Several switches in one process through the exported session functions of libcallvex.so:
// each session keeps its own events, one switch dropping disturbs no other, and a closed
// session can be opened again.
#include "FakeAmiServer.h"
#include "callvex.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <poll.h>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

CallvexLoginInfo loginFor(int port, const char* secret = "secret") {
    CallvexLoginInfo info{};
    info.port = port;
    std::strcpy(info.host, "127.0.0.1");
    std::strcpy(info.user, "admin");
    std::snprintf(info.secret, sizeof info.secret, "%s", secret);
    return info;
}

CallvexFailure lastFailure() {
    CallvexFailure f{};
    f.size = sizeof f;
    Callvex_GetLastFailure(&f);
    return f;
}

// The next event of the given type on a session; the others before it are skipped.
std::string waitFor(CallvexSession* s, int type, std::chrono::milliseconds timeout = 5s) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < until) {
        PbxEvent* e = Callvex_SessionWaitPbxEvent(s, 50);
        if (!e) continue;
        const int t = e->type;
        std::string data(e->data, static_cast<std::size_t>(e->length));
        Callvex_FreePbxEvent(&e);
        if (t == type) return data.empty() ? std::string("(empty)") : data;
    }
    return {};
}

std::string extStatus(const std::string& exten) {
    return "Event: ExtensionStatus\r\nPrivilege: call,all\r\nExten: " + exten +
           "\r\nContext: default\r\nHint: SIP/" + exten + "\r\nStatus: 1\r\n\r\n";
}

} // namespace

TEST(Sessions, ThreeSwitchesKeepTheirEventsApartAndOneDropsAlone) {
    std::vector<std::unique_ptr<fakeami::FakeAmiServer>> switches;
    std::vector<CallvexSession*> sessions;
    for (int i = 0; i < 3; ++i) {
        switches.push_back(std::make_unique<fakeami::FakeAmiServer>());
        CallvexLoginInfo info = loginFor(switches.back()->port());
        CallvexSession* s = Callvex_Open(&info, nullptr);
        ASSERT_NE(s, nullptr) << lastFailure().text;
        EXPECT_NE(s, Callvex_DefaultSession());
        sessions.push_back(s);
        EXPECT_EQ(waitFor(s, EV_CONNECT_SUCCESS), "Connect Success");
    }
    // Each session has a handle of its own that is ready only for its own events.
    const intptr_t h0 = Callvex_SessionGetPbxEventHandle(sessions[0]);
    const intptr_t h1 = Callvex_SessionGetPbxEventHandle(sessions[1]);
    ASSERT_NE(h0, CALLVEX_NO_HANDLE);
    EXPECT_NE(h0, h1);

    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(switches[i]->pushToMain(extStatus(std::to_string(801 + i))));
    for (int i = 0; i < 3; ++i) {
        const std::string rec = waitFor(sessions[i], EV_EXTEN_STATUS);
        ASSERT_EQ(rec.size(), sizeof(ExtensionStatusRecord));
        EXPECT_STREQ(reinterpret_cast<const ExtensionStatusRecord*>(rec.data())->exten,
                     std::to_string(801 + i).c_str());
        EXPECT_EQ(Callvex_SessionGetPbxEvent(sessions[i]), nullptr); // nobody else's
    }
    pollfd p{static_cast<int>(h0), POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 0), 0);

    // The second switch goes away: only its session hears of it, the others go on.
    switches[1]->dropMain();
    EXPECT_EQ(waitFor(sessions[1], EV_CONNECT_INTERRUPTED), "Connect Interrupted");
    EXPECT_EQ(waitFor(sessions[0], EV_CONNECT_INTERRUPTED, 300ms), "");
    ASSERT_TRUE(switches[2]->pushToMain(extStatus("899")));
    EXPECT_FALSE(waitFor(sessions[2], EV_EXTEN_STATUS).empty());
    EXPECT_EQ(waitFor(sessions[1], EV_CONNECT_SUCCESS, 12s), "Connect Success"); // and comes back by itself

    // Closed: its value is no session any more, a waiter is let go, the others still work.
    std::thread waiter([&] { EXPECT_EQ(Callvex_SessionWaitPbxEvent(sessions[0], -1), nullptr); });
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(Callvex_Close(sessions[0]), 0);
    waiter.join();
    EXPECT_TRUE(switches[0]->waitForAction("Logoff"));
    EXPECT_EQ(Callvex_Close(sessions[0]), -1);
    EXPECT_EQ(Callvex_SessionHangupCall(sessions[0], "801"), -1);
    EXPECT_EQ(lastFailure().kind, CALLVEX_FAIL_ARGUMENT);
    EXPECT_STREQ(lastFailure().function, "Callvex_SessionHangupCall");
    EXPECT_EQ(Callvex_SessionHangupCall(sessions[2], "801"), -1);
    EXPECT_EQ(lastFailure().kind, CALLVEX_FAIL_NO_CALL);

    // And opened again on the same switch.
    CallvexLoginInfo again = loginFor(switches[0]->port());
    CallvexSession* reopened = Callvex_Open(&again, nullptr);
    ASSERT_NE(reopened, nullptr);
    EXPECT_NE(reopened, sessions[0]);
    EXPECT_EQ(waitFor(reopened, EV_CONNECT_SUCCESS), "Connect Success");
    char* reply = nullptr;
    EXPECT_EQ(Callvex_SessionSendAction(reopened, "Action: Ping", 0, &reply), 0);
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(std::string(reply).rfind("Response: Success\r\n", 0), 0u);
    Callvex_Free(reinterpret_cast<void**>(&reply));
    EXPECT_EQ(Callvex_Close(reopened), 0);
    EXPECT_EQ(Callvex_Close(sessions[1]), 0);
    EXPECT_EQ(Callvex_Close(sessions[2]), 0);
    EXPECT_EQ(Callvex_Close(Callvex_DefaultSession()), -1);
}

TEST(Sessions, AFailedOpenSaysWhyAndLeavesNothingTrying) {
    fakeami::FakeAmiServer server;
    CallvexLoginInfo info = loginFor(server.port(), "wrong");
    EXPECT_EQ(Callvex_Open(&info, nullptr), nullptr);
    CallvexFailure f = lastFailure();
    EXPECT_EQ(f.kind, CALLVEX_FAIL_AUTH);
    EXPECT_EQ(f.code, -1);
    EXPECT_STREQ(f.function, "Callvex_Open");
    EXPECT_STREQ(f.message, "Authentication failed");
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(server.actionsNamed("Login").size(), 1u);

    // A success clears the reason; a too small record is not written.
    EXPECT_EQ(Callvex_SessionGetPbxEvent(Callvex_DefaultSession()), nullptr);
    EXPECT_EQ(lastFailure().kind, CALLVEX_FAIL_NONE);
    CallvexFailure small{};
    small.size = 8;
    EXPECT_EQ(Callvex_GetLastFailure(&small), -1);
    EXPECT_EQ(Callvex_GetLastFailure(nullptr), -1);
}

// Many events in one call: a burst from the switch comes out whole and in order, the same
// records the one-at-a-time functions give; wrong arguments and closed sessions say why.
TEST(Sessions, TakingManyEventsAtOnceLosesNoneAndKeepsTheirOrder) {
    fakeami::FakeAmiServer server;
    CallvexLoginInfo info = loginFor(server.port());
    CallvexSession* s = Callvex_Open(&info, nullptr);
    ASSERT_NE(s, nullptr) << lastFailure().text;
    EXPECT_EQ(waitFor(s, EV_CONNECT_SUCCESS), "Connect Success");
    constexpr int kBurst = 3000;
    std::string burst;
    for (int i = 0; i < kBurst; ++i)
        burst += extStatus(std::to_string(100000 + i));
    ASSERT_TRUE(server.pushToMain(burst));

    std::vector<char> buffer(4096); // room for a few dozen: many calls, some of them partial
    std::vector<std::string> got;
    const intptr_t handle = Callvex_SessionGetPbxEventHandle(s);
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (got.size() < kBurst && std::chrono::steady_clock::now() < until) {
        pollfd p{static_cast<int>(handle), POLLIN, 0};
        ::poll(&p, 1, 100);
        int32_t used = 0;
        const int n = Callvex_SessionTakePbxEvents(s, buffer.data(), static_cast<int32_t>(buffer.size()), &used);
        ASSERT_GE(n, 0) << lastFailure().text;
        int32_t at = 0;
        for (int i = 0; i < n; ++i) {
            CallvexEventEntry head;
            std::memcpy(&head, buffer.data() + at, sizeof head);
            ASSERT_EQ(head.type, EV_EXTEN_STATUS);
            ASSERT_EQ(head.length, static_cast<int32_t>(sizeof(ExtensionStatusRecord)));
            ExtensionStatusRecord rec;
            std::memcpy(&rec, buffer.data() + at + sizeof head, sizeof rec);
            got.emplace_back(rec.exten);
            at += static_cast<int32_t>((sizeof head + static_cast<std::size_t>(head.length) + 1 + 7) & ~std::size_t{7});
        }
        EXPECT_EQ(at, used);
    }
    ASSERT_EQ(got.size(), static_cast<std::size_t>(kBurst));
    for (int i = 0; i < kBurst; ++i)
        ASSERT_EQ(got[i], std::to_string(100000 + i));
    int32_t used = -1;
    EXPECT_EQ(Callvex_SessionTakePbxEvents(s, buffer.data(), 4096, &used), 0);
    EXPECT_EQ(used, 0);

    EXPECT_EQ(Callvex_SessionTakePbxEvents(s, nullptr, 4096, &used), -1);
    EXPECT_EQ(lastFailure().kind, CALLVEX_FAIL_ARGUMENT);
    EXPECT_STREQ(lastFailure().function, "Callvex_SessionTakePbxEvents");
    EXPECT_EQ(Callvex_SessionTakePbxEvents(s, buffer.data(), -1, &used), -1);
    EXPECT_EQ(Callvex_SessionTakePbxEvents(s, buffer.data(), 4096, nullptr), -1);
    EXPECT_EQ(Callvex_Close(s), 0);
    EXPECT_EQ(Callvex_SessionTakePbxEvents(s, buffer.data(), 4096, &used), -1);
    EXPECT_EQ(lastFailure().kind, CALLVEX_FAIL_ARGUMENT);
}
