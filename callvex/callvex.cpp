// The exported functions: thin forwarders to the sessions' Engines. The fifteen act on the
// default session; the Callvex_Session... functions on the session named.
#include "callvex.h"

#include "Engine.h"
#include "Failure.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace {

using callvex::Engine;
using EnginePtr = std::shared_ptr<Engine>;

// The default session's Engine, constructed on first use; its destructor (at unload)
// stops the library's threads before the queue and lists go away.
Engine& defaultEngine() {
#if defined(_WIN32)
    // Windows ends the other threads before it unloads the DLL at process exit; joining them
    // then would wait forever. After Callvex_Init the DLL stays loaded (Socket_win.cpp pins it).
    static Engine* instance = new Engine;
    // The pointer is never deleted, so the Engine's destructor, which calls stop() and joins the
    // threads, does not run at process exit.
    return *instance;
#else
    // Destroyed during static destruction. Its destructor calls stop(), which joins the
    // connection, keepalive, dispatch and lookup threads.
    static Engine instance;
    return instance;
#endif
}

// Session values are odd numbers, never addresses, and never used twice: a closed session's
// value stays unknown for good. 1 is the default session.
constexpr std::uintptr_t kDefaultSession = 1;

// Holds every session opened with Callvex_Open, keyed by its value. One mutex guards both next and
// open, so a value is taken and recorded in one step. next starts at 3 and grows by 2, so the
// values run 3, 5, 7 and the default session's 1 never enters the map.
struct Registry {
    std::mutex mutex;
    std::uintptr_t next = kDefaultSession + 2;
    std::map<std::uintptr_t, EnginePtr> open;
};

// Built on first call, as defaultEngine() is. On Windows the heap object is never deleted, so the
// map is not destroyed when the library unloads.
Registry& registry() {
#if defined(_WIN32)
    static Registry* instance = new Registry; // as defaultEngine()
    return *instance;
#else
    static Registry instance;
    return instance;
#endif
}

// The handle is the session value itself cast to a pointer, not the address of anything. find and
// Callvex_Close cast it back and look it up. The first successful Callvex_Open returns 3, the next
// 5.
CallvexSession* toHandle(std::uintptr_t id) {
    return reinterpret_cast<CallvexSession*>(id);
}

// The Engine of a session, kept alive while the call runs (a Close meanwhile only stops it).
EnginePtr find(CallvexSession* session) {
    const auto id = reinterpret_cast<std::uintptr_t>(session);
    // An aliasing shared_ptr with an empty owner: it points at the default Engine but owns and
    // counts nothing. Callers can hold it like a registry entry, and the Engine is never deleted
    // through it.
    if (id == kDefaultSession) return EnginePtr(EnginePtr{}, &defaultEngine());
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.open.find(id);
    if (it != r.open.end()) return it->second;
    // Null, an even value, a value never issued and a closed session's value all end here. The
    // caller gets an empty pointer and a recorded failure.
    callvex::fail(CALLVEX_FAIL_ARGUMENT, "unknown or closed session");
    return {};
}

// Clears the calling thread's failure on entry and completes it on return.
class Call {
public:
    // Constructed first in each exported function, so Callvex_GetLastFailure reports only the
    // latest call on this thread.
    explicit Call(const char* function) : function_(function) { callvex::clearFailure(); }
    // result is a failure when it is not 0 (commands) or when failed is set (pointers).
    int done(int result) {
        // A result of 0 wipes any failure recorded by inner steps. Any other result is returned
        // unchanged, and gets a generic reason if none was recorded.
        finish(result, result != 0);
        return result;
    }
    template <class T>
    T* done(T* result, int code = -1) {
        // A null result counts as a failure only when a reason was recorded, so an empty queue
        // returning null is not an error. code stays -1 here, and finish clears only when code is
        // 0, so a non-null result leaves an inner failure in place.
        finish(code, result == nullptr && callvex::threadFailure());
        return result;
    }
    intptr_t doneHandle(intptr_t handle) {
        // Failure is judged only by CALLVEX_NO_HANDLE. As with pointers, code -1 keeps any
        // recorded failure on success.
        finish(-1, handle == CALLVEX_NO_HANDLE);
        return handle;
    }

private:
    // With nothing recorded, done(CALLVEX_ERR_TIMEOUT) gives kind CALLVEX_FAIL_TIMEOUT and the
    // switch-did-not-answer text, and done(-1) gives CALLVEX_FAIL_UNAVAILABLE with "failed". A
    // reason set by inner code is kept; only the function and code are added.
    void finish(int code, bool failed) {
        callvex::Failure& f = callvex::threadFailure();
        if (!failed) {
            if (f.kind != CALLVEX_FAIL_NONE && code == 0) f = callvex::Failure{};
            return;
        }
        if (!f) {
            f.kind = code == CALLVEX_ERR_TIMEOUT ? CALLVEX_FAIL_TIMEOUT : CALLVEX_FAIL_UNAVAILABLE;
            f.text = code == CALLVEX_ERR_TIMEOUT ? "the switch did not answer in time" : "failed";
        }
        // Kept in thread_locals apart from the failure. Callvex_GetLastFailure reads them only
        // while a failure is set, so a stale name or code never shows after the failure is
        // cleared.
        failedFunction() = function_;
        failedCode() = code;
    }
    const char* function_;

public:
    // Per thread, like the failure itself, so threads calling in parallel each see their own last
    // failing function.
    static std::string& failedFunction() {
        thread_local std::string name;
        return name;
    }
    static int& failedCode() {
        thread_local int code = 0;
        return code;
    }
};

// Copies at most size-1 bytes and zero-fills the rest, so the result is always terminated and none
// of the buffer's old bytes remain. With size 8 and text "connection", the result is "connect"
// followed by one zero byte. size must be at least 1.
void copyText(char* out, std::size_t size, const std::string& text) {
    const std::size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(out, text.data(), n);
    std::memset(out + n, 0, size - n);
}

} // namespace

extern "C" {

CALLVEX_API int CALLVEX_CALL Callvex_Init(const CallvexLoginInfo* info) {
    Call call("Callvex_Init");
    // Unlike Callvex_Open, a failed init is not followed by stop, so the connection thread may go
    // on trying. A later Callvex_Init restarts a session that is not logged in.
    return call.done(defaultEngine().init(info));
}

CALLVEX_API PbxEvent* CALLVEX_CALL Callvex_GetPbxEvent(void) {
    Call call("Callvex_GetPbxEvent");
    // A null result with no failure recorded means nothing was queued.
    return call.done(defaultEngine().queue().take());
}

CALLVEX_API PbxEvent* CALLVEX_CALL Callvex_WaitPbxEvent(int32_t timeoutMs) {
    Call call("Callvex_WaitPbxEvent");
    return call.done(defaultEngine().queue().wait(timeoutMs));
}

CALLVEX_API intptr_t CALLVEX_CALL Callvex_GetPbxEventHandle(void) {
    Call call("Callvex_GetPbxEventHandle");
    // On failure the reason is recorded before doneHandle, so the specific text, not the generic
    // one, reaches the caller.
    callvex::net::Signal handle = defaultEngine().queue().handle();
    if (handle == callvex::net::kNoSignal) callvex::fail(CALLVEX_FAIL_UNAVAILABLE, "no event handle could be made");
    return call.doneHandle(handle == callvex::net::kNoSignal ? CALLVEX_NO_HANDLE : static_cast<intptr_t>(handle));
}

// Takes the address of the caller's pointer so it can be set to null after release.
CALLVEX_API int CALLVEX_CALL Callvex_FreePbxEvent(PbxEvent** event) {
    Call call("Callvex_FreePbxEvent");
    if (!event) {
        callvex::fail(CALLVEX_FAIL_ARGUMENT, "event is NULL");
        return call.done(-1);
    }
    callvex::EventQueue::releaseEvent(*event);
    *event = nullptr;
    return call.done(0);
}

CALLVEX_API int CALLVEX_CALL Callvex_Free(void** block) {
    Call call("Callvex_Free");
    // A null block is not an error. std::free accepts a null *block, and *block is nulled
    // afterwards, so freeing twice through the same variable does nothing the second time.
    if (block) {
        std::free(*block);
        *block = nullptr;
    }
    return call.done(0);
}

CALLVEX_API int CALLVEX_CALL Callvex_GetExtensionsStatus(ExtensionStatusRecord** list, int32_t* count) {
    Call call("Callvex_GetExtensionsStatus");
    // Always 0, as it always was; a failed query still leaves its reason.
    defaultEngine().getExtensionsStatus(list, count);
    // The failure is copied before done. done is called with -1 only to record the function and
    // code, and its return is dropped.
    callvex::Failure kept = callvex::threadFailure();
    call.done(kept ? -1 : 0);
    return 0;
}

CALLVEX_API int CALLVEX_CALL Callvex_OriginateCall(const char* caller, const char* number, const char* ip) {
    Call call("Callvex_OriginateCall");
    // Each command forwarder passes the Engine's int straight to done. 0 clears inner failures;
    // CALLVEX_ERR_TIMEOUT with no reason becomes a timeout kind.
    return call.done(defaultEngine().originateCall(caller, number, ip));
}

CALLVEX_API int CALLVEX_CALL Callvex_SpyCall(const char* exten, const char* listener, int mode) {
    Call call("Callvex_SpyCall");
    return call.done(defaultEngine().spyCall(exten, listener, mode));
}

CALLVEX_API int CALLVEX_CALL Callvex_RedirectCall(const char* exten, const char* destination) {
    Call call("Callvex_RedirectCall");
    return call.done(defaultEngine().redirectCall(exten, destination));
}

CALLVEX_API int CALLVEX_CALL Callvex_SendDTMF(const char* exten, const char* digits) {
    Call call("Callvex_SendDTMF");
    return call.done(defaultEngine().sendDtmf(exten, digits));
}

CALLVEX_API int CALLVEX_CALL Callvex_HangupCall(const char* exten) {
    Call call("Callvex_HangupCall");
    return call.done(defaultEngine().hangupCall(exten));
}

CALLVEX_API int CALLVEX_CALL Callvex_StartRecordCall(const char* exten, const char* label, char* fileName) {
    Call call("Callvex_StartRecordCall");
    return call.done(defaultEngine().startRecordCall(exten, label, fileName));
}

CALLVEX_API int CALLVEX_CALL Callvex_StopRecordCall(const char* exten, const char* label) {
    Call call("Callvex_StopRecordCall");
    return call.done(defaultEngine().stopRecordCall(exten, label));
}

CALLVEX_API int CALLVEX_CALL Callvex_JoinConference(const char* room, const char* exten, int mode) {
    Call call("Callvex_JoinConference");
    return call.done(defaultEngine().joinConference(room, exten, mode));
}

CALLVEX_API int CALLVEX_CALL Callvex_KickConferenceParticipants(const char* room, const char* participant) {
    Call call("Callvex_KickConferenceParticipants");
    return call.done(defaultEngine().kickConferenceParticipants(room, participant));
}

CALLVEX_API int CALLVEX_CALL Callvex_CloseConference(const char* room) {
    Call call("Callvex_CloseConference");
    return call.done(defaultEngine().closeConference(room));
}

CALLVEX_API int CALLVEX_CALL Callvex_InitWithOptions(const CallvexLoginInfo* info,
                                                     const CallvexOptions* options) {
    Call call("Callvex_InitWithOptions");
    return call.done(defaultEngine().init(info, options));
}

CALLVEX_API int CALLVEX_CALL Callvex_GetLastFailure(CallvexFailure* failure) {
    // No Call object is made here, because reading the failure must not clear it. A caller whose
    // CallvexFailure is smaller than this build's gets -1 and nothing is written. Otherwise the
    // kind itself is returned.
    if (!failure || failure->size < static_cast<int32_t>(sizeof(CallvexFailure))) return -1;
    const callvex::Failure& f = callvex::threadFailure();
    failure->kind = f.kind;
    failure->code = f ? Call::failedCode() : 0;
    failure->osError = f.osError;
    copyText(failure->function, sizeof failure->function, f ? Call::failedFunction() : std::string());
    copyText(failure->message, sizeof failure->message, f.message);
    copyText(failure->text, sizeof failure->text, f.text);
    return failure->kind;
}

CALLVEX_API int CALLVEX_CALL Callvex_End(void) {
    Call call("Callvex_End");
    // Stops every thread, forgets the saved login and resets the state, so a later Callvex_Init
    // starts anew on the same default Engine.
    defaultEngine().end();
    return call.done(0);
}

CALLVEX_API CallvexSession* CALLVEX_CALL Callvex_Open(const CallvexLoginInfo* info, const CallvexOptions* options) {
    Call call("Callvex_Open");
    // A fresh Engine for each session. open already calls stop on failure, so the threads were
    // moved out and joined, and this stop finds none left to join.
    auto engine = std::make_shared<Engine>();
    if (engine->open(info, options) != 0) {
        engine->stop();
        return call.done<CallvexSession>(nullptr);
    }
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // The value is taken only after a successful open, so failed opens use none. Because it is
    // taken under the mutex, two threads never get the same value, and since next only grows, a
    // closed value is never issued again.
    const std::uintptr_t id = r.next;
    r.next += 2;
    r.open.emplace(id, std::move(engine));
    return call.done(toHandle(id));
}

CALLVEX_API int CALLVEX_CALL Callvex_Close(CallvexSession* session) {
    Call call("Callvex_Close");
    const auto id = reinterpret_cast<std::uintptr_t>(session);
    if (id == kDefaultSession) {
        callvex::fail(CALLVEX_FAIL_ARGUMENT, "the default session is ended with Callvex_End");
        return call.done(-1);
    }
    EnginePtr engine;
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        auto it = r.open.find(id);
        // Erasing first makes any later find fail. A call already holding the shared_ptr keeps the
        // Engine alive until it returns, and the Engine is freed when the last holder lets go.
        if (it != r.open.end()) {
            engine = std::move(it->second);
            r.open.erase(it);
        }
    }
    if (!engine) {
        callvex::fail(CALLVEX_FAIL_ARGUMENT, "unknown or closed session");
        return call.done(-1);
    }
    // Called outside the registry lock: stop joins threads, and holding the lock would block every
    // other session's lookups meanwhile.
    engine->close();
    return call.done(0);
}

CALLVEX_API CallvexSession* CALLVEX_CALL Callvex_DefaultSession(void) {
    // No Call object, since nothing here can fail. Clearing still keeps the rule that each call
    // starts with no failure.
    callvex::clearFailure();
    return toHandle(kDefaultSession);
}

CALLVEX_API PbxEvent* CALLVEX_CALL Callvex_SessionGetPbxEvent(CallvexSession* session) {
    Call call("Callvex_SessionGetPbxEvent");
    EnginePtr e = find(session);
    return call.done(e ? e->queue().take() : nullptr);
}

CALLVEX_API PbxEvent* CALLVEX_CALL Callvex_SessionWaitPbxEvent(CallvexSession* session, int32_t timeoutMs) {
    Call call("Callvex_SessionWaitPbxEvent");
    EnginePtr e = find(session);
    return call.done(e ? e->queue().wait(timeoutMs) : nullptr);
}

CALLVEX_API intptr_t CALLVEX_CALL Callvex_SessionGetPbxEventHandle(CallvexSession* session) {
    Call call("Callvex_SessionGetPbxEventHandle");
    EnginePtr e = find(session);
    // find has already recorded the unknown-session reason.
    if (!e) return call.doneHandle(CALLVEX_NO_HANDLE);
    callvex::net::Signal handle = e->queue().handle();
    if (handle == callvex::net::kNoSignal) callvex::fail(CALLVEX_FAIL_UNAVAILABLE, "no event handle could be made");
    return call.doneHandle(handle == callvex::net::kNoSignal ? CALLVEX_NO_HANDLE : static_cast<intptr_t>(handle));
}

CALLVEX_API int CALLVEX_CALL Callvex_SessionGetExtensionsStatus(CallvexSession* session,
                                                                ExtensionStatusRecord** list, int32_t* count) {
    Call call("Callvex_SessionGetExtensionsStatus");
    EnginePtr e = find(session);
    // Unlike Callvex_GetExtensionsStatus, this returns -1 when a failure was recorded.
    if (!e) return call.done(-1);
    e->getExtensionsStatus(list, count);
    return call.done(callvex::threadFailure() ? -1 : 0);
}

// Expands to the whole function body. The Call is named "Callvex_Session" plus name, so SendDTMF
// gives Callvex_SessionSendDTMF, and expr runs only when find returned an Engine.
#define CALLVEX_FORWARD(name, expr)                                                                                 \
    Call call("Callvex_Session" #name);                                                                              \
    EnginePtr e = find(session);                                                                                     \
    return call.done(e ? (expr) : -1)

CALLVEX_API int CALLVEX_CALL Callvex_SessionOriginateCall(CallvexSession* session, const char* caller,
                                                          const char* number, const char* ip) {
    CALLVEX_FORWARD(OriginateCall, e->originateCall(caller, number, ip));
}

CALLVEX_API int CALLVEX_CALL Callvex_SessionSpyCall(CallvexSession* session, const char* exten,
                                                    const char* listener, int mode) {
    CALLVEX_FORWARD(SpyCall, e->spyCall(exten, listener, mode));
}

CALLVEX_API int CALLVEX_CALL Callvex_SessionRedirectCall(CallvexSession* session, const char* exten,
                                                         const char* destination) {
    CALLVEX_FORWARD(RedirectCall, e->redirectCall(exten, destination));
}

CALLVEX_API int CALLVEX_CALL Callvex_SessionSendDTMF(CallvexSession* session, const char* exten,
                                                     const char* digits) {
    CALLVEX_FORWARD(SendDTMF, e->sendDtmf(exten, digits));
}

CALLVEX_API int CALLVEX_CALL Callvex_SessionHangupCall(CallvexSession* session, const char* exten) {
    CALLVEX_FORWARD(HangupCall, e->hangupCall(exten));
}

CALLVEX_API int CALLVEX_CALL Callvex_SessionStartRecordCall(CallvexSession* session, const char* exten,
                                                            const char* label, char* fileName) {
    CALLVEX_FORWARD(StartRecordCall, e->startRecordCall(exten, label, fileName));
}

CALLVEX_API int CALLVEX_CALL Callvex_SessionStopRecordCall(CallvexSession* session, const char* exten,
                                                           const char* label) {
    CALLVEX_FORWARD(StopRecordCall, e->stopRecordCall(exten, label));
}

CALLVEX_API int CALLVEX_CALL Callvex_SessionJoinConference(CallvexSession* session, const char* room,
                                                           const char* exten, int mode) {
    CALLVEX_FORWARD(JoinConference, e->joinConference(room, exten, mode));
}

CALLVEX_API int CALLVEX_CALL Callvex_SessionKickConferenceParticipants(CallvexSession* session, const char* room,
                                                                       const char* participant) {
    CALLVEX_FORWARD(KickConferenceParticipants, e->kickConferenceParticipants(room, participant));
}

CALLVEX_API int CALLVEX_CALL Callvex_SessionCloseConference(CallvexSession* session, const char* room) {
    CALLVEX_FORWARD(CloseConference, e->closeConference(room));
}

CALLVEX_API int CALLVEX_CALL Callvex_SessionSendAction(CallvexSession* session, const char* action,
                                                       int32_t timeoutMs, char** reply) {
    CALLVEX_FORWARD(SendAction, e->sendAction(action, timeoutMs, reply));
}

CALLVEX_API int CALLVEX_CALL Callvex_SessionSetRawEvents(CallvexSession* session, int32_t on) {
    // The comma expression runs setRawEvents and yields 0, since setting the flag has no result to
    // report.
    CALLVEX_FORWARD(SetRawEvents, (e->setRawEvents(on != 0), 0));
}

#undef CALLVEX_FORWARD

CALLVEX_API int CALLVEX_CALL Callvex_SessionTakePbxEvents(CallvexSession* session, void* buffer, int32_t capacity,
                                                          int32_t* used) {
    Call call("Callvex_SessionTakePbxEvents");
    // Arguments are checked before find, so a bad buffer fails even for a valid session.
    if (!buffer || !used || capacity < 0) {
        callvex::fail(CALLVEX_FAIL_ARGUMENT, "buffer or used is NULL, or capacity is negative");
        return call.done(-1);
    }
    EnginePtr e = find(session);
    if (!e) return call.done(-1);
    std::size_t bytes = 0;
    const int taken = e->queue().takeInto(static_cast<char*>(buffer), static_cast<std::size_t>(capacity), &bytes);
    *used = bytes > INT32_MAX ? INT32_MAX : static_cast<int32_t>(bytes);
    call.done(0); // a count, not a failure code
    // done(0) clears any inner failure, and the count taken is returned in place of a status.
    return taken;
}

} // extern "C"
