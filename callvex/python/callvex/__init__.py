"""Call control for the switch's Asterisk Manager Interface, over libcallvex.

    import callvex
    with callvex.Session("10.0.0.5", 5038, "admin", "secret") as s:
        for ev in s.events():
            if ev.type is callvex.EventType.CALL_LINK:
                print(ev.record.number1, ev.record.number2)

The library keeps one session with the switch per process (there is no way to end it
before the process ends): the first Session logs in, and a later Session for the same
switch and login takes it over once the earlier one is closed. Events are waited for
without polling: the blocking iterator sleeps on the library's event handle, and
``async for`` registers that handle with the asyncio loop (no thread of its own).
"""

import asyncio
import ctypes
import dataclasses
import enum
import os
import select
import threading
import time

from . import _native

__all__ = ["Session", "Event", "EventType", "ExtensionStatus", "CallLink", "Cdr", "Dial",
           "ExtensionState", "LinkKind", "Error", "ConnectError", "CommandError", "SessionClosed"]

TEXT_ENCODING = "utf-8"  # undecodable bytes become U+FFFD


class EventType(enum.IntEnum):
    CONNECT_SUCCESS = 1001
    CONNECT_INTERRUPTED = 1002
    PBX_RELOAD = 1003
    EXTEN_STATUS = 2001
    CALL_LINK = 2002
    CALL_CDR = 2003
    CALL_DIAL = 2004


class ExtensionState(enum.IntFlag):
    IDLE = 0
    INUSE = 1
    BUSY = 2
    UNAVAILABLE = 4
    RINGING = 8
    ONHOLD = 16


class LinkKind(enum.IntEnum):
    ENDED = 0
    LINKED = 1
    HOLD_START = 2
    HOLD_END = 3
    PARKED = 4
    PARK_ENDED = 5


class Error(Exception):
    """Base of the errors of this package."""


class ConnectError(Error):
    """The session could not log in (the reason is in trace.log in the current folder)."""


class SessionClosed(Error):
    """The session was used after it was closed."""


class CommandError(Error):
    """A call command failed; code is the library's result (-1, or -2 to -5 for recordings)."""

    _MEANINGS = {
        -1: "failed (bad argument, no connection, or the extension is in no known call)",
        -2: "the action could not be sent",
        -3: "the switch did not reply",
        -4: "the switch knows no such channel",
        -5: "the switch refused",
    }

    def __init__(self, command, code, path=None):
        self.command = command
        self.code = code
        self.path = path  # recordings: the full path that was asked for
        super().__init__(f"{command}: {self._MEANINGS.get(code, 'failed')} ({code})")


def _text(raw):
    return raw.decode(TEXT_ENCODING, errors="replace")


def _record_class(cls, struct):
    """A frozen dataclass with the C record's fields, texts decoded."""
    def from_struct(s):
        values = {}
        for name, ctype in struct._fields_:
            v = getattr(s, name)
            values[name] = _text(v) if isinstance(v, bytes) else int(v)
        return cls(**values)
    cls.from_struct = staticmethod(from_struct)
    cls.STRUCT = struct
    return cls


@dataclasses.dataclass(frozen=True)
class ExtensionStatus:
    exten: str
    tech: str
    hint: str
    status: int


@dataclasses.dataclass(frozen=True)
class CallLink:
    kind: int
    number1: str
    number2: str


@dataclasses.dataclass(frozen=True)
class Cdr:
    accountCode: str
    source: str
    destination: str
    channel: str
    destinationChannel: str
    startTime: str
    answerTime: str
    endTime: str
    duration: str
    billableSeconds: str
    disposition: str
    userField: str


@dataclasses.dataclass(frozen=True)
class Dial:
    caller: str
    callee: str
    kind: str


_record_class(ExtensionStatus, _native.ExtensionStatusRecord)
_record_class(CallLink, _native.CallLinkRecord)
_record_class(Cdr, _native.CdrRecord)
_record_class(Dial, _native.DialRecord)

_RECORDS = {EventType.EXTEN_STATUS: ExtensionStatus, EventType.CALL_LINK: CallLink,
            EventType.CALL_CDR: Cdr, EventType.CALL_DIAL: Dial}


@dataclasses.dataclass(frozen=True)
class Event:
    """One event: type (an EventType, or the plain code of a kind this package does not
    know), record (the decoded record, None for the text events), text (the text of the
    text events, else None) and data (the payload's bytes as the library gave them)."""
    type: int
    record: object
    text: object
    data: bytes

    @classmethod
    def decode(cls, code, data):
        try:
            kind = EventType(code)
        except ValueError:
            return cls(code, None, None, data)
        record_class = _RECORDS.get(kind)
        if record_class is None:
            return cls(kind, None, _text(data), data)
        struct = record_class.STRUCT
        if len(data) != ctypes.sizeof(struct):
            return cls(kind, None, None, data)  # not the record it should be: left undecoded
        return cls(kind, record_class.from_struct(struct.from_buffer_copy(data)), None, data)


def _take(pointer):
    """Turns a PbxEvent pointer from the library into an Event and gives it back."""
    if not pointer:
        return None
    ev = pointer.contents
    data = ctypes.string_at(ev.data, ev.length) if ev.data else b""
    event = Event.decode(ev.type, data)
    _native.library().Callvex_FreePbxEvent(ctypes.byref(pointer))
    return event


def _arg(value):
    if value is None:
        return None
    return str(value).encode(TEXT_ENCODING)


# The library keeps one session per process: the login it was started with, and the Session
# object that has it now.
_process_lock = threading.Lock()
_process_login = None
_process_owner = None


class Session:
    """The library's session with the switch. Entering it (with, async with or open())
    logs in (Callvex_Init, up to 10 s); leaving it closes it for this object."""

    def __init__(self, host, port, user, secret):
        self._wake_r = self._wake_w = None
        self._login = (str(host), int(port), str(user), str(secret))
        for name, value, width in (("host", host, 15), ("user", user, 15), ("secret", secret, 63)):
            raw = _arg(value)
            if not raw or len(raw) > width:
                raise ValueError(f"callvex: {name} must be 1 to {width} bytes")
        if not 0 < int(port) < 65536:
            raise ValueError("callvex: port must be 1 to 65535")
        self._open = False
        self._closed = False
        self._futures = {}  # asyncio loop -> the futures of the tasks waiting in it

    # --- opening and closing ---

    def open(self):
        """Logs in; raises ConnectError when the switch could not be reached or refused."""
        global _process_login, _process_owner
        if self._closed:
            raise SessionClosed("callvex: this session was closed")
        if self._open:
            return self
        with _process_lock:
            if _process_login is not None and _process_login != self._login:
                raise Error("callvex: the library keeps one session per process, "
                            f"already started for {_process_login[0]}:{_process_login[1]}")
            if _process_owner is not None:
                raise Error("callvex: another Session of this process is open")
            _process_login = self._login
            _process_owner = self
        host, port, user, secret = self._login
        info = _native.CallvexLoginInfo(port, _arg(host), _arg(user), _arg(secret))
        lib = _native.library()
        if lib.Callvex_Init(ctypes.byref(info)) != 0:
            with _process_lock:
                _process_owner = None
            raise ConnectError(f"callvex: no session with {host}:{port} (see trace.log)")
        self._open = True
        self._wake_r, self._wake_w = os.pipe()  # close() wakes a waiting iterator through it
        return self

    def close(self):
        """Ends the iterators and waits of this object and releases the process's session
        for a later Session. The library itself stays logged in until the process ends."""
        global _process_owner
        if self._closed:
            return
        self._closed = True
        if self._wake_w is not None:
            os.write(self._wake_w, b"x")
        for loop in list(self._futures):
            loop.call_soon_threadsafe(self._ready, loop)
        with _process_lock:
            if _process_owner is self:
                _process_owner = None

    @property
    def closed(self):
        return self._closed

    def __enter__(self):
        return self.open()

    def __exit__(self, *exc):
        self.close()
        return False

    async def __aenter__(self):
        await asyncio.get_running_loop().run_in_executor(None, self.open)
        return self

    async def __aexit__(self, *exc):
        self.close()
        return False

    def __del__(self):
        if self._wake_r is not None:
            try:
                os.close(self._wake_r)
                os.close(self._wake_w)
            except OSError:
                pass

    def _check(self):
        if self._closed:
            raise SessionClosed("callvex: this session was closed")
        if not self._open:
            raise Error("callvex: the session is not open (use with, async with or open())")

    # --- events ---

    def fileno(self):
        """The library's event handle: readable while an event can be taken (do not read
        it, close it or write to it)."""
        handle = _native.library().Callvex_GetPbxEventHandle()
        if handle == _native.NO_HANDLE:
            raise Error("callvex: the library has no event handle")
        return handle

    def get_event(self):
        """The next event, or None when none is queued (does not wait)."""
        self._check()
        return _take(_native.library().Callvex_GetPbxEvent())

    def wait_event(self, timeout=None):
        """The next event, waiting up to timeout seconds (None: without limit). None when
        the time ran out or the session was closed meanwhile."""
        self._check()
        deadline = None if timeout is None else time.monotonic() + timeout
        lib = _native.library()
        if not hasattr(select, "poll"):  # Windows: the library's own wait, in slices
            while not self._closed:
                left = 1.0 if deadline is None else min(1.0, deadline - time.monotonic())
                if left < 0:
                    return None
                event = _take(lib.Callvex_WaitPbxEvent(int(left * 1000)))
                if event is not None:
                    return event
            return None
        poller = select.poll()
        poller.register(self.fileno(), select.POLLIN)
        poller.register(self._wake_r, select.POLLIN)
        while not self._closed:
            event = _take(lib.Callvex_GetPbxEvent())
            if event is not None:
                return event
            if deadline is None:
                poller.poll()
            else:
                left = deadline - time.monotonic()
                if left <= 0:
                    return None
                poller.poll(left * 1000)
        return None

    def events(self, timeout=None):
        """Iterates over the events as they come; ends when no event came for timeout
        seconds (None: never) or the session is closed."""
        while True:
            event = self.wait_event(timeout)
            if event is None:
                return
            yield event

    def __iter__(self):
        return self.events()

    async def aevents(self):
        """The events as they come, for asyncio: the loop watches the library's event
        handle. Ends when the session is closed. Several tasks may iterate at once; each
        event goes to one of them."""
        self._check()
        loop = asyncio.get_running_loop()
        lib = _native.library()
        while not self._closed:
            event = _take(lib.Callvex_GetPbxEvent())
            if event is not None:
                yield event
                continue
            fut = loop.create_future()
            self._watch(loop, fut)
            try:
                if not self._closed:
                    await fut
            finally:
                self._unwatch(loop, fut)

    # One reader per loop on the handle, shared by every task waiting in that loop (a second
    # add_reader on the same descriptor would replace the first task's).
    def _watch(self, loop, fut):
        waiting = self._futures.setdefault(loop, set())
        if not waiting:
            loop.add_reader(self.fileno(), self._ready, loop)
        waiting.add(fut)

    def _unwatch(self, loop, fut):
        waiting = self._futures.get(loop)
        if waiting is None or fut not in waiting:
            return
        waiting.discard(fut)
        if not waiting:
            del self._futures[loop]
            loop.remove_reader(self.fileno())

    def _ready(self, loop):
        for fut in self._futures.get(loop, ()):
            if not fut.done():
                fut.set_result(None)

    def __aiter__(self):
        return self.aevents()

    # --- commands ---

    def _run(self, command, code):
        if code != 0:
            raise CommandError(command, code)

    def originate(self, caller, number, ip=None):
        """Calls number from extension caller (through the caller's dial plan, or straight
        to the SIP peer at ip)."""
        self._check()
        self._run("originate", _native.library().Callvex_OriginateCall(_arg(caller), _arg(number), _arg(ip or "")))

    def spy(self, exten, listener, mode=1):
        """Lets listener listen in on exten's call: mode 1 listen, 2 whisper, 3 barge."""
        self._check()
        self._run("spy", _native.library().Callvex_SpyCall(_arg(exten), _arg(listener), int(mode)))

    def redirect(self, exten, destination):
        self._check()
        self._run("redirect", _native.library().Callvex_RedirectCall(_arg(exten), _arg(destination)))

    def send_dtmf(self, exten, digits):
        self._check()
        self._run("send_dtmf", _native.library().Callvex_SendDTMF(_arg(exten), _arg(digits)))

    def hangup(self, exten):
        self._check()
        self._run("hangup", _native.library().Callvex_HangupCall(_arg(exten)))

    def start_recording(self, exten, label):
        """Starts recording exten's call; returns the recording's file name."""
        self._check()
        name = ctypes.create_string_buffer(128)
        code = _native.library().Callvex_StartRecordCall(_arg(exten), _arg(label), name)
        if code != 0:
            raise CommandError("start_recording", code, _text(name.value) or None)
        return _text(name.value)

    def stop_recording(self, exten, label):
        self._check()
        self._run("stop_recording", _native.library().Callvex_StopRecordCall(_arg(exten), _arg(label)))

    def join_conference(self, room, exten, mode=1):
        """Brings exten into room: mode 2 listen only, 3 talk only, else a normal participant."""
        self._check()
        self._run("join_conference", _native.library().Callvex_JoinConference(_arg(room), _arg(exten), int(mode)))

    def kick_conference_participant(self, room, participant):
        """Removes participant (a participant number, or "all") from room."""
        self._check()
        self._run("kick_conference_participant",
                  _native.library().Callvex_KickConferenceParticipants(_arg(room), _arg(participant)))

    def close_conference(self, room):
        self._check()
        self._run("close_conference", _native.library().Callvex_CloseConference(_arg(room)))

    def extensions(self):
        """The state of every extension of context "default", as ExtensionStatus records
        (the newest-parsed line first, as the library gives them)."""
        self._check()
        lib = _native.library()
        block = ctypes.POINTER(_native.ExtensionStatusRecord)()
        count = ctypes.c_int32(-1)  # stays -1 when the query fails
        lib.Callvex_GetExtensionsStatus(ctypes.byref(block), ctypes.byref(count))
        if count.value < 0:
            raise CommandError("extensions", -1)
        try:
            return [ExtensionStatus.from_struct(block[i]) for i in range(count.value)] if block else []
        finally:
            if block:
                lib.Callvex_Free(ctypes.cast(ctypes.byref(block), ctypes.POINTER(ctypes.c_void_p)))
