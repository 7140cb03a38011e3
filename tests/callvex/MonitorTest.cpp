// callvex-monitor as a site engineer runs it, against the fake switch.
#include "FakeAmiServer.h"
#include "callvex.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;

namespace {

// The parent's view of a running monitor: its process id and the parent's ends of the two pipes,
// all -1 until spawnMonitor fills them.
struct Child {
    pid_t pid = -1;
    int in = -1;  // the monitor's standard input
    int out = -1; // its standard output
};

// Forks the monitor with its standard input and output on pipes and runs it in dir, so any file it
// writes lands there. In the child, exit code 126 means the chdir failed and 127 means the exec
// failed.
Child spawnMonitor(int port, const std::string& dir) {
    int toChild[2], fromChild[2];
    EXPECT_EQ(::pipe(toChild), 0);
    EXPECT_EQ(::pipe(fromChild), 0);
    Child c;
    c.pid = ::fork();
    if (c.pid == 0) {
        ::dup2(toChild[0], 0);
        ::dup2(fromChild[1], 1);
        ::close(toChild[1]);
        ::close(fromChild[0]);
        if (::chdir(dir.c_str()) != 0) ::_exit(126);
        const std::string p = std::to_string(port);
        ::execl(ZV_PROGRAM_DIR "/callvex-monitor", "callvex-monitor", "--host", "127.0.0.1", "--port",
                p.c_str(), "--user", "admin", "--secret", "secret", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    // The parent keeps only the write end of the input pipe and the read end of the output pipe.
    // With the child's ends closed here, a read on out returns 0 once the monitor has exited.
    c.in = toChild[1];
    c.out = fromChild[0];
    return c;
}

// Reads the monitor's output until it contains text or the time is up.
bool readUntil(int fd, std::string& seen, const std::string& text, std::chrono::milliseconds timeout = 5s) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    char buf[4096];
    while (seen.find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        fd_set set;
        FD_ZERO(&set);
        FD_SET(fd, &set);
        timeval tv{0, 50000};
        // The 50 ms select lets the deadline be checked even while the monitor prints nothing. A
        // time-out or an interrupted select just goes round the loop again.
        if (::select(fd + 1, &set, nullptr, nullptr, &tv) <= 0) continue;
        ssize_t n = ::read(fd, buf, sizeof buf);
        // A read of 0 means end of file, because the monitor has exited. The loop then stops
        // instead of polling a dead pipe until the deadline, and reports whether the text came
        // before that.
        if (n <= 0) return seen.find(text) != std::string::npos;
        seen.append(buf, static_cast<std::size_t>(n));
    }
    return true;
}

void say(const Child& c, const std::string& line) {
    // ASSERT_EQ returns only from this helper, so a short write marks the test failed but the
    // caller goes on.
    ASSERT_EQ(::write(c.in, line.data(), line.size()), (ssize_t)line.size());
}

} // namespace

// Naming the directory after the test's process id keeps parallel runs apart.
TEST(Monitor, PrintsEventsAsJsonAndRunsCommands) {
    fakeami::FakeAmiServer server;
    server.consoleOutput["core show hints"] =
        "\n    -= Registered Asterisk Dial Plan Hints =-\n   801@default : SIP/801 State:Idle  Watchers 0\n";
    const std::string dir =
        std::filesystem::temp_directory_path() / ("callvex_monitor_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    Child c = spawnMonitor(server.port(), dir);
    std::string out;
    ASSERT_TRUE(readUntil(c.out, out, "{\"type\":\"EV_CONNECT_SUCCESS\",\"text\":\"Connect Success\"}"))
        << out;
    EXPECT_NE(out.find("{\"type\":\"init\",\"result\":0}"), std::string::npos);

    // The hangup below is resolved through this Bridge event, so "hangup 801" must go out with
    // Channel SIP/801-1, which is checked once the monitor has gone.
    server.pushToMain("Event: Bridge\r\nChannel1: SIP/801-1\r\nChannel2: SIP/802-2\r\nUniqueid1: 1.1\r\n"
                      "Uniqueid2: 1.2\r\nCallerID1: 801\r\nCallerID2: 802\r\n\r\n");
    ASSERT_TRUE(readUntil(c.out, out,
                          "{\"type\":\"EV_CALL_LINK\",\"kind\":1,\"number1\":\"801\",\"number2\":\"802\"}"))
        << out;
    say(c, "hangup 801\n");
    ASSERT_TRUE(readUntil(c.out, out, "{\"type\":\"result\",\"command\":\"hangup\",\"result\":0}")) << out;
    say(c, "status\n");
    ASSERT_TRUE(readUntil(c.out, out,
                          "\"extensions\":[{\"exten\":\"801\",\"tech\":\"SIP\",\"hint\":\"SIP/801\","
                          "\"status\":0}]"))
        << out;
    // quit must end the monitor by itself with exit code 0, and waitpid reaps it.
    say(c, "quit\n");
    int status = 0;
    ::waitpid(c.pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ::close(c.in);
    ::close(c.out);
    std::filesystem::remove_all(dir);
    EXPECT_EQ(server.actionsNamed("Hangup").at(0).text, "Action: Hangup\r\nChannel: SIP/801-1\r\n\r\n");
}

namespace {

// Runs the monitor to its end with the arguments given; its exit code, output and errors.
int runMonitor(const std::vector<std::string>& args, std::string& out, std::string& err) {
    int o[2], e[2];
    EXPECT_EQ(::pipe(o), 0);
    EXPECT_EQ(::pipe(e), 0);
    // The child's standard input is closed, so every run must end without any command being read.
    const std::string dir = std::filesystem::temp_directory_path().string();
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(o[1], 1);
        ::dup2(e[1], 2);
        ::close(0);
        if (::chdir(dir.c_str()) != 0) ::_exit(126);
        std::vector<char*> argv{const_cast<char*>("callvex-monitor")};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(ZV_PROGRAM_DIR "/callvex-monitor", argv.data());
        ::_exit(127);
    }
    ::close(o[1]);
    ::close(e[1]);
    // The read stops at an empty line in the output, at end of file or after 15 s. Errors then get
    // 1 s more.
    readUntil(o[0], out, "\n\n", 15s); // to its end
    readUntil(e[0], err, "\n\n", 1s);
    ::close(o[0]);
    ::close(e[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A monitor killed by a signal gives -1, which no expected code matches.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

// Start failures exit with 10 plus the failure kind. A refused secret is reported both as JSON on
// the output and as text on the errors. An unresolvable host is an argument failure that names the
// host. --help exits 0 and an unknown option exits 2.
TEST(Monitor, SaysWhyItCouldNotStartAndExitsByKind) {
    fakeami::FakeAmiServer server;
    const std::string port = std::to_string(server.port());
    std::string out, err;
    EXPECT_EQ(runMonitor({"--host", "127.0.0.1", "--port", port, "--user", "admin", "--secret", "wrong"}, out, err),
              10 + CALLVEX_FAIL_AUTH);
    EXPECT_NE(out.find("{\"type\":\"init\",\"result\":-1,\"failure\":{\"kind\":\"auth\""), std::string::npos) << out;
    EXPECT_NE(out.find("\"message\":\"Authentication failed\""), std::string::npos) << out;
    EXPECT_NE(err.find("Authentication failed"), std::string::npos) << err;

    out.clear();
    err.clear();
    EXPECT_EQ(runMonitor({"--host", "nosuch.invalid", "--port", port, "--user", "admin", "--secret", "x"},
                         out, err),
              10 + CALLVEX_FAIL_ARGUMENT);
    EXPECT_NE(err.find("nosuch.invalid"), std::string::npos) << err;

    out.clear();
    err.clear();
    EXPECT_EQ(runMonitor({"--help"}, out, err), 0);
    EXPECT_NE(out.find("usage: callvex-monitor"), std::string::npos);
    EXPECT_EQ(runMonitor({"--bogus"}, out, err), 2);
}
