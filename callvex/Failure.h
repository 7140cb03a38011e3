// Why a call into the library failed: kept per client thread (Callvex_GetLastFailure).
// The layer that sees a failure first describes it; the layers above add nothing once a
// reason is there, so the client reads the cause, not its consequence.
#pragma once

#include "callvex.h"

#include <string>

namespace callvex {

struct Failure {
    int kind = CALLVEX_FAIL_NONE;
    int osError = 0;
    std::string text;    // what went wrong, in English
    std::string message; // the switch's "Message:" text, when it gave one
    explicit operator bool() const { return kind != CALLVEX_FAIL_NONE; }
};

// The calling thread's failure.
Failure& threadFailure();
void clearFailure();
// Records a failure on the calling thread unless one is recorded already.
void fail(int kind, std::string text, std::string message = {}, int osError = 0);
// Records f unless one is recorded already (a failure seen on another thread).
void fail(const Failure& f);

} // namespace callvex
