/*
 * Keeps one Failure per thread; both fail overloads write only into an empty record, so the first
 * reason stays until clearFailure resets it.
 */
#include "Failure.h"

#include <utility>

namespace callvex {

Failure& threadFailure() {
    thread_local Failure failure;
    return failure;
}

void clearFailure() {
    threadFailure() = Failure{};
}

void fail(int kind, std::string text, std::string message, int osError) {
    Failure& f = threadFailure();
    if (f) return;
    f.kind = kind;
    f.text = std::move(text);
    f.message = std::move(message);
    f.osError = osError;
}

void fail(const Failure& f) {
    if (!threadFailure()) threadFailure() = f;
}

} // namespace callvex
