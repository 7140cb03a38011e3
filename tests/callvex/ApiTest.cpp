// The exported interface, through libcallvex.so itself. Callvex_Init may be called once
// per process, so each test that calls it runs alone in its process (ctest runs every
// test in its own); run in one process, the later ones are skipped.
#include "FakeAmiServer.h"
#include "callvex.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Returns true on the first call in this process and false on every later one, so a second test
// that would call Callvex_Init here skips instead.
bool claimInit() {
    static bool used = false;
    if (used) return false;
    used = true;
    return true;
}

// Runs the test in a fresh folder, where the library writes its trace.log.
class InFreshFolder : public ::testing::Test {
protected:
    // mkdtemp fills in the XXXXXX and creates the folder. Switching the working directory into it
    // makes the trace.log the library writes land there, so each test reads only its own log.
    void SetUp() override {
        char tmpl[] = "/tmp/callvex_api_XXXXXX";
        dir_ = ::mkdtemp(tmpl);
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
    }
    // The old directory is restored before the folder is removed, so the process does not stay
    // inside a deleted directory.
    void TearDown() override {
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
    }
    // The file is read again on each call, so the result holds every line written up to that
    // moment.
    std::string traceLog() const {
        std::ifstream in(dir_ + "/trace.log");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::string dir_;
    std::filesystem::path old_;
};

// The struct starts zeroed, and each snprintf writes a terminated string within its fixed field.
// Tests pass port 0 on purpose to check that Init refuses it.
CallvexLoginInfo login(int port, const char* secret = "secret") {
    CallvexLoginInfo info{};
    info.port = port;
    std::snprintf(info.host, sizeof info.host, "127.0.0.1");
    std::snprintf(info.user, sizeof info.user, "admin");
    std::snprintf(info.secret, sizeof info.secret, "%s", secret);
    return info;
}

// Polls without blocking until the deadline. An event of another type is freed and dropped, so a
// later wait can no longer see it. The loop sleeps 1 ms only when the queue is empty, so a backlog
// drains at once. It returns nullptr on timeout, and the caller frees any event it gets.
PbxEvent* waitEvent(int type, std::chrono::milliseconds timeout = 5s) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        PbxEvent* e = Callvex_GetPbxEvent();
        if (e && e->type == type) return e;
        if (e)
            Callvex_FreePbxEvent(&e);
        else
            std::this_thread::sleep_for(1ms);
    }
    return nullptr;
}

} // namespace

TEST(Exports, OnlyTheInterfaceFunctionsAreExported) {
    // ZV_PROGRAM_DIR must expand to a string literal, because it is joined into the command at
    // compile time. stderr is merged into the pipe, and a failing nm shows up in pclose's status.
    const std::string cmd = "nm -D --defined-only '" ZV_PROGRAM_DIR "/libcallvex.so' 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::set<std::string> names;
    std::array<char, 512> line;
    // Each line reads "address kind name" and is split on whitespace.
    while (std::fgets(line.data(), line.size(), p)) {
        std::istringstream in(line.data());
        std::string addr, kind, name;
        in >> addr >> kind >> name;
        if (kind == "A") // version nodes of the linker, not code or data
            continue;
        names.insert(name);
    }
    ASSERT_EQ(::pclose(p), 0);
    const std::set<std::string> expected = {"Callvex_CloseConference",
                                            "Callvex_Free",
                                            "Callvex_FreePbxEvent",
                                            "Callvex_GetExtensionsStatus",
                                            "Callvex_GetPbxEvent",
                                            "Callvex_HangupCall",
                                            "Callvex_Init",
                                            "Callvex_JoinConference",
                                            "Callvex_KickConferenceParticipants",
                                            "Callvex_OriginateCall",
                                            "Callvex_RedirectCall",
                                            "Callvex_SendDTMF",
                                            "Callvex_SpyCall",
                                            "Callvex_StartRecordCall",
                                            "Callvex_StopRecordCall",
                                            "Callvex_GetPbxEventHandle",
                                            "Callvex_WaitPbxEvent",
                                            "Callvex_InitWithOptions",
                                            "Callvex_GetLastFailure",
                                            "Callvex_End",
                                            "Callvex_Open",
                                            "Callvex_Close",
                                            "Callvex_DefaultSession",
                                            "Callvex_SessionGetPbxEvent",
                                            "Callvex_SessionWaitPbxEvent",
                                            "Callvex_SessionGetPbxEventHandle",
                                            "Callvex_SessionGetExtensionsStatus",
                                            "Callvex_SessionOriginateCall",
                                            "Callvex_SessionSpyCall",
                                            "Callvex_SessionRedirectCall",
                                            "Callvex_SessionSendDTMF",
                                            "Callvex_SessionHangupCall",
                                            "Callvex_SessionStartRecordCall",
                                            "Callvex_SessionStopRecordCall",
                                            "Callvex_SessionJoinConference",
                                            "Callvex_SessionKickConferenceParticipants",
                                            "Callvex_SessionCloseConference",
                                            "Callvex_SessionSendAction",
                                            "Callvex_SessionSetRawEvents",
                                            "Callvex_SessionTakePbxEvents"};
    // Comparing sets ignores order. Any extra exported symbol, or any of these 40 that is missing,
    // fails the test.
    EXPECT_EQ(names, expected);
}

TEST(Api, EmptyQueueGivesNull) {
    EXPECT_EQ(Callvex_GetPbxEvent(), nullptr);
}

// The handle is polled as a file descriptor. The result is true only when poll reports the one
// descriptor readable within timeoutMs.
bool handleReady(int timeoutMs) {
    pollfd p{static_cast<int>(Callvex_GetPbxEventHandle()), POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) == 1 && (p.revents & POLLIN);
}

// Before Init, a wait of 0 returns at once, and a wait of 50 must block the full 50 ms. The handle
// already exists, is the same on a second call and stays unreadable.
TEST(Api, WaitingBeforeInitRunsOutAndTheHandleStaysQuiet) {
    EXPECT_EQ(Callvex_WaitPbxEvent(0), nullptr);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Callvex_WaitPbxEvent(50), nullptr);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
    const intptr_t handle = Callvex_GetPbxEventHandle();
    ASSERT_NE(handle, CALLVEX_NO_HANDLE);
    EXPECT_EQ(Callvex_GetPbxEventHandle(), handle);
    EXPECT_FALSE(handleReady(50));
}

TEST(Api, FreeFunctionsAcceptNull) {
    // With a null pointer-to-pointer, FreePbxEvent gives -1 while Callvex_Free gives 0. A pointer
    // to a null pointer gives 0 from both.
    EXPECT_EQ(Callvex_FreePbxEvent(nullptr), -1);
    PbxEvent* none = nullptr;
    EXPECT_EQ(Callvex_FreePbxEvent(&none), 0);
    void* block = nullptr;
    EXPECT_EQ(Callvex_Free(&block), 0);
    EXPECT_EQ(Callvex_Free(nullptr), 0);
}

// Each command returns -1 before Init. The status query instead returns 0, with the list still
// null and the count 0.
TEST(Api, CommandsBeforeInitFail) {
    char name[128];
    EXPECT_EQ(Callvex_HangupCall("801"), -1);
    EXPECT_EQ(Callvex_OriginateCall("801", "802", ""), -1);
    EXPECT_EQ(Callvex_CloseConference("300"), -1);
    EXPECT_EQ(Callvex_StartRecordCall("801", "x", name), -1);
    ExtensionStatusRecord* list = nullptr;
    int32_t count = 0;
    EXPECT_EQ(Callvex_GetExtensionsStatus(&list, &count), 0);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(count, 0);
}

TEST_F(InFreshFolder, InitRefusesPortZeroWithoutConnecting) {
    if (!claimInit()) GTEST_SKIP() << "Callvex_Init was already called in this process";
    fakeami::FakeAmiServer server;
    CallvexLoginInfo info = login(0);
    EXPECT_EQ(Callvex_Init(nullptr), -1);
    EXPECT_EQ(Callvex_Init(&info), -1);
    // This pause gives a connection attempt time to show up in connectionsAccepted if the library
    // made one.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(server.connectionsAccepted(), 0);
    const std::string log = traceLog();
    // Both failures must be logged: one ERROR from ami.cpp and one from callvex.cpp.
    EXPECT_NE(log.find("] ERROR[ami.cpp:"), std::string::npos);
    EXPECT_NE(log.find("]: invaild param\n"), std::string::npos);
    EXPECT_NE(log.find("] ERROR[callvex.cpp:"), std::string::npos);
    EXPECT_NE(log.find("]: InitAMI failed\n"), std::string::npos);
}

TEST_F(InFreshFolder, WrongSecretFailsInit) {
    if (!claimInit()) GTEST_SKIP() << "Callvex_Init was already called in this process";
    fakeami::FakeAmiServer server;
    // The fake server rejects this secret, so the login reply refuses and Init returns -1.
    CallvexLoginInfo info = login(server.port(), "wrong");
    EXPECT_EQ(Callvex_Init(&info), -1);
    const std::string log = traceLog();
    EXPECT_NE(log.find("ERROR[ami.cpp:"), std::string::npos);
    EXPECT_NE(log.find("]: AMIConn failed,Please Check user name and password!\n"), std::string::npos);
    EXPECT_NE(log.find("]: InitAMI failed\n"), std::string::npos);
}

TEST_F(InFreshFolder, RefusedPortFailsInitAtOnceWithItsReason) {
    if (!claimInit()) GTEST_SKIP() << "Callvex_Init was already called in this process";
    int port;
    {
        // Destroying the server at the end of this block closes the port, so connecting to it is
        // refused.
        fakeami::FakeAmiServer closed; // a port on which nothing listens any more
        port = closed.port();
    }
    CallvexLoginInfo info = login(port);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Callvex_Init(&info), -1);
    // Init must fail within 2 s rather than keep retrying a refused port.
    EXPECT_LE(std::chrono::steady_clock::now() - start, 2s);
    CallvexFailure f{};
    // size carries the caller's struct size into Callvex_GetLastFailure, which fills the kind,
    // errno, function and text.
    f.size = sizeof f;
    EXPECT_EQ(Callvex_GetLastFailure(&f), CALLVEX_FAIL_NETWORK);
    EXPECT_EQ(f.osError, ECONNREFUSED);
    EXPECT_STREQ(f.function, "Callvex_Init");
    EXPECT_NE(std::string(f.text).find("Connection refused"), std::string::npos) << f.text;
    EXPECT_NE(traceLog().find("]: AMIConn failed, Please Check the param and PBX settings!\n"),
              std::string::npos);
    EXPECT_EQ(Callvex_End(), 0);
}

// The issue an integrator met: a wrong secret, then the right one, in one process; then the
// session ended and started again with the same process.
TEST_F(InFreshFolder, WrongThenRightSecretThenEndAndInitAgain) {
    if (!claimInit()) GTEST_SKIP() << "Callvex_Init was already called in this process";
    fakeami::FakeAmiServer server;
    CallvexLoginInfo info = login(server.port(), "wrong");
    EXPECT_EQ(Callvex_Init(&info), -1);
    CallvexFailure f{};
    f.size = sizeof f;
    EXPECT_EQ(Callvex_GetLastFailure(&f), CALLVEX_FAIL_AUTH);
    EXPECT_STREQ(f.message, "Authentication failed");
    // A failed Init still queues an EV_CONNECT_REFUSED event with the server's reason.
    PbxEvent* e = waitEvent(EV_CONNECT_REFUSED);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->data, "Login refused: Authentication failed");
    Callvex_FreePbxEvent(&e);

    info = login(server.port());
    ASSERT_EQ(Callvex_Init(&info), 0);
    // A successful Init resets the last failure to none.
    EXPECT_EQ(Callvex_GetLastFailure(&f), CALLVEX_FAIL_NONE);
    e = waitEvent(EV_CONNECT_SUCCESS);
    ASSERT_NE(e, nullptr);
    Callvex_FreePbxEvent(&e);
    const intptr_t handle = Callvex_GetPbxEventHandle();

    EXPECT_EQ(Callvex_End(), 0);
    // End logs off. A command after End fails until the next Init.
    EXPECT_TRUE(server.waitForAction("Logoff"));
    EXPECT_EQ(Callvex_HangupCall("801"), -1);
    ASSERT_EQ(Callvex_Init(&info), 0);
    // The event handle stays the same across End and a new Init, so a client can keep polling one
    // descriptor.
    EXPECT_EQ(Callvex_GetPbxEventHandle(), handle);
    e = waitEvent(EV_CONNECT_SUCCESS);
    ASSERT_NE(e, nullptr);
    Callvex_FreePbxEvent(&e);
    // Three logins: the refused one, the accepted one and the one after End.
    EXPECT_EQ(server.actionsNamed("Login").size(), 3u);
    EXPECT_EQ(Callvex_End(), 0);
}

TEST_F(InFreshFolder, EventsAndCommandsEndToEnd) {
    if (!claimInit()) GTEST_SKIP() << "Callvex_Init was already called in this process";
    fakeami::FakeAmiServer server;
    CallvexLoginInfo info = login(server.port());
    ASSERT_EQ(Callvex_Init(&info), 0);
    PbxEvent* e = waitEvent(EV_CONNECT_SUCCESS);
    ASSERT_NE(e, nullptr);
    // The connect event's data is "Connect Success", 15 bytes plus a terminator at index 15.
    // FreePbxEvent also sets the caller's pointer to null.
    EXPECT_EQ(e->length, 15);
    EXPECT_STREQ(e->data, "Connect Success");
    EXPECT_EQ(e->data[15], '\0');
    EXPECT_EQ(Callvex_FreePbxEvent(&e), 0);
    EXPECT_EQ(e, nullptr);

    ASSERT_TRUE(
        server.pushToMain("Event: Bridge\r\nChannel1: SIP/801-1\r\nChannel2: SIP/802-2\r\n"
                          "Uniqueid1: 1.1\r\nUniqueid2: 1.2\r\nCallerID1: 801\r\nCallerID2: 802\r\n\r\n"
                          "Event: Reload\r\n\r\n"));
    // The Bridge was pushed before the Reload, so it is waited for first. Waiting for the Reload
    // first would drop the link event in waitEvent.
    e = waitEvent(EV_CALL_LINK);
    ASSERT_NE(e, nullptr);
    // The link event carries a CallLinkRecord as binary data, not text.
    ASSERT_EQ(e->length, static_cast<int32_t>(sizeof(CallLinkRecord)));
    auto* link = reinterpret_cast<CallLinkRecord*>(e->data);
    EXPECT_EQ(link->kind, CALLVEX_LINK_LINKED);
    EXPECT_STREQ(link->number1, "801");
    Callvex_FreePbxEvent(&e);
    e = waitEvent(EV_PBX_RELOAD);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->length, 6);
    Callvex_FreePbxEvent(&e);

    // 802 is known from the Bridge event's Channel2, SIP/802-2, which the Hangup action then
    // names. 803 appeared in no event, so hanging it up fails with -1.
    EXPECT_EQ(Callvex_HangupCall("802"), 0);
    EXPECT_EQ(Callvex_HangupCall("803"), -1);
    ASSERT_TRUE(server.waitForAction("Hangup"));
    EXPECT_EQ(server.actionsNamed("Hangup")[0].text, "Action: Hangup\r\nChannel: SIP/802-2\r\n\r\n");

    // Dropping the main connection must give an interrupted event, then a success event once the
    // library logs in again.
    server.dropMain();
    e = waitEvent(EV_CONNECT_INTERRUPTED);
    ASSERT_NE(e, nullptr);
    Callvex_FreePbxEvent(&e);
    e = waitEvent(EV_CONNECT_SUCCESS);
    ASSERT_NE(e, nullptr);
    Callvex_FreePbxEvent(&e);
    EXPECT_NE(traceLog().find("]: ami socket close, try to connect comm every 5 seconds\n"),
              std::string::npos);
}

// A client that waits instead of polling: the handle wakes it for each event and stays
// quiet while the session idles; a reconnection comes as its two events.
TEST_F(InFreshFolder, EventsArriveThroughTheWaitAndTheHandle) {
    if (!claimInit()) GTEST_SKIP() << "Callvex_Init was already called in this process";
    fakeami::FakeAmiServer server;
    CallvexLoginInfo info = login(server.port());
    ASSERT_EQ(Callvex_Init(&info), 0);
    PbxEvent* e = Callvex_WaitPbxEvent(5000);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->type, EV_CONNECT_SUCCESS);
    Callvex_FreePbxEvent(&e);
    // Waiting for CoreShowChannels lets the startup traffic finish before the handle is checked
    // for staying quiet.
    ASSERT_TRUE(server.waitForAction("CoreShowChannels"));
    EXPECT_FALSE(handleReady(300));

    ASSERT_TRUE(server.pushToMain("Event: Reload\r\nModule: All\r\n\r\n"));
    ASSERT_TRUE(handleReady(5000));
    e = Callvex_GetPbxEvent();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->type, EV_PBX_RELOAD);
    Callvex_FreePbxEvent(&e);
    // Taking the only queued event clears the handle's readiness.
    EXPECT_FALSE(handleReady(0));

    server.dropMain(); // the library logs in again after 5 s
    std::vector<int> types;
    // Each wait of 10 s covers the 5 s reconnect delay. A timeout breaks the loop, leaving fewer
    // than two types, which fails the check.
    while (types.size() < 2) {
        e = Callvex_WaitPbxEvent(10000);
        if (!e) break;
        types.push_back(e->type);
        Callvex_FreePbxEvent(&e);
    }
    EXPECT_EQ(types, (std::vector<int>{EV_CONNECT_INTERRUPTED, EV_CONNECT_SUCCESS}));
}
