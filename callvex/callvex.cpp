// The exported functions: thin forwarders to the process-wide Engine.
#include "callvex.h"

#include "Engine.h"

#include <cstdlib>

namespace {

// Constructed on first use; its destructor (at unload) stops the library's threads
// before the queue and lists go away.
callvex::Engine& engine() {
#if defined(_WIN32)
    // Windows ends the other threads before it unloads the DLL at process exit; joining them
    // then would wait forever. After Callvex_Init the DLL stays loaded (Socket_win.cpp pins it).
    static callvex::Engine* instance = new callvex::Engine;
    return *instance;
#else
    static callvex::Engine instance;
    return instance;
#endif
}

} // namespace

extern "C" {

CALLVEX_API int CALLVEX_CALL Callvex_Init(const CallvexLoginInfo* info) {
    return engine().init(info);
}

CALLVEX_API PbxEvent* CALLVEX_CALL Callvex_GetPbxEvent(void) {
    return engine().queue().take();
}

CALLVEX_API PbxEvent* CALLVEX_CALL Callvex_WaitPbxEvent(int32_t timeoutMs) {
    return engine().queue().wait(timeoutMs);
}

CALLVEX_API intptr_t CALLVEX_CALL Callvex_GetPbxEventHandle(void) {
    callvex::net::Signal handle = engine().queue().handle();
    return handle == callvex::net::kNoSignal ? CALLVEX_NO_HANDLE : static_cast<intptr_t>(handle);
}

CALLVEX_API int CALLVEX_CALL Callvex_FreePbxEvent(PbxEvent** event) {
    if (!event) return -1;
    callvex::EventQueue::releaseEvent(*event);
    *event = nullptr;
    return 0;
}

CALLVEX_API int CALLVEX_CALL Callvex_Free(void** block) {
    if (block) {
        std::free(*block);
        *block = nullptr;
    }
    return 0;
}

CALLVEX_API int CALLVEX_CALL Callvex_GetExtensionsStatus(ExtensionStatusRecord** list, int32_t* count) {
    return engine().getExtensionsStatus(list, count);
}

CALLVEX_API int CALLVEX_CALL Callvex_OriginateCall(const char* caller, const char* number, const char* ip) {
    return engine().originateCall(caller, number, ip);
}

CALLVEX_API int CALLVEX_CALL Callvex_SpyCall(const char* exten, const char* listener, int mode) {
    return engine().spyCall(exten, listener, mode);
}

CALLVEX_API int CALLVEX_CALL Callvex_RedirectCall(const char* exten, const char* destination) {
    return engine().redirectCall(exten, destination);
}

CALLVEX_API int CALLVEX_CALL Callvex_SendDTMF(const char* exten, const char* digits) {
    return engine().sendDtmf(exten, digits);
}

CALLVEX_API int CALLVEX_CALL Callvex_HangupCall(const char* exten) {
    return engine().hangupCall(exten);
}

CALLVEX_API int CALLVEX_CALL Callvex_StartRecordCall(const char* exten, const char* label, char* fileName) {
    return engine().startRecordCall(exten, label, fileName);
}

CALLVEX_API int CALLVEX_CALL Callvex_StopRecordCall(const char* exten, const char* label) {
    return engine().stopRecordCall(exten, label);
}

CALLVEX_API int CALLVEX_CALL Callvex_JoinConference(const char* room, const char* exten, int mode) {
    return engine().joinConference(room, exten, mode);
}

CALLVEX_API int CALLVEX_CALL Callvex_KickConferenceParticipants(const char* room, const char* participant) {
    return engine().kickConferenceParticipants(room, participant);
}

CALLVEX_API int CALLVEX_CALL Callvex_CloseConference(const char* room) {
    return engine().closeConference(room);
}

CALLVEX_API int CALLVEX_CALL Callvex_InitWithOptions(const CallvexLoginInfo* info,
                                                     const CallvexOptions* options) {
    return engine().init(info, options);
}

} // extern "C"
