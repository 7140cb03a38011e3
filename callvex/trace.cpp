/*
 * Writes the library's log entries. Each call formats a printf-style message, stamps it with the
 * local time, and appends one line to the file at a shared path, which setTracePath can change at
 * any time. One mutex guards both the path and the write, so entries from different threads are
 * never interleaved.
 */
#include "trace.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

namespace callvex {

namespace {
std::mutex gPathMutex;
std::string& tracePath() {
    // A relative path, so the file lands in the process's current folder.
    static std::string path = "trace.log";
    return path;
}
const char* levelName(TraceLevel level) {
    switch (level) {
    case TraceLevel::Notice:
        return "NOTICE";
    case TraceLevel::Warning:
        return "WARNING";
    case TraceLevel::Error:
        return "ERROR";
    }
    return "ERROR";
}
} // namespace

void setTracePath(const char* path) {
    std::lock_guard<std::mutex> lock(gPathMutex);
    // A null path restores the default.
    tracePath() = path ? path : "trace.log";
}

void trace(TraceLevel level, const char* unit, int line, const char* fmt, ...) {
    char message[4096];
    va_list args;
    va_start(args, fmt);
    // Longer messages are cut to 4095 bytes, and the buffer always stays terminated.
    std::vsnprintf(message, sizeof message, fmt, args);
    va_end(args);

    char stamp[64];
    std::time_t now = std::time(nullptr);
    std::tm local{};
#if defined(_WIN32)
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %I:%M:%S", &local);

    std::lock_guard<std::mutex> lock(gPathMutex); // one whole line per entry
    std::FILE* f = std::fopen(tracePath().c_str(), "a");
    if (!f) return;
    std::fprintf(f, "[%s] %s[%s:%d]: %s", stamp, levelName(level), unit, line, message);
    std::fclose(f);
}

} // namespace callvex
