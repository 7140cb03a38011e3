"""The C interface of libcallvex: records, prototypes, loading."""

import ctypes
import ctypes.util
import os
import sys

# Where the Debian packages put the library; CALLVEX_LIBRARY overrides it.
INSTALLED_LIBRARY = "/usr/lib/zirar/libcallvex.so.1"


class CallvexLoginInfo(ctypes.Structure):
    _pack_ = 1
    _fields_ = [("port", ctypes.c_int32), ("host", ctypes.c_char * 16),
                ("user", ctypes.c_char * 16), ("secret", ctypes.c_char * 64)]


class PbxEvent(ctypes.Structure):
    _pack_ = 1
    _fields_ = [("type", ctypes.c_int32), ("data", ctypes.c_void_p), ("length", ctypes.c_int32)]


class ExtensionStatusRecord(ctypes.Structure):
    _pack_ = 1
    _fields_ = [("exten", ctypes.c_char * 16), ("tech", ctypes.c_char * 8),
                ("hint", ctypes.c_char * 64), ("status", ctypes.c_int32)]


class CallLinkRecord(ctypes.Structure):
    _pack_ = 1
    _fields_ = [("kind", ctypes.c_int32), ("number1", ctypes.c_char * 128),
                ("number2", ctypes.c_char * 128)]


class CdrRecord(ctypes.Structure):
    _pack_ = 1
    _fields_ = [("accountCode", ctypes.c_char * 32), ("source", ctypes.c_char * 32),
                ("destination", ctypes.c_char * 32), ("channel", ctypes.c_char * 128),
                ("destinationChannel", ctypes.c_char * 128), ("startTime", ctypes.c_char * 64),
                ("answerTime", ctypes.c_char * 64), ("endTime", ctypes.c_char * 64),
                ("duration", ctypes.c_char * 32), ("billableSeconds", ctypes.c_char * 32),
                ("disposition", ctypes.c_char * 32), ("userField", ctypes.c_char * 32)]


class DialRecord(ctypes.Structure):
    _pack_ = 1
    _fields_ = [("caller", ctypes.c_char * 32), ("callee", ctypes.c_char * 32),
                ("kind", ctypes.c_char * 16)]


# The record lengths are part of the interface (the length field of an event reports them).
assert ctypes.sizeof(CallvexLoginInfo) == 100
assert ctypes.sizeof(ExtensionStatusRecord) == 92
assert ctypes.sizeof(CallLinkRecord) == 260
assert ctypes.sizeof(CdrRecord) == 672
assert ctypes.sizeof(DialRecord) == 80

NO_HANDLE = -1

_c = ctypes.c_char_p
_i = ctypes.c_int
_PROTOTYPES = {
    "Callvex_Init": (_i, [ctypes.POINTER(CallvexLoginInfo)]),
    "Callvex_GetPbxEvent": (ctypes.POINTER(PbxEvent), []),
    "Callvex_WaitPbxEvent": (ctypes.POINTER(PbxEvent), [ctypes.c_int32]),
    "Callvex_GetPbxEventHandle": (ctypes.c_ssize_t, []),
    "Callvex_FreePbxEvent": (_i, [ctypes.POINTER(ctypes.POINTER(PbxEvent))]),
    "Callvex_Free": (_i, [ctypes.POINTER(ctypes.c_void_p)]),
    "Callvex_GetExtensionsStatus": (_i, [ctypes.POINTER(ctypes.POINTER(ExtensionStatusRecord)),
                                         ctypes.POINTER(ctypes.c_int32)]),
    "Callvex_OriginateCall": (_i, [_c, _c, _c]),
    "Callvex_SpyCall": (_i, [_c, _c, _i]),
    "Callvex_RedirectCall": (_i, [_c, _c]),
    "Callvex_SendDTMF": (_i, [_c, _c]),
    "Callvex_HangupCall": (_i, [_c]),
    "Callvex_StartRecordCall": (_i, [_c, _c, ctypes.c_char_p]),
    "Callvex_StopRecordCall": (_i, [_c, _c]),
    "Callvex_JoinConference": (_i, [_c, _c, _i]),
    "Callvex_KickConferenceParticipants": (_i, [_c, _c]),
    "Callvex_CloseConference": (_i, [_c]),
}

_library = None


def library_path():
    """The library to load: $CALLVEX_LIBRARY, else the installed one, else the system's."""
    named = os.environ.get("CALLVEX_LIBRARY")
    if named:
        return named
    if os.path.exists(INSTALLED_LIBRARY):
        return INSTALLED_LIBRARY
    return ctypes.util.find_library("callvex") or INSTALLED_LIBRARY


def library():
    """The loaded library with its prototypes (loaded on first use)."""
    global _library
    if _library is None:
        path = library_path()
        loader = ctypes.WinDLL if sys.platform == "win32" else ctypes.CDLL  # __stdcall on Windows
        try:
            lib = loader(path)
        except OSError as e:
            raise OSError(f"callvex: cannot load {path} (set CALLVEX_LIBRARY to the library's path): {e}") from e
        for name, (restype, argtypes) in _PROTOTYPES.items():
            fn = getattr(lib, name)
            fn.restype = restype
            fn.argtypes = argtypes
        _library = lib
    return _library
