// The library's log file "trace.log" in the process's current folder.
#pragma once

namespace callvex {

enum class TraceLevel { Notice, Warning, Error };

// Source units as they appear in a log line: the connection code and the interface code.
inline constexpr const char* kUnitAmi = "ami.cpp";
inline constexpr const char* kUnitCallvex = "callvex.cpp";

// Appends one line "[time] LEVEL[unit:line]: message". The message is formatted into
// 4096 bytes and carries its own "\n". The file is opened and closed for every entry;
// an entry that cannot be written is dropped.
void trace(TraceLevel level, const char* unit, int line, const char* fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 4, 5)))
#endif
    ;

// The file the entries go to; tests point it elsewhere. Default "trace.log".
void setTracePath(const char* path);

} // namespace callvex

#define CVX_TRACE(level, unit, ...)                                                                          \
    ::callvex::trace(::callvex::TraceLevel::level, unit, __LINE__, __VA_ARGS__)
