// callvex_win_tests: drives callvex.dll through its import library, over loopback,
// against the fake switch of fake-ami-host (which runs outside this process and is
// steered through its control port).
//
//   callvex_win_tests <scenario> <AMI port> <control port>
//
// Scenarios, each in a process of its own because Callvex_Init runs once per process:
//   api          the functions before Callvex_Init, and Callvex_Init's argument checks
//   refused      a wrong secret
//   unreachable  nothing listens on the port
//   session      login, events, commands on the main and on temporary connections,
//                keepalive, loss of the main connection and reconnection
// Prints one line per check and last "N passed, N failed"; exit code 0 when none failed.
// trace.log is read from the current folder.
#include "../ControlCodec.h"
#include "Checks.h"
#include "callvex.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

using checks::check;

// Shows line ends and other control bytes of a text in a failure message.
std::string shown(const std::string& text) {
    // Wraps the encoded text in quotes: every byte outside '!'..'~' and the backslash become \xHH,
    // so "a b\r\n" is shown as "a\x20b\x0D\x0A".
    std::string out = "\"";
    out += ctlcodec::encode(text);
    out += "\"";
    return out;
}

// Returns the check's result, so callers can go on only when it held.
bool expectText(const std::string& name, const std::string& got, const std::string& want) {
    return check(got == want, name, "got " + shown(got) + ", want " + shown(want));
}

bool expectInt(const std::string& name, long long got, long long want) {
    return check(got == want, name, "got " + std::to_string(got) + ", want " + std::to_string(want));
}

// The control connection to fake-ami-host.
class Control {
public:
    // A blocking TCP connection to the control port on loopback; on failure the socket stays set
    // and is closed by the destructor.
    bool open(int port) {
        socket_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        if (socket_ == INVALID_SOCKET) return false;
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<u_short>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return ::connect(socket_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~Control() {
        if (socket_ != INVALID_SOCKET) ::closesocket(socket_);
    }

    // One request, its answer line; "" when the host did not answer.
    std::string request(const std::string& line) {
        // The request is sent in one call and a short send counts as no answer; bytes read past
        // the first line end stay in pending_ and serve the next request.
        const std::string out = line + "\n";
        if (::send(socket_, out.data(), static_cast<int>(out.size()), 0) != static_cast<int>(out.size()))
            return {};
        for (;;) {
            std::size_t eol = pending_.find('\n');
            if (eol != std::string::npos) {
                std::string answer = pending_.substr(0, eol);
                pending_.erase(0, eol + 1);
                return answer;
            }
            char buf[4096];
            int n = ::recv(socket_, buf, sizeof buf, 0);
            // The host closed the connection or recv failed: the answer is "", which every caller
            // treats as a failure.
            if (n <= 0) return {};
            pending_.append(buf, static_cast<std::size_t>(n));
        }
    }

    bool ok(const std::string& line) { return request(line) == "ok"; }

    // "ok N" answers.
    int number(const std::string& line) {
        // Gives -1 for any answer that is not "ok N", such as "error" or "", so checks against an
        // expected count fail instead of reading a wrong number.
        std::vector<std::string> w = ctlcodec::words(request(line));
        return w.size() == 2 && w[0] == "ok" ? std::atoi(w[1].c_str()) : -1;
    }

    // The bytes are encoded so that spaces and line ends travel as a single word of the request.
    bool push(const std::string& bytes) { return ok("push " + ctlcodec::encode(bytes)); }

    bool waitAction(const std::string& name, int count, int timeoutMs) {
        // The host answers "ok" when the actions have arrived and "timeout" otherwise.
        return ok("wait " + name + " " + std::to_string(count) + " " + std::to_string(timeoutMs));
    }

    struct Action {
        bool found = false;
        int connection = 0;
        std::string text;
    };
    // The host answers "ok <connection> <encoded text>" or "none"; on anything else found stays
    // false, with connection 0 and an empty text.
    Action action(const std::string& name, int index) {
        Action a;
        std::vector<std::string> w = ctlcodec::words(request("action " + name + " " + std::to_string(index)));
        if (w.size() == 3 && w[0] == "ok" && ctlcodec::decode(w[2], a.text)) {
            a.found = true;
            a.connection = std::atoi(w[1].c_str());
        }
        return a;
    }

private:
    SOCKET socket_ = INVALID_SOCKET;
    std::string pending_;
};

// snprintf cuts each text to its field and always ends it with a zero byte.
CallvexLoginInfo loginInfo(int port, const char* secret = "secret") {
    CallvexLoginInfo info{};
    info.port = port;
    std::snprintf(info.host, sizeof info.host, "127.0.0.1");
    std::snprintf(info.user, sizeof info.user, "admin");
    std::snprintf(info.secret, sizeof info.secret, "%s", secret);
    return info;
}

// The next event, waiting up to timeout; null when none came.
PbxEvent* nextEvent(std::chrono::milliseconds timeout = 5s) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        if (PbxEvent* e = Callvex_GetPbxEvent()) return e;
        if (Clock::now() >= deadline) return nullptr;
        std::this_thread::sleep_for(5ms);
    }
}

// Takes the next event and checks its type and length; the caller frees it.
PbxEvent* expectEvent(const std::string& name, int type, int length, std::chrono::milliseconds timeout = 5s) {
    // On a wrong type or length the event is freed here, so the caller gets either a matching
    // event to free or null.
    PbxEvent* e = nextEvent(timeout);
    if (!check(e != nullptr, name + " arrives")) return nullptr;
    bool ok = check(e->type == type && e->length == length && e->data != nullptr, name + " type and length",
                    "type " + std::to_string(e->type) + ", length " + std::to_string(e->length));
    if (!ok) {
        Callvex_FreePbxEvent(&e);
        return nullptr;
    }
    return e;
}

void expectTextEvent(const std::string& name, int type, const char* text,
                     std::chrono::milliseconds timeout = 5s) {
    // The length expected is the text's length, and the data must hold exactly those bytes
    // followed by a zero byte.
    const int length = static_cast<int>(std::strlen(text));
    PbxEvent* e = expectEvent(name, type, length, timeout);
    if (!e) return;
    expectText(name + " text", std::string(e->data, static_cast<std::size_t>(e->length)), text);
    check(e->data[length] == '\0', name + " text is followed by a zero byte");
    // Freeing through the library must both give 0 and set the caller's pointer to null.
    check(Callvex_FreePbxEvent(&e) == 0 && e == nullptr, name + " freed by Callvex_FreePbxEvent");
}

template <class T> T record(const PbxEvent* e) {
    // Copies sizeof(T) bytes into a zero-initialised record; callers first check the event's exact
    // length through expectEvent.
    T rec{};
    std::memcpy(&rec, e->data, sizeof rec);
    return rec;
}

std::string readFile(const char* path) {
    // Read in binary mode so CR LF reaches the parser as written; a missing file gives an empty
    // string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool fileExists(const char* path) {
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

// The folder of this program (and of callvex.dll), with a trailing backslash.
std::string programFolder() {
    char path[MAX_PATH];
    // With no module handle this gives the program's own path; the folder is what precedes the
    // last backslash or slash, and is empty when there is none.
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, n);
    return folder.substr(0, folder.find_last_of("\\/") + 1);
}

// One line of trace.log, cut into the parts of "[time] LEVEL[unit:line]: message".
struct TraceLine {
    // end keeps the line ending that was cut off the message, "\r\n" or "\n".
    std::string time, level, unit, message, end;
    int line = 0;
};

bool isDigits(const std::string& s, std::size_t from, std::size_t count) {
    // A range that runs past the end of the text is not digits; a count of zero is.
    if (from + count > s.size()) return false;
    for (std::size_t i = from; i < from + count; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

// False when the line does not have the format; the time must read "YYYY-MM-DD hh:mm:ss"
// on a 12-hour clock.
bool parseTraceLine(const std::string& text, TraceLine& out) {
    // The prefix is '[' at 0, nineteen time characters at 1 to 19, ']' at 20 and a blank at 21, so
    // a line needs at least 22 characters.
    if (text.size() < 22 || text[0] != '[' || text[20] != ']' || text[21] != ' ') return false;
    out.time = text.substr(1, 19);
    const std::string& t = out.time;
    if (!isDigits(t, 0, 4) || t[4] != '-' || !isDigits(t, 5, 2) || t[7] != '-' || !isDigits(t, 8, 2) ||
        t[10] != ' ' || !isDigits(t, 11, 2) || t[13] != ':' || !isDigits(t, 14, 2) || t[16] != ':' ||
        !isDigits(t, 17, 2))
        return false;
    const int hour = std::atoi(t.substr(11, 2).c_str());
    // Hours 00 and 13 to 23 are rejected because the time must be on a 12-hour clock.
    if (hour < 1 || hour > 12) return false;
    // The level is the text from position 22 to the next '[', the unit runs from there to the
    // first ':', and the number ends at "]: "; for "ERROR[ami.cpp:42]: text" that is ERROR,
    // ami.cpp, 42.
    std::size_t open = text.find('[', 22);
    std::size_t colon = open == std::string::npos ? open : text.find(':', open);
    std::size_t close = colon == std::string::npos ? colon : text.find("]: ", colon);
    if (close == std::string::npos) return false;
    out.level = text.substr(22, open - 22);
    out.unit = text.substr(open + 1, colon - open - 1);
    // isDigits accepts a count of zero, so the second test is what rejects an empty line number as
    // in "[ami.cpp:]: ".
    if (!isDigits(text, colon + 1, close - colon - 1) || close == colon + 1) return false;
    out.line = std::atoi(text.substr(colon + 1, close - colon - 1).c_str());
    out.message = text.substr(close + 3);
    // CR LF is tried before a bare LF; a line with no line end, such as an unterminated last line,
    // does not have the format.
    if (out.message.size() >= 2 && out.message.compare(out.message.size() - 2, 2, "\r\n") == 0)
        out.end = "\r\n";
    else if (!out.message.empty() && out.message.back() == '\n')
        out.end = "\n";
    else
        return false;
    // The message is kept without its line end, which is what findTrace compares against.
    out.message.resize(out.message.size() - out.end.size());
    return true;
}

// Every line of trace.log in the current folder; a malformed line fails a check.
std::vector<TraceLine> traceLines() {
    std::vector<TraceLine> lines;
    // The file is read afresh on each call, so callers call again to see lines written since.
    const std::string log = readFile("trace.log");
    std::size_t pos = 0;
    while (pos < log.size()) {
        std::size_t eol = log.find('\n', pos);
        // Each piece keeps its '\n'; the piece after the last line end runs to the end of the file
        // and fails the format check.
        std::string text = log.substr(pos, eol == std::string::npos ? std::string::npos : eol + 1 - pos);
        pos = eol == std::string::npos ? log.size() : eol + 1;
        TraceLine line;
        if (check(parseTraceLine(text, line),
                  "trace.log line has the format \"[time] LEVEL[unit:line]: text\"", shown(text)))
            lines.push_back(line);
    }
    return lines;
}

// Index of the first line at or after from with this level, unit and message; -1 if none.
int findTrace(const std::vector<TraceLine>& lines, const char* level, const char* unit, const char* message,
              int from = 0) {
    // The message must match whole; starting from a later index lets callers require one line to
    // follow another.
    for (int i = from; i < static_cast<int>(lines.size()); ++i)
        if (lines[i].level == level && lines[i].unit == unit && lines[i].message == message) return i;
    return -1;
}

void expectTrace(const std::vector<TraceLine>& lines, const char* level, const char* unit,
                 const char* message) {
    check(findTrace(lines, level, unit, message) >= 0,
          std::string("trace.log has ") + level + "[" + unit + "] \"" + message + "\"");
}

// trace.log is a Windows text file: every line ends with CR LF.
void expectLineEnds(const std::vector<TraceLine>& lines) {
    // Holds the last ending that is not CR LF; no lines at all also fails the check.
    std::string other;
    for (const TraceLine& l : lines)
        if (l.end != "\r\n") other = l.end;
    check(!lines.empty() && other.empty(), "trace.log lines end with CR LF",
          lines.empty() ? "no lines" : "a line ends with " + shown(other));
}

// ------------------------------------------------------------------ scenarios ---

void scenarioApi(Control& control) {
    check(Callvex_GetPbxEvent() == nullptr, "Callvex_GetPbxEvent on an empty queue gives null");
    // A null argument gives -1, while a pointer to a null event pointer gives 0.
    expectInt("Callvex_FreePbxEvent(null) gives -1", Callvex_FreePbxEvent(nullptr), -1);
    PbxEvent* none = nullptr;
    expectInt("Callvex_FreePbxEvent of a null pointer gives 0", Callvex_FreePbxEvent(&none), 0);
    void* block = nullptr;
    expectInt("Callvex_Free of a null pointer gives 0", Callvex_Free(&block), 0);
    expectInt("Callvex_Free(null) gives 0", Callvex_Free(nullptr), 0);

    char fileName[128] = "unchanged";
    expectInt("Callvex_HangupCall before Callvex_Init fails", Callvex_HangupCall("801"), -1);
    expectInt("Callvex_OriginateCall before Callvex_Init fails", Callvex_OriginateCall("801", "802", ""), -1);
    expectInt("Callvex_CloseConference before Callvex_Init fails", Callvex_CloseConference("300"), -1);
    expectInt("Callvex_StartRecordCall before Callvex_Init fails",
              Callvex_StartRecordCall("801", "x", fileName), -1);
    ExtensionStatusRecord* list = nullptr;
    int32_t count = 0;
    // Before Callvex_Init this gives 0 and must not touch the outputs, which stay null and zero.
    expectInt("Callvex_GetExtensionsStatus before Callvex_Init gives 0",
              Callvex_GetExtensionsStatus(&list, &count), 0);
    check(list == nullptr && count == 0,
          "Callvex_GetExtensionsStatus before Callvex_Init leaves the outputs");

    // The waits before Callvex_Init: nothing comes, and the handle stays unsignalled.
    const auto waited = Clock::now();
    // A zero wait returns at once; the 50 ms wait is checked against 45 ms to allow for timer
    // granularity.
    check(Callvex_WaitPbxEvent(0) == nullptr && Callvex_WaitPbxEvent(50) == nullptr,
          "Callvex_WaitPbxEvent before Callvex_Init runs out with null");
    check(Clock::now() - waited >= 45ms, "Callvex_WaitPbxEvent(50) waits its 50 ms");
    // The handle exists before Callvex_Init and is the same one on every call.
    const intptr_t handle = Callvex_GetPbxEventHandle();
    check(handle != CALLVEX_NO_HANDLE && Callvex_GetPbxEventHandle() == handle,
          "Callvex_GetPbxEventHandle gives one HANDLE every time");
    check(WaitForSingleObject(reinterpret_cast<HANDLE>(handle), 50) == WAIT_TIMEOUT,
          "the event HANDLE is not signalled while nothing is queued");

    // This runs before the other refused inits, because they create trace.log and the absence
    // check would then fail.
    expectInt("Callvex_Init(null) fails", Callvex_Init(nullptr), -1);
    check(!fileExists("trace.log"), "Callvex_Init(null) writes no log line");

    // Each record below is valid except for one field, so each refusal has a single cause.
    const int port = 1; // never connected to: every one of these is refused before that
    CallvexLoginInfo zeroPort = loginInfo(0);
    CallvexLoginInfo noHost = loginInfo(port);
    noHost.host[0] = '\0';
    CallvexLoginInfo noUser = loginInfo(port);
    noUser.user[0] = '\0';
    CallvexLoginInfo noSecret = loginInfo(port);
    noSecret.secret[0] = '\0';
    expectInt("Callvex_Init with port 0 fails", Callvex_Init(&zeroPort), -1);
    expectInt("Callvex_Init with an empty host fails", Callvex_Init(&noHost), -1);
    expectInt("Callvex_Init with an empty user fails", Callvex_Init(&noUser), -1);
    expectInt("Callvex_Init with an empty secret fails", Callvex_Init(&noSecret), -1);
    // A pause before asking the host how many connections it accepted.
    std::this_thread::sleep_for(100ms);
    expectInt("no connection was opened for invalid login info", control.number("accepted"), 0);

    std::vector<TraceLine> lines = traceLines();
    // Four refused inits at two lines each make eight lines; the pair order is checked on the
    // first.
    expectInt("trace.log has two lines per refused Callvex_Init", static_cast<long long>(lines.size()), 8);
    int first = findTrace(lines, "ERROR", "ami.cpp", "invaild param");
    check(first >= 0 && findTrace(lines, "ERROR", "callvex.cpp", "InitAMI failed", first + 1) == first + 1,
          "trace.log has ERROR[ami.cpp] \"invaild param\" then ERROR[callvex.cpp] \"InitAMI failed\"");
    expectLineEnds(lines);
    check(!fileExists((programFolder() + "trace.log").c_str()),
          "trace.log is written in the current folder, not in the folder of the DLL");

    // This build has no TLS: asking for it is refused before any connection, and says why.
    CallvexLoginInfo valid = loginInfo(port);
    // Only size and transport are set; the other options stay zero.
    CallvexOptions tls{};
    tls.size = sizeof tls;
    tls.transport = CALLVEX_TRANSPORT_TLS;
    expectInt("Callvex_InitWithOptions with TLS fails in the Windows build", Callvex_InitWithOptions(&valid, &tls),
              -1);
    std::this_thread::sleep_for(100ms);
    expectInt("no connection was opened for TLS", control.number("accepted"), 0);
    lines = traceLines();
    int tlsLine = findTrace(lines, "ERROR", "ami.cpp", "TLS is not available in this build");
    check(tlsLine >= 0 && findTrace(lines, "ERROR", "callvex.cpp", "InitAMI failed", tlsLine + 1) == tlsLine + 1,
          "trace.log has ERROR[ami.cpp] \"TLS is not available in this build\" then \"InitAMI failed\"");
}

void scenarioRefused(Control& control, int amiPort) {
    CallvexLoginInfo info = loginInfo(amiPort, "wrong");
    const auto start = Clock::now();
    // A wrong secret must end init with -1 well before a 10 s wait.
    expectInt("Callvex_Init with a wrong secret fails", Callvex_Init(&info), -1);
    check(Clock::now() - start < 5s, "a refused login ends Callvex_Init without waiting the 10 s");
    Control::Action login = control.action("Login", 0);
    // The Login action the switch got, byte for byte.
    expectText("login action as sent", login.text,
               "Action: Login\r\nUsername: admin\r\nSecret: wrong\r\n\r\n");

    std::vector<TraceLine> lines = traceLines();
    int first = findTrace(lines, "ERROR", "ami.cpp", "AMIConn failed,Please Check user name and password!");
    check(first >= 0 && findTrace(lines, "ERROR", "callvex.cpp", "InitAMI failed", first + 1) == first + 1,
          "trace.log has the refused-login line, then \"InitAMI failed\"");

    CallvexFailure f{};
    // size is filled in before the call, as for the options record.
    f.size = sizeof f;
    // The kind of failure comes back as the result, and the message holds the switch's own words.
    expectInt("the reason is a refused login", Callvex_GetLastFailure(&f), CALLVEX_FAIL_AUTH);
    expectText("with the switch's words", f.message, "Authentication failed");

    // Exactly one event: the refusal, with nothing queued after it.
    PbxEvent* e = nextEvent(1s);
    check(e != nullptr && e->type == EV_CONNECT_REFUSED, "EV_CONNECT_REFUSED after a refused login");
    Callvex_FreePbxEvent(&e);
    e = Callvex_GetPbxEvent();
    check(e == nullptr, "no EV_CONNECT_SUCCESS after a refused login");
    Callvex_FreePbxEvent(&e);
    expectInt("commands fail after a refused login", Callvex_HangupCall("801"), -1);
    // A count of one shows the refused secret was not sent again.
    expectInt("no second login with the refused secret", control.number("count Login"), 1);
}

void scenarioUnreachable(Control& control) {
    // The host binds a loopback port and closes it at once, so a connection to it is refused
    // quickly rather than timing out.
    const int port = control.number("closedport");
    if (!check(port > 0, "a closed loopback port")) return;
    CallvexLoginInfo info = loginInfo(port);
    const auto start = Clock::now();
    expectInt("Callvex_Init on a closed port fails", Callvex_Init(&info), -1);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    check(took <= 5000, "Callvex_Init tells a refused connection without waiting the 10 s",
          std::to_string(took) + " ms");
    CallvexFailure f{};
    f.size = sizeof f;
    expectInt("the reason is the network", Callvex_GetLastFailure(&f), CALLVEX_FAIL_NETWORK);
    // The system's error code for the refused connection is passed on as nonzero.
    check(f.osError != 0, "with the system's error", std::to_string(f.osError));
    std::vector<TraceLine> lines = traceLines();
    int first =
        findTrace(lines, "ERROR", "ami.cpp", "AMIConn failed, Please Check the param and PBX settings!");
    check(first >= 0 && findTrace(lines, "ERROR", "callvex.cpp", "InitAMI failed", first + 1) == first + 1,
          "trace.log has the no-connection line, then \"InitAMI failed\"");
}

std::string hintLine(const char* exten, const char* device, const char* state) {
    // Fixed widths as in a hint listing: %-20.20s pads and cuts the device and state to exactly 20
    // characters.
    char line[256];
    std::snprintf(line, sizeof line, "   %20s@%-20.20s: %-20.20s  State:%-15.15s Watchers %2d\n", exten,
                  "default", device, state, 0);
    return line;
}

void scenarioSession(Control& control, int amiPort) {
    // 801 is in use, 802 is idle with two devices joined by '&'; the status list later expects
    // them in reverse order.
    const std::string hints =
        "\n    -= Registered Asterisk Dial Plan Hints =-\n" + hintLine("801", "SIP/801", "InUse") +
        hintLine("802", "SIP/802&IAX2/802", "Idle") + "----------------\n- 2 hints registered\n";
    // Both texts are encoded so that the command's blanks and the listing's line ends stay single
    // words.
    check(control.ok("console " + ctlcodec::encode("core show hints") + " " + ctlcodec::encode(hints)),
          "fake switch takes the hint listing");

    // Login and the first event.
    CallvexLoginInfo info = loginInfo(amiPort);
    const auto start = Clock::now();
    // Nothing after this can run without a session, so a failed init ends the scenario.
    if (!expectInt("Callvex_Init gives 0", Callvex_Init(&info), 0)) return;
    check(Clock::now() - start < 5s, "Callvex_Init returns once the main connection is up");
    std::vector<TraceLine> lines = traceLines();
    expectTrace(lines, "NOTICE", "ami.cpp", "ami socket connect successful");
    expectInt("trace.log has only the connect line", static_cast<long long>(lines.size()), 1);

    Control::Action login = control.action("Login", 0);
    expectText("login action as sent", login.text,
               "Action: Login\r\nUsername: admin\r\nSecret: secret\r\n\r\n");
    check(control.waitAction("CoreShowChannels", 1, 5000), "CoreShowChannels sent");
    Control::Action channels = control.action("CoreShowChannels", 0);
    expectText("CoreShowChannels as sent", channels.text, "Action: CoreShowChannels\r\n\r\n");
    // The Login's connection is remembered as the main connection and later commands are compared
    // with it.
    expectInt("CoreShowChannels goes out on the main connection", channels.connection, login.connection);
    const int mainConnection = login.connection;

    expectTextEvent("EV_CONNECT_SUCCESS", EV_CONNECT_SUCCESS, "Connect Success");
    // The wait gives any stray event time to arrive before the queue is checked empty.
    std::this_thread::sleep_for(100ms); // the reply to CoreShowChannels carries no event
    PbxEvent* stray = Callvex_GetPbxEvent();
    check(stray == nullptr, "no further event after the login");
    Callvex_FreePbxEvent(&stray);

    // Events: one write with five blocks, one of them outside context "default".
    const std::string burst =
        "Event: ExtensionStatus\r\nPrivilege: call,all\r\nExten: 801\r\nContext: default\r\nHint: SIP/801\r\n"
        "Status: 1\r\n\r\n"
        "Event: ExtensionStatus\r\nPrivilege: call,all\r\nExten: 7001\r\nContext: parkedcalls\r\nHint: "
        "park:7001\r\n"
        "Status: 0\r\n\r\n"
        "Event: Bridge\r\nPrivilege: call,all\r\nBridgestate: Link\r\nBridgetype: core\r\n"
        "Channel1: SIP/801-00000001\r\nChannel2: SIP/802-00000002\r\nUniqueid1: 1700000000.1\r\n"
        "Uniqueid2: 1700000000.2\r\nCallerID1: 801\r\nCallerID2: 802\r\n\r\n"
        "Event: Cdr\r\nAccountCode: \r\nSource: 801\r\nDestination: 802\r\nChannel: SIP/801-00000001\r\n"
        "DestinationChannel: SIP/802-00000002\r\nStartTime: 2026-01-01 10:00:00\r\nAnswerTime: \r\n"
        "EndTime: 2026-01-01 10:00:05\r\nDuration: 5\r\nBillableSeconds: 0\r\nDisposition: NO ANSWER\r\n"
        "UserField: \r\n\r\n"
        "Event: Reload\r\nPrivilege: system,all\r\nModule: All\r\n\r\n";
    // Five blocks in one write yield four events: the status of 801, the link, the CDR and the
    // reload; 7001 in context parkedcalls gives none.
    check(control.push(burst), "fake switch sends a burst of events");
    // The lengths are exact; a record only arrives here when its length matched.
    if (PbxEvent* e = expectEvent("EV_EXTEN_STATUS", EV_EXTEN_STATUS, 92)) {
        auto r = record<ExtensionStatusRecord>(e);
        check(std::strcmp(r.exten, "801") == 0 && std::strcmp(r.tech, "SIP") == 0 &&
                  std::strcmp(r.hint, "SIP/801") == 0 && r.status == 1,
              "EV_EXTEN_STATUS record", std::string(r.exten) + " " + r.tech + " " + r.hint);
        Callvex_FreePbxEvent(&e);
    }
    if (PbxEvent* e = expectEvent("EV_CALL_LINK", EV_CALL_LINK, 260)) {
        auto r = record<CallLinkRecord>(e);
        check(r.kind == 1 && std::strcmp(r.number1, "801") == 0 && std::strcmp(r.number2, "802") == 0,
              "EV_CALL_LINK links 801 and 802", std::to_string(r.kind) + " " + r.number1 + " " + r.number2);
        Callvex_FreePbxEvent(&e);
    }
    if (PbxEvent* e = expectEvent("EV_CALL_CDR", EV_CALL_CDR, 672)) {
        auto r = record<CdrRecord>(e);
        check(std::strcmp(r.source, "801") == 0 &&
                  std::strcmp(r.destinationChannel, "SIP/802-00000002") == 0 &&
                  std::strcmp(r.duration, "5") == 0 && std::strcmp(r.disposition, "NO ANSWER") == 0 &&
                  std::strcmp(r.userField, "Internal") == 0,
              "EV_CALL_CDR record", std::string(r.source) + " " + r.destinationChannel + " " + r.userField);
        Callvex_FreePbxEvent(&e);
    }
    expectTextEvent("EV_PBX_RELOAD", EV_PBX_RELOAD, "Reload");

    // Waiting instead of polling: the HANDLE is signalled exactly while an event is queued,
    // and Callvex_WaitPbxEvent sleeps until one comes.
    HANDLE ready = reinterpret_cast<HANDLE>(Callvex_GetPbxEventHandle());
    // Everything has been taken, so the handle must be reset.
    check(WaitForSingleObject(ready, 0) == WAIT_TIMEOUT,
          "the event HANDLE is not signalled when all is taken");
    check(control.push("Event: Reload\r\nPrivilege: system,all\r\nModule: All\r\n\r\n"),
          "fake switch sends a Reload");
    check(WaitForSingleObject(ready, 5000) == WAIT_OBJECT_0, "the event HANDLE is signalled for it");
    // The handle is already signalled, so a zero wait must return the event.
    if (PbxEvent* e = Callvex_WaitPbxEvent(0)) {
        check(e->type == EV_PBX_RELOAD, "Callvex_WaitPbxEvent takes it");
        Callvex_FreePbxEvent(&e);
    } else {
        check(false, "Callvex_WaitPbxEvent takes it");
    }
    check(WaitForSingleObject(ready, 0) == WAIT_TIMEOUT, "and the HANDLE is reset once it is taken");
    // The push comes 100 ms after the wait begins, so Callvex_WaitPbxEvent must block and then
    // wake; the thread is joined before control is used again from this thread.
    std::thread later([&] {
        std::this_thread::sleep_for(100ms);
        control.push("Event: Reload\r\nPrivilege: system,all\r\nModule: All\r\n\r\n");
    });
    PbxEvent* woken = Callvex_WaitPbxEvent(5000);
    later.join();
    check(woken && woken->type == EV_PBX_RELOAD, "Callvex_WaitPbxEvent wakes for an event that comes later");
    Callvex_FreePbxEvent(&woken);

    // A command on the main connection, with its exact text.
    expectInt("Callvex_HangupCall(801) gives 0", Callvex_HangupCall("801"), 0);
    check(control.waitAction("Hangup", 1, 5000), "Hangup sent");
    Control::Action hangup = control.action("Hangup", 0);
    // The channel is Channel1 of the Bridge event pushed earlier, which linked 801 to 802.
    expectText("Hangup as sent", hangup.text, "Action: Hangup\r\nChannel: SIP/801-00000001\r\n\r\n");
    expectInt("Hangup goes out on the main connection", hangup.connection, mainConnection);
    // 899 appears in no bridged call, so there is no channel to hang up.
    expectInt("Callvex_HangupCall for an extension in no call fails", Callvex_HangupCall("899"), -1);

    // DTMF: one PlayDTMF per digit, in order, on the main connection.
    expectInt("Callvex_SendDTMF(802) gives 0", Callvex_SendDTMF("802", "5#"), 0);
    // PlayDTMF actions 0 and 1 must be 5 and then #, both on 802's channel from the same Bridge
    // event.
    Control::Action five = control.action("PlayDTMF", 0);
    Control::Action hash = control.action("PlayDTMF", 1);
    expectText("first PlayDTMF as sent", five.text,
               "Action: PlayDTMF\r\nChannel: SIP/802-00000002\r\nDigit: 5\r\n\r\n");
    expectText("second PlayDTMF as sent", hash.text,
               "Action: PlayDTMF\r\nChannel: SIP/802-00000002\r\nDigit: #\r\n\r\n");
    check(five.found && five.connection == mainConnection && hash.connection == mainConnection,
          "PlayDTMF goes out on the main connection");
    check(!control.action("SendDTMF", 0).found, "no SendDTMF action is sent");
    // The failed hangup of 899 sent nothing, so only one Hangup reached the switch.
    expectInt("only one Hangup reached the switch", control.number("count Hangup"), 1);

    // The status list: allocated by the library, freed through it.
    ExtensionStatusRecord* list = nullptr;
    int32_t count = 0;
    expectInt("Callvex_GetExtensionsStatus gives 0", Callvex_GetExtensionsStatus(&list, &count), 0);
    if (expectInt("two extensions listed", count, 2) && check(list != nullptr, "the list is there")) {
        // The first record is 802, the last hint line; its tech is "SIP/IAX" for the hint
        // "SIP/802&IAX2/802".
        check(std::strcmp(list[0].exten, "802") == 0 && std::strcmp(list[0].tech, "SIP/IAX") == 0 &&
                  std::strcmp(list[0].hint, "SIP/802&IAX2/802") == 0 && list[0].status == 0,
              "first record is the last line listed (802, SIP/IAX, idle)",
              std::string(list[0].exten) + " " + list[0].tech + " " + list[0].hint);
        check(std::strcmp(list[1].exten, "801") == 0 && std::strcmp(list[1].tech, "SIP") == 0 &&
                  list[1].status == 1,
              "second record is 801, SIP, in use");
    }
    // Callvex_Free takes the pointer's address so it can set it to null.
    expectInt("Callvex_Free of the list gives 0", Callvex_Free(reinterpret_cast<void**>(&list)), 0);
    check(list == nullptr, "Callvex_Free sets the pointer to null");

    // Keepalive on the main connection.
    check(control.waitAction("Ping", 1, 5000), "keepalive Ping within 5 s");
    Control::Action ping = control.action("Ping", 0);
    expectText("Ping as sent", ping.text, "Action: Ping\r\nParameters: None\r\n\r\n");
    expectInt("Ping goes out on the main connection", ping.connection, mainConnection);

    // Loss of the main connection while the switch takes no new connection: the first
    // attempt fails, the next comes 5 s later.
    check(control.ok("pause") && control.ok("drop"),
          "fake switch closes the main connection and refuses new ones");
    // pause makes the switch accept and close new connections, so the first reconnection attempt
    // fails.
    expectTextEvent("EV_CONNECT_INTERRUPTED", EV_CONNECT_INTERRUPTED, "Connect Interrupted", 3s);
    // The moment of the loss, from which the gap to the next success is measured.
    const auto lost = Clock::now();
    expectInt("Callvex_CloseConference while the main connection is down fails",
              Callvex_CloseConference("300"), -1);
    // After 500 ms the first attempt has met the paused switch, so the next success must come from
    // the later attempt.
    std::this_thread::sleep_for(500ms); // the first attempt is refused by now
    check(control.ok("resume"), "fake switch takes connections again");
    expectTextEvent("EV_CONNECT_SUCCESS after the loss", EV_CONNECT_SUCCESS, "Connect Success", 9s);
    const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lost).count();
    // The gap must fall between 4000 and 8000 ms around the 5 s retry; a success right after
    // resume would be too early.
    check(gap >= 4000 && gap <= 8000, "a failed attempt is followed by the next one about 5 s later",
          std::to_string(gap) + " ms");

    lines = traceLines();
    // The loss must be logged as a WARNING and a new connect line must follow it.
    int warning =
        findTrace(lines, "WARNING", "ami.cpp", "ami socket close, try to connect comm every 5 seconds");
    check(warning >= 0 &&
              findTrace(lines, "NOTICE", "ami.cpp", "ami socket connect successful", warning + 1) > 0,
          "trace.log has the WARNING of the loss, then a new connect line");
    expectLineEnds(lines);

    // The new main connection carries the commands.
    const int commandsBefore = control.number("count Command");
    // A MeetMe switch answers the kick with no output; an unknown command is a refusal.
    check(control.ok("console " + ctlcodec::encode("meetme kick 300 all") + " " + ctlcodec::encode("\n")),
          "console answer for the kick set");
    expectInt("Callvex_CloseConference(300) gives 0", Callvex_CloseConference("300"), 0);
    // Earlier Command actions, such as the hint listing request, are counted in commandsBefore, so
    // the kick is the action at index commandsBefore.
    check(control.waitAction("Command", commandsBefore + 1, 5000), "console command sent");
    Control::Action kick = control.action("Command", commandsBefore);
    expectText("CloseConference as sent", kick.text,
               "Action: Command\r\ncommand: meetme kick 300 all\r\n\r\n");
    const int logins = control.number("count Login");
    // The last Login is the one of the reconnection, so its connection is the new main connection.
    Control::Action newMain = control.action("Login", logins - 1);
    check(kick.connection == newMain.connection && kick.connection != mainConnection,
          "it goes out on the new main connection");
}

} // namespace

int main(int argc, char** argv) {
    // Unbuffered, so each check line reaches standard output as it is printed.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    // Exit code 2 marks a setup problem rather than failed checks, whose result comes from
    // checks::summary.
    if (argc != 4) {
        std::fprintf(stderr,
                     "usage: callvex_win_tests api|refused|unreachable|session <AMI port> <control port>\n");
        return 2;
    }
    const std::string scenario = argv[1];
    const int amiPort = std::atoi(argv[2]);
    const int controlPort = std::atoi(argv[3]);

    WSADATA wsa{};
    // Windows Sockets must be started before the control socket is opened.
    if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) {
        std::fprintf(stderr, "callvex_win_tests: no Windows Sockets\n");
        return 2;
    }
    Control control;
    // Every scenario reads counts and actions from the host, so none runs without the control
    // connection.
    if (!control.open(controlPort)) {
        std::fprintf(stderr, "callvex_win_tests: no control connection on port %d\n", controlPort);
        return 2;
    }

    if (scenario == "api")
        scenarioApi(control);
    else if (scenario == "refused")
        scenarioRefused(control, amiPort);
    else if (scenario == "unreachable")
        scenarioUnreachable(control);
    else if (scenario == "session")
        scenarioSession(control, amiPort);
    else {
        std::fprintf(stderr, "callvex_win_tests: unknown scenario %s\n", scenario.c_str());
        return 2;
    }

    // The result is the summary's: 0 when no check failed.
    return checks::summary();
}
