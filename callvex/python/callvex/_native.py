"""The C interface of libcallvex: records, prototypes, loading."""

from __future__ import annotations

import ctypes
import ctypes.util
import os
import sys
from typing import Dict, List, Optional, Sequence, Tuple, Type

# Where the Debian packages put the library.
INSTALLED_LIBRARY = "/usr/lib/zirar/libcallvex.so.1"
# A wheel that carries the library has it in the package's own folder, under one of these.
SHIPPED_NAMES = ("callvex.dll",) if sys.platform == "win32" else ("libcallvex.so.1", "libcallvex.so")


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


class CallvexOptions(ctypes.Structure):  # natural alignment, as in the header
    _fields_ = [("size", ctypes.c_int32), ("transport", ctypes.c_int32), ("login", ctypes.c_int32),
                ("reserved", ctypes.c_int32), ("caFile", ctypes.c_char_p), ("serverName", ctypes.c_char_p),
                ("certFile", ctypes.c_char_p), ("keyFile", ctypes.c_char_p)]


class CallvexFailure(ctypes.Structure):
    _fields_ = [("size", ctypes.c_int32), ("kind", ctypes.c_int32), ("code", ctypes.c_int32),
                ("osError", ctypes.c_int32), ("function", ctypes.c_char * 48),
                ("message", ctypes.c_char * 256), ("text", ctypes.c_char * 256)]


_PTR = ctypes.sizeof(ctypes.c_void_p)
# The lengths and offsets the library was built with; a mismatch would read every record wrong,
# so it stops the import (also under python -O).
_LAYOUT: List[Tuple[Type[ctypes.Structure], int, Dict[str, int]]] = [
    (CallvexLoginInfo, 100, {"host": 4, "user": 20, "secret": 36}),
    (PbxEvent, 8 + _PTR, {"data": 4, "length": 4 + _PTR}),
    (ExtensionStatusRecord, 92, {"tech": 16, "hint": 24, "status": 88}),
    (CallLinkRecord, 260, {"number1": 4, "number2": 132}),
    (CdrRecord, 672, {"channel": 96, "destinationChannel": 224, "startTime": 352, "duration": 544,
                      "userField": 640}),
    (DialRecord, 80, {"callee": 32, "kind": 64}),
    (CallvexOptions, 16 + 4 * _PTR, {"caFile": 16}),
    (CallvexFailure, 576, {"function": 16, "message": 64, "text": 320}),
]


def check_layout() -> None:
    """Raises ImportError when a record does not have the interface's length and offsets."""
    for struct, size, offsets in _LAYOUT:
        if ctypes.sizeof(struct) != size:
            raise ImportError(f"callvex: {struct.__name__} is {ctypes.sizeof(struct)} bytes, not {size}")
        for field, offset in offsets.items():
            if getattr(struct, field).offset != offset:
                raise ImportError(f"callvex: {struct.__name__}.{field} is not at byte {offset}")


check_layout()

NO_HANDLE = -1
ENTRY_HEAD = 8  # CallvexEventEntry: int32 type, int32 length; entries start at multiples of 8
TIMEOUT_CODE = -6  # a command the switch did not answer in time
EV_AMI_EVENT = 3001

_c = ctypes.c_char_p
_i = ctypes.c_int
_p = ctypes.c_void_p  # events and sessions travel as plain addresses (the fast ctypes path)
_pp = ctypes.POINTER(ctypes.c_void_p)
_ext = ctypes.POINTER(ctypes.POINTER(ExtensionStatusRecord))
_i32p = ctypes.POINTER(ctypes.c_int32)
_PROTOTYPES: Dict[str, Tuple[object, Sequence[object]]] = {
    "Callvex_Init": (_i, [ctypes.POINTER(CallvexLoginInfo)]),
    "Callvex_GetPbxEvent": (_p, []),
    "Callvex_WaitPbxEvent": (_p, [ctypes.c_int32]),
    "Callvex_GetPbxEventHandle": (ctypes.c_ssize_t, []),
    "Callvex_FreePbxEvent": (_i, [_pp]),
    "Callvex_Free": (_i, [_pp]),
    "Callvex_GetExtensionsStatus": (_i, [_ext, _i32p]),
    "Callvex_OriginateCall": (_i, [_c, _c, _c]),
    "Callvex_SpyCall": (_i, [_c, _c, _i]),
    "Callvex_RedirectCall": (_i, [_c, _c]),
    "Callvex_SendDTMF": (_i, [_c, _c]),
    "Callvex_HangupCall": (_i, [_c]),
    "Callvex_StartRecordCall": (_i, [_c, _c, _c]),
    "Callvex_StopRecordCall": (_i, [_c, _c]),
    "Callvex_JoinConference": (_i, [_c, _c, _i]),
    "Callvex_KickConferenceParticipants": (_i, [_c, _c]),
    "Callvex_CloseConference": (_i, [_c]),
    "Callvex_InitWithOptions": (_i, [ctypes.POINTER(CallvexLoginInfo), ctypes.POINTER(CallvexOptions)]),
    # Sessions, reasons, any action.
    "Callvex_GetLastFailure": (_i, [ctypes.POINTER(CallvexFailure)]),
    "Callvex_End": (_i, []),
    "Callvex_Open": (_p, [ctypes.POINTER(CallvexLoginInfo), ctypes.POINTER(CallvexOptions)]),
    "Callvex_Close": (_i, [_p]),
    "Callvex_DefaultSession": (_p, []),
    "Callvex_SessionGetPbxEvent": (_p, [_p]),
    "Callvex_SessionWaitPbxEvent": (_p, [_p, ctypes.c_int32]),
    "Callvex_SessionGetPbxEventHandle": (ctypes.c_ssize_t, [_p]),
    "Callvex_SessionGetExtensionsStatus": (_i, [_p, _ext, _i32p]),
    "Callvex_SessionOriginateCall": (_i, [_p, _c, _c, _c]),
    "Callvex_SessionSpyCall": (_i, [_p, _c, _c, _i]),
    "Callvex_SessionRedirectCall": (_i, [_p, _c, _c]),
    "Callvex_SessionSendDTMF": (_i, [_p, _c, _c]),
    "Callvex_SessionHangupCall": (_i, [_p, _c]),
    "Callvex_SessionStartRecordCall": (_i, [_p, _c, _c, _c]),
    "Callvex_SessionStopRecordCall": (_i, [_p, _c, _c]),
    "Callvex_SessionJoinConference": (_i, [_p, _c, _c, _i]),
    "Callvex_SessionKickConferenceParticipants": (_i, [_p, _c, _c]),
    "Callvex_SessionCloseConference": (_i, [_p, _c]),
    "Callvex_SessionSendAction": (_i, [_p, _c, ctypes.c_int32, _pp]),
    "Callvex_SessionSetRawEvents": (_i, [_p, ctypes.c_int32]),
    # Many events per call.
    "Callvex_SessionTakePbxEvents": (_i, [_p, _p, ctypes.c_int32, _i32p]),
}

_library: Optional[ctypes.CDLL] = None


def library_path() -> str:
    """The library to load, first found of: $CALLVEX_LIBRARY; the installed
    /usr/lib/zirar/libcallvex.so.1; a library shipped in the package's own folder; the
    system's search (ctypes.util.find_library)."""
    named = os.environ.get("CALLVEX_LIBRARY")
    if named:
        return named
    if sys.platform != "win32" and os.path.exists(INSTALLED_LIBRARY):
        return INSTALLED_LIBRARY
    here = os.path.dirname(os.path.abspath(__file__))
    for name in SHIPPED_NAMES:
        shipped = os.path.join(here, name)
        if os.path.exists(shipped):
            return shipped
    return ctypes.util.find_library("callvex") or INSTALLED_LIBRARY


def library() -> ctypes.CDLL:
    """The loaded library with its prototypes (loaded on first use). Raises OSError when it
    cannot be loaded or lacks a function of this package."""
    global _library
    if _library is None:
        path = library_path()
        # __stdcall on Windows
        loader = getattr(ctypes, "WinDLL") if sys.platform == "win32" else ctypes.CDLL
        try:
            lib = loader(path)
        except OSError as e:
            raise OSError(f"callvex: cannot load {path} (set CALLVEX_LIBRARY to the library's path): {e}") from e
        missing = [name for name in _PROTOTYPES if not hasattr(lib, name)]
        if missing:
            raise OSError(f"callvex: {path} is too old for this package (it lacks {', '.join(missing)})")
        for name, (restype, argtypes) in _PROTOTYPES.items():
            fn = getattr(lib, name)
            fn.restype = restype
            fn.argtypes = list(argtypes)
        _library = lib
    return _library
