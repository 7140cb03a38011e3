// callvex_win_unload: loads callvex.dll at run time, as clients without its import
// library do, and unloads it again while its threads run.
//
//   callvex_win_unload <any> <AMI port> <control port>
//
// Checks that every function is found by name and by its ordinal (the same address),
// that the library logs in, and that FreeLibrary after Callvex_Init neither hangs nor
// takes the code away from the library's running threads.
#include "Checks.h"
#include "callvex.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <string>
#include <thread>

using namespace std::chrono_literals;
using checks::check;

namespace {

// The exports in ordinal order.
const char* const kExports[] = {"Callvex_CloseConference",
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
constexpr int kExportCount = static_cast<int>(sizeof kExports / sizeof kExports[0]);

using InitFn = int(CALLVEX_CALL*)(const CallvexLoginInfo*);
using GetEventFn = PbxEvent*(CALLVEX_CALL*)(void);
using FreeEventFn = int(CALLVEX_CALL*)(PbxEvent**);

template <class F> F function(FARPROC p) {
    F f;
    static_assert(sizeof f == sizeof p);
    std::memcpy(&f, &p, sizeof f);
    return f;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: callvex_win_unload <any> <AMI port> <control port>\n");
        return 2;
    }
    const int amiPort = std::atoi(argv[2]);

    HMODULE dll = LoadLibraryA("callvex.dll");
    if (!check(dll != nullptr, "LoadLibrary(callvex.dll)")) return checks::summary();

    int found = 0;
    for (int i = 0; i < kExportCount; ++i) {
        FARPROC byName = GetProcAddress(dll, kExports[i]);
        FARPROC byOrdinal = GetProcAddress(dll, MAKEINTRESOURCEA(i + 1));
        if (check(byName != nullptr && byName == byOrdinal,
                  std::string(kExports[i]) + " is ordinal " + std::to_string(i + 1)))
            ++found;
    }
    check(GetProcAddress(dll, MAKEINTRESOURCEA(kExportCount + 1)) == nullptr,
          "there is no ordinal " + std::to_string(kExportCount + 1));
    if (found != kExportCount) return checks::summary();

    auto init = function<InitFn>(GetProcAddress(dll, "Callvex_Init"));
    auto getEvent = function<GetEventFn>(GetProcAddress(dll, "Callvex_GetPbxEvent"));
    auto freeEvent = function<FreeEventFn>(GetProcAddress(dll, "Callvex_FreePbxEvent"));

    CallvexLoginInfo info{};
    info.port = amiPort;
    std::snprintf(info.host, sizeof info.host, "127.0.0.1");
    std::snprintf(info.user, sizeof info.user, "admin");
    std::snprintf(info.secret, sizeof info.secret, "secret");
    if (!check(init(&info) == 0, "Callvex_Init through GetProcAddress gives 0")) return checks::summary();

    // FreeLibrary from another thread, so that a hang shows as a failed check.
    auto unloaded = std::async(std::launch::async, [dll] { return FreeLibrary(dll) != 0; });
    const bool returned = unloaded.wait_for(5s) == std::future_status::ready;
    if (!check(returned, "FreeLibrary after Callvex_Init returns")) {
        std::fflush(stdout);
        checks::summary();
        ExitProcess(1); // the loader lock is held: the process cannot end normally
    }
    check(unloaded.get(), "FreeLibrary succeeds");
    if (!check(GetModuleHandleA("callvex.dll") != nullptr, "callvex.dll stays loaded while its threads run"))
        return checks::summary();

    // The library goes on working: its threads still run and its queue holds the login.
    std::this_thread::sleep_for(300ms);
    PbxEvent* e = getEvent();
    check(e && e->type == EV_CONNECT_SUCCESS, "the library still delivers its events after FreeLibrary");
    check(freeEvent(&e) == 0 && e == nullptr, "and frees them");
    return checks::summary();
}
