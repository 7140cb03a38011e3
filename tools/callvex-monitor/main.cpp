// callvex-monitor --host IP --port N --user U (--secret S | --secret-file FILE)
//                 [--transport tcp|tls] [--ca FILE] [--server-name NAME] [--cert FILE]
//                 [--key FILE] [--login auto|plain|challenge]
//
// Prints every event of the switch as one JSON object per line on standard output and
// reads commands from standard input, one per line (see "help"). Results of commands
// are printed as JSON objects too, so the output can be read by people and scripts.
#include "callvex.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#if !defined(_WIN32)
#include <cerrno>
#include <poll.h>
#include <unistd.h>
#endif

namespace {

std::mutex gOut;

void emit(const std::string& json) {
    std::lock_guard<std::mutex> lock(gOut);
    std::fwrite(json.data(), 1, json.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// A JSON string of a fixed-size field (up to its first NUL).
std::string str(const char* text, std::size_t width = std::string::npos) {
    std::string out = "\"";
    for (std::size_t i = 0; i < width && text[i] != '\0'; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7f) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", c);
            out += esc;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}
#define FIELD(rec, f) (std::string("\"" #f "\":") + str((rec).f, sizeof((rec).f)))

std::string eventJson(const PbxEvent& e) {
    std::ostringstream o;
    auto fits = [&](std::size_t size) { return e.data && e.length == static_cast<int32_t>(size); };
    switch (e.type) {
    case EV_CONNECT_SUCCESS:
    case EV_CONNECT_INTERRUPTED:
    case EV_CONNECT_REFUSED:
    case EV_PBX_RELOAD: {
        const char* name = e.type == EV_CONNECT_SUCCESS       ? "EV_CONNECT_SUCCESS"
                           : e.type == EV_CONNECT_INTERRUPTED ? "EV_CONNECT_INTERRUPTED"
                           : e.type == EV_CONNECT_REFUSED     ? "EV_CONNECT_REFUSED"
                                                              : "EV_PBX_RELOAD";
        o << "{\"type\":\"" << name << "\",\"text\":" << str(e.data ? e.data : "") << "}";
        break;
    }
    case EV_EXTEN_STATUS:
        if (fits(sizeof(ExtensionStatusRecord))) {
            const auto& r = *reinterpret_cast<const ExtensionStatusRecord*>(e.data);
            o << "{\"type\":\"EV_EXTEN_STATUS\"," << FIELD(r, exten) << "," << FIELD(r, tech) << ","
              << FIELD(r, hint) << ",\"status\":" << r.status << "}";
        }
        break;
    case EV_CALL_LINK:
        if (fits(sizeof(CallLinkRecord))) {
            const auto& r = *reinterpret_cast<const CallLinkRecord*>(e.data);
            o << "{\"type\":\"EV_CALL_LINK\",\"kind\":" << r.kind << "," << FIELD(r, number1) << ","
              << FIELD(r, number2) << "}";
        }
        break;
    case EV_CALL_CDR:
        if (fits(sizeof(CdrRecord))) {
            const auto& r = *reinterpret_cast<const CdrRecord*>(e.data);
            o << "{\"type\":\"EV_CALL_CDR\"," << FIELD(r, accountCode) << "," << FIELD(r, source) << ","
              << FIELD(r, destination) << "," << FIELD(r, channel) << "," << FIELD(r, destinationChannel)
              << "," << FIELD(r, startTime) << "," << FIELD(r, answerTime) << "," << FIELD(r, endTime) << ","
              << FIELD(r, duration) << "," << FIELD(r, billableSeconds) << "," << FIELD(r, disposition) << ","
              << FIELD(r, userField) << "}";
        }
        break;
    case EV_CALL_DIAL:
        if (fits(sizeof(DialRecord))) {
            const auto& r = *reinterpret_cast<const DialRecord*>(e.data);
            o << "{\"type\":\"EV_CALL_DIAL\"," << FIELD(r, caller) << "," << FIELD(r, callee) << ","
              << FIELD(r, kind) << "}";
        }
        break;
    }
    if (o.tellp() == 0) o << "{\"type\":" << e.type << ",\"length\":" << e.length << "}";
    return o.str();
}

const char* kindName(int kind) {
    switch (kind) {
    case CALLVEX_FAIL_AUTH: return "auth";
    case CALLVEX_FAIL_NETWORK: return "network";
    case CALLVEX_FAIL_TIMEOUT: return "timeout";
    case CALLVEX_FAIL_TLS: return "tls";
    case CALLVEX_FAIL_REFUSED: return "refused";
    case CALLVEX_FAIL_ARGUMENT: return "argument";
    case CALLVEX_FAIL_NO_CALL: return "no-call";
    case CALLVEX_FAIL_UNAVAILABLE: return "unavailable";
    default: return "none";
    }
}

// The reason of the calling thread's last failure; read right after the call that failed.
CallvexFailure lastFailure() {
    CallvexFailure f{};
    f.size = sizeof f;
    Callvex_GetLastFailure(&f);
    return f;
}

// ,"failure":{...} for a failure, else nothing.
std::string failureJson(const CallvexFailure& f) {
    if (f.kind == CALLVEX_FAIL_NONE) return "";
    return ",\"failure\":{\"kind\":\"" + std::string(kindName(f.kind)) + "\",\"code\":" + std::to_string(f.code) +
           ",\"osError\":" + std::to_string(f.osError) + "," + FIELD(f, function) + "," + FIELD(f, message) + "," +
           FIELD(f, text) + "}";
}

void result(const std::string& command, int code, const std::string& extra, const CallvexFailure& failure) {
    emit("{\"type\":\"result\",\"command\":" + str(command.c_str()) + ",\"result\":" + std::to_string(code) +
         extra + failureJson(failure) + "}");
}

void printStatus() {
    ExtensionStatusRecord* list = nullptr;
    int32_t count = 0;
    int rc = Callvex_GetExtensionsStatus(&list, &count);
    const CallvexFailure failure = lastFailure();
    std::string items = ",\"count\":" + std::to_string(count) + ",\"extensions\":[";
    for (int32_t i = 0; list && i < count; ++i) {
        const ExtensionStatusRecord& r = list[i];
        items += std::string(i ? "," : "") + "{" + FIELD(r, exten) + "," + FIELD(r, tech) + "," +
                 FIELD(r, hint) + ",\"status\":" + std::to_string(r.status) + "}";
    }
    Callvex_Free(reinterpret_cast<void**>(&list));
    result("status", rc, items + "]", failure);
}

const char* kHelp =
    "commands: status | originate CALLER NUMBER [IP] | hangup EXT | redirect EXT NUMBER | "
    "dtmf EXT DIGITS | spy EXT LISTENER MODE | record-start EXT LABEL | record-stop EXT LABEL | "
    "join ROOM EXT MODE | kick ROOM WHO | close ROOM | quit";

// Runs one command line; false on "quit".
bool runCommand(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string s; in >> s;)
        w.push_back(s);
    if (w.empty()) return true;
    const std::string& c = w[0];
    auto arg = [&](std::size_t i) { return i < w.size() ? w[i].c_str() : ""; };
    auto num = [&](std::size_t i) { return i < w.size() ? std::atoi(w[i].c_str()) : 0; };
    if (c == "quit" || c == "exit") return false;
    // The reason is read right after the call, before anything else calls the library.
    auto done = [&](int rc, const std::string& extra = "") { result(c, rc, extra, lastFailure()); };
    if (c == "status")
        printStatus();
    else if (c == "originate")
        done(Callvex_OriginateCall(arg(1), arg(2), arg(3)));
    else if (c == "hangup")
        done(Callvex_HangupCall(arg(1)));
    else if (c == "redirect")
        done(Callvex_RedirectCall(arg(1), arg(2)));
    else if (c == "dtmf")
        done(Callvex_SendDTMF(arg(1), arg(2)));
    else if (c == "spy")
        done(Callvex_SpyCall(arg(1), arg(2), num(3)));
    else if (c == "record-start") {
        char name[128] = {};
        const int rc = Callvex_StartRecordCall(arg(1), arg(2), name);
        done(rc, ",\"file\":" + str(name, sizeof name));
    } else if (c == "record-stop")
        done(Callvex_StopRecordCall(arg(1), arg(2)));
    else if (c == "join")
        done(Callvex_JoinConference(arg(1), arg(2), num(3)));
    else if (c == "kick")
        done(Callvex_KickConferenceParticipants(arg(1), arg(2)));
    else if (c == "close")
        done(Callvex_CloseConference(arg(1)));
    else
        emit("{\"type\":\"error\",\"message\":" + str(("unknown command; " + std::string(kHelp)).c_str()) +
             "}");
    return true;
}

int usage(std::FILE* out = stderr) {
    std::fprintf(
        out,
        "usage: callvex-monitor --host IP --port N --user U (--secret S | --secret-file FILE)\n"
        "         [--transport tcp|tls] [--ca FILE] [--server-name NAME] [--cert FILE] [--key FILE]\n"
        "         [--login auto|plain|challenge]\n%s\n",
        kHelp);
    return out == stderr ? 2 : 0;
}

// The first line of a file (a secret kept out of the command line, which others can read).
bool readFirstLine(const char* path, char* out, std::size_t size) {
    std::FILE* f = std::fopen(path, "r");
    if (!f) return false;
    const bool ok = std::fgets(out, static_cast<int>(size), f) != nullptr;
    std::fclose(f);
    out[std::strcspn(out, "\r\n")] = '\0';
    return ok;
}

// Runs the command lines of standard input until its end or "quit", printing the events as they
// come.
void serve() {
#if defined(_WIN32)
    // Events: a thread sleeps in the library's wait; its limit lets it see the end of input.
    std::atomic<bool> done{false};
    std::thread events([&] {
        while (!done) {
            if (PbxEvent* e = Callvex_WaitPbxEvent(1000)) {
                emit(eventJson(*e));
                Callvex_FreePbxEvent(&e);
            }
        }
    });
    for (std::string line; std::getline(std::cin, line);)
        if (!runCommand(line)) break;
    // Let the events of the last command come in before leaving.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    done = true;
    events.join();
#else
    // One thread sleeps until a command line or an event comes: standard input and the
    // library's event handle in one poll.
    const int events = static_cast<int>(Callvex_GetPbxEventHandle());
    std::string input;
    bool reading = true;
    auto drain = [] {
        while (PbxEvent* e = Callvex_GetPbxEvent()) {
            emit(eventJson(*e));
            Callvex_FreePbxEvent(&e);
        }
    };
    while (reading) {
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {events, POLLIN, 0}};
        if (::poll(fds, events >= 0 ? 2 : 1, events >= 0 ? -1 : 5) < 0 && errno != EINTR) break;
        drain();
        if (!fds[0].revents) continue;
        char buf[4096];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) break;
        input.append(buf, static_cast<std::size_t>(n));
        for (std::size_t nl; reading && (nl = input.find('\n')) != std::string::npos;) {
            std::string line = input.substr(0, nl);
            input.erase(0, nl + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            reading = runCommand(line);
        }
    }
    if (reading && !input.empty()) runCommand(input); // a last line without its line end
    // Let the events of the last command come in before leaving.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    while (std::chrono::steady_clock::now() < until) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (PbxEvent* e = Callvex_WaitPbxEvent(static_cast<int32_t>(left.count()) + 1)) {
            emit(eventJson(*e));
            Callvex_FreePbxEvent(&e);
        }
    }
#endif
}

} // namespace

int main(int argc, char** argv) {
    CallvexLoginInfo info{};
    CallvexOptions options{};
    options.size = sizeof options;
    std::string ca, serverName, cert, key;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return usage(stdout);
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string opt = argv[i];
        const char* v = argv[i + 1];
        if (opt == "--host")
            std::snprintf(info.host, sizeof info.host, "%s", v);
        else if (opt == "--port")
            info.port = std::atoi(v);
        else if (opt == "--user")
            std::snprintf(info.user, sizeof info.user, "%s", v);
        else if (opt == "--secret")
            std::snprintf(info.secret, sizeof info.secret, "%s", v);
        else if (opt == "--secret-file") {
            if (!readFirstLine(v, info.secret, sizeof info.secret)) return usage();
        } else if (opt == "--transport" && (std::strcmp(v, "tcp") == 0 || std::strcmp(v, "tls") == 0))
            options.transport = std::strcmp(v, "tls") == 0 ? CALLVEX_TRANSPORT_TLS : CALLVEX_TRANSPORT_TCP;
        else if (opt == "--login" && std::strcmp(v, "auto") == 0)
            options.login = CALLVEX_LOGIN_AUTO;
        else if (opt == "--login" && std::strcmp(v, "plain") == 0)
            options.login = CALLVEX_LOGIN_PLAIN;
        else if (opt == "--login" && std::strcmp(v, "challenge") == 0)
            options.login = CALLVEX_LOGIN_CHALLENGE;
        else if (opt == "--ca")
            ca = v;
        else if (opt == "--server-name")
            serverName = v;
        else if (opt == "--cert")
            cert = v;
        else if (opt == "--key")
            key = v;
        else
            return usage();
    }
    options.caFile = ca.c_str();
    options.serverName = serverName.c_str();
    options.certFile = cert.c_str();
    options.keyFile = key.c_str();
    if (argc % 2 == 0 || info.port <= 0 || !info.host[0] || !info.user[0] || !info.secret[0]) return usage();

    const int rc = Callvex_InitWithOptions(&info, &options);
    const CallvexFailure failure = lastFailure();
    emit("{\"type\":\"init\",\"result\":" + std::to_string(rc) + failureJson(failure) + "}");
    if (rc != 0) {
        // One exit code per kind of failure, so that scripts can tell a wrong secret from a
        // switch that is down: 10 + the kind (11 auth ... 18 unavailable).
        std::fprintf(stderr, "callvex-monitor: %s (%s)\n", failure.text, kindName(failure.kind));
        return 10 + failure.kind;
    }

    serve();
    return 0;
}
