"""Sessions with switches: blocking methods for scripts, awaitable ones for asyncio."""

from __future__ import annotations

import concurrent.futures
import ctypes
import os
import sys
import warnings
from typing import List, Mapping, Optional, Sequence, Union

from . import _native
from ._aio import AsyncSession
from ._errors import Error, FailureKind, InvalidArgument, SessionClosed, by_code, error_class
from ._events import EventStream
from ._records import TEXT_ENCODING, ActionReply, ExtensionStatus

FieldValue = Union[str, int, Sequence[Union[str, int]]]

_LOGINS = {"auto": 0, "plain": 1, "challenge": 2}


def _arg(value: object) -> Optional[bytes]:
    if value is None:
        return None
    return str(value).encode(TEXT_ENCODING)


def _last_failure(lib: ctypes.CDLL, command: str, code: int, path: Optional[str] = None) -> Error:
    """The error for the calling thread's last failed call into the library."""
    f = _native.CallvexFailure()
    f.size = ctypes.sizeof(f)
    kind_value = lib.Callvex_GetLastFailure(ctypes.byref(f))
    kind: Optional[FailureKind] = None
    if kind_value > 0:
        try:
            kind = FailureKind(kind_value)
        except ValueError:
            kind = None
    message = f.message.decode(TEXT_ENCODING, errors="replace")
    text = f.text.decode(TEXT_ENCODING, errors="replace")
    cls = error_class(kind) if kind is not None else by_code(code)[0]
    if kind is None or not text:
        text = text or by_code(code)[1]
    return cls(text, kind=kind, code=code, message=message, command=command, os_error=f.osError, path=path)


class Session(EventStream):
    """A session with one switch's manager interface, on a connection of its own.

    ``Session(host, port, user, secret, *, tls=False, ca=None, server_name=None, cert=None,
    key=None, login="auto", raw_events=False)``. Entering it (``with``, ``async with`` or
    ``open()``) logs in (up to 10 s); leaving it (``close()``) logs off and stops its threads.
    Several sessions may be open at once, with one switch or several; each has its own events.

    - host: the switch's address or host name (IPv4 or IPv6, at most 15 bytes).
    - tls: TLS (the switch's certificate is always checked) against ``ca`` (a PEM file; None:
      the system's store) and ``server_name`` (the name the certificate must carry; None: the
      host's address); ``cert``/``key``: a client certificate when the switch asks for one.
    - login: "auto" (challenge login when the switch offers it, else the secret), "plain"
      (the secret only), "challenge" (the challenge only).
    - raw_events: every AMI event also as an AMI_EVENT event (``ev.fields``).

    The methods block the calling thread; ``async with Session(...) as s`` (or
    ``session.aio``) gives the same methods as coroutines that never hold the event loop.
    Raises ValueError (InvalidArgument) for arguments the library cannot take."""

    def __init__(self, host: str, port: int, user: str, secret: str, *, tls: bool = False,
                 ca: Optional[str] = None, server_name: Optional[str] = None, cert: Optional[str] = None,
                 key: Optional[str] = None, login: str = "auto", raw_events: bool = False) -> None:
        self._h: Optional[int] = None
        self._wake_r: Optional[int] = None
        self._wake_w: Optional[int] = None
        for name, value, width in (("host", host, 15), ("user", user, 15), ("secret", secret, 63)):
            raw = _arg(value)
            if not raw or len(raw) > width:
                raise InvalidArgument(f"callvex: {name} must be 1 to {width} bytes", kind=FailureKind.ARGUMENT)
        if not 0 < int(port) < 65536:
            raise InvalidArgument("callvex: port must be 1 to 65535", kind=FailureKind.ARGUMENT)
        if login not in _LOGINS:
            raise InvalidArgument(f"callvex: login must be one of {', '.join(_LOGINS)}", kind=FailureKind.ARGUMENT)
        self.host, self.port, self.user = str(host), int(port), str(user)
        self._secret = str(secret)
        self._options = (bool(tls), ca, server_name, cert, key, _LOGINS[login])
        self._raw_events = bool(raw_events)
        self._closed = False
        self._init_events()
        self._executor: Optional[concurrent.futures.ThreadPoolExecutor] = None
        self._aio: Optional[AsyncSession] = None

    def __del__(self) -> None:
        # A session dropped without close() would keep its connection and threads until the
        # process ends; end them, as a file closes when dropped.
        if getattr(self, "_h", None) and not sys.is_finalizing():
            warnings.warn(f"callvex: {self!r} was not closed", ResourceWarning, stacklevel=2)
            try:
                self.close()
            except Exception:  # noqa: BLE001 - nothing may escape a finaliser
                pass

    def __repr__(self) -> str:
        state = "closed" if self._closed else "open" if self._h else "not open"
        return f"<callvex.Session {self.host}:{self.port} {state}>"

    # --- opening and closing ---

    def open(self) -> "Session":
        """Logs in (waits up to 10 s) and returns the session.
        Raises ConnectError (no connection), AuthError (login refused), TLSError, Timeout,
        InvalidArgument (e.g. a host name that does not resolve), SessionClosed, OSError (the
        library cannot be loaded)."""
        if self._closed:
            raise SessionClosed("callvex: this session was closed")
        if self._h:
            return self
        lib = _native.library()
        info = _native.CallvexLoginInfo(self.port, _arg(self.host), _arg(self.user), _arg(self._secret))
        tls, ca, server_name, cert, key, login = self._options
        options = _native.CallvexOptions(ctypes.sizeof(_native.CallvexOptions), 1 if tls else 0, login, 0,
                                         _arg(ca), _arg(server_name), _arg(cert), _arg(key))
        handle = lib.Callvex_Open(ctypes.byref(info), ctypes.byref(options))
        if not handle:
            raise _last_failure(lib, "open", -1)
        if self._raw_events:
            lib.Callvex_SessionSetRawEvents(handle, 1)
        self._wake_r, self._wake_w = os.pipe()  # close() wakes a blocked wait through it
        self._bind_events(handle)
        self._h = handle
        return self

    def _release(self) -> Optional[int]:
        """Marks the session closed and wakes every waiter; returns the handle to close."""
        if self._closed:
            return None
        self._closed = True
        if self._wake_w is not None:
            os.write(self._wake_w, b"x")
        self._stop_all_watching()
        self._hv = ctypes.c_void_p()  # later takes find no session
        handle, self._h = self._h, None
        return handle

    def _close_handle(self, handle: Optional[int]) -> None:
        if handle:
            _native.library().Callvex_Close(handle)
        if self._executor is not None:
            self._executor.shutdown(wait=False)
        for fd in (self._wake_r, self._wake_w):
            if fd is not None:
                os.close(fd)
        self._wake_r = self._wake_w = None

    def close(self) -> None:
        """Logs off and stops the session's threads; ends every iterator and wait of the
        session, also in other threads and tasks. Events not taken yet are dropped. A second
        call does nothing. Raises nothing."""
        self._close_handle(self._release())

    @property
    def closed(self) -> bool:
        """True once close() was called."""
        return self._closed

    def __enter__(self) -> "Session":
        return self.open()

    def __exit__(self, *exc: object) -> None:
        self.close()

    async def __aenter__(self) -> "AsyncSession":
        await self.aio.open()
        return self.aio

    async def __aexit__(self, *exc: object) -> None:
        await self.aio.close()

    @property
    def aio(self) -> "AsyncSession":
        """The same session with awaitable methods."""
        if self._aio is None:
            self._aio = AsyncSession(self)
        return self._aio

    def _handle(self) -> int:
        if self._closed:
            raise SessionClosed("callvex: this session was closed")
        if not self._h:
            raise Error("callvex: the session is not open (use with, async with or open())")
        return self._h

    def _pool(self) -> concurrent.futures.ThreadPoolExecutor:
        if self._executor is None:
            self._executor = concurrent.futures.ThreadPoolExecutor(max_workers=8,
                                                                   thread_name_prefix="callvex-command")
        return self._executor

    def set_raw_events(self, on: bool) -> None:
        """Turns the raw event stream on or off: while on, every AMI event the switch sends also
        comes as an AMI_EVENT event (``ev.fields``), in its place among the others.
        Raises SessionClosed, Error (not open)."""
        _native.library().Callvex_SessionSetRawEvents(self._handle(), 1 if on else 0)
        self._raw_events = bool(on)

    # --- commands ---

    def _run(self, command: str, code: int) -> None:
        if code != 0:
            raise _last_failure(_native.library(), command, code)

    def originate(self, caller: str, number: str, ip: Optional[str] = None) -> None:
        """Calls number from extension caller (through the caller's dial plan, or straight to
        the SIP phone at ip). Raises CommandRefused (the switch refused, e.g. "Extension does
        not exist"), Timeout (no answer in time), ConnectError (no connection), InvalidArgument,
        SessionClosed."""
        h = self._handle()
        self._run("originate", _native.library().Callvex_SessionOriginateCall(h, _arg(caller), _arg(number),
                                                                             _arg(ip or "")))

    def spy(self, exten: str, listener: str, mode: int = 1) -> None:
        """Lets listener listen in on exten's call: mode 1 listen, 2 whisper, 3 barge.
        Raises NoCall (exten in no known call), InvalidArgument (bad mode), CommandRefused,
        Timeout, ConnectError, SessionClosed."""
        h = self._handle()
        self._run("spy", _native.library().Callvex_SessionSpyCall(h, _arg(exten), _arg(listener), int(mode)))

    def redirect(self, exten: str, destination: str) -> None:
        """Transfers exten's call to destination. Raises NoCall, CommandRefused, Timeout,
        ConnectError, InvalidArgument, SessionClosed."""
        h = self._handle()
        self._run("redirect", _native.library().Callvex_SessionRedirectCall(h, _arg(exten), _arg(destination)))

    def send_dtmf(self, exten: str, digits: str) -> None:
        """Plays the tones of digits into exten's call, in order. Raises NoCall, CommandRefused
        (a digit refused), Timeout, ConnectError, InvalidArgument, SessionClosed."""
        h = self._handle()
        self._run("send_dtmf", _native.library().Callvex_SessionSendDTMF(h, _arg(exten), _arg(digits)))

    def hangup(self, exten: str) -> None:
        """Hangs up exten's call. Raises NoCall, CommandRefused, Timeout, ConnectError,
        InvalidArgument, SessionClosed."""
        h = self._handle()
        self._run("hangup", _native.library().Callvex_SessionHangupCall(h, _arg(exten)))

    def start_recording(self, exten: str, label: str) -> str:
        """Starts recording exten's call (waits 1 s for the switch) and returns the recording's
        file name. Raises NoCall, CommandRefused (e.g. no such channel), Timeout (no reply),
        ConnectError, InvalidArgument, SessionClosed; the error's ``path`` holds the full path
        that was asked for."""
        h = self._handle()
        lib = _native.library()
        name = ctypes.create_string_buffer(128)
        code = lib.Callvex_SessionStartRecordCall(h, _arg(exten), _arg(label), name)
        text = name.value.decode(TEXT_ENCODING, errors="replace")
        if code != 0:
            raise _last_failure(lib, "start_recording", code, text or None)
        return text

    def stop_recording(self, exten: str, label: str) -> None:
        """Stops recording exten's call (waits 1 s for the switch). Raises NoCall,
        CommandRefused, Timeout, ConnectError, InvalidArgument, SessionClosed."""
        h = self._handle()
        self._run("stop_recording", _native.library().Callvex_SessionStopRecordCall(h, _arg(exten), _arg(label)))

    def join_conference(self, room: str, exten: str, mode: int = 1) -> None:
        """Brings exten into room: mode 2 listen only, 3 talk only, else a normal participant.
        Raises CommandRefused, Timeout, ConnectError, InvalidArgument, SessionClosed."""
        h = self._handle()
        self._run("join_conference",
                  _native.library().Callvex_SessionJoinConference(h, _arg(room), _arg(exten), int(mode)))

    def kick_conference_participant(self, room: str, participant: str) -> None:
        """Removes participant (a participant number, a channel, a caller number, or "all") from
        room. Raises CommandRefused (no such room or participant), Timeout, ConnectError,
        InvalidArgument, SessionClosed."""
        h = self._handle()
        self._run("kick_conference_participant",
                  _native.library().Callvex_SessionKickConferenceParticipants(h, _arg(room), _arg(participant)))

    def close_conference(self, room: str) -> None:
        """Removes every participant from room. Raises CommandRefused (e.g. no such room),
        Timeout, ConnectError, InvalidArgument, SessionClosed."""
        h = self._handle()
        self._run("close_conference", _native.library().Callvex_SessionCloseConference(h, _arg(room)))

    def extensions(self) -> List[ExtensionStatus]:
        """The state of every extension of context "default" (the newest-parsed line first, as
        the library gives them). Raises ConnectError, AuthError, Timeout (the switch could not
        be asked), SessionClosed."""
        h = self._handle()
        lib = _native.library()
        block = ctypes.POINTER(_native.ExtensionStatusRecord)()
        count = ctypes.c_int32(-1)  # stays -1 when the query fails
        lib.Callvex_SessionGetExtensionsStatus(h, ctypes.byref(block), ctypes.byref(count))
        if count.value < 0:
            raise _last_failure(lib, "extensions", -1)
        try:
            size = ctypes.sizeof(_native.ExtensionStatusRecord)
            return [ExtensionStatus.from_bytes(ctypes.string_at(ctypes.addressof(block[i]), size))
                    for i in range(count.value)] if block else []
        finally:
            if block:
                lib.Callvex_Free(ctypes.cast(ctypes.byref(block), ctypes.POINTER(ctypes.c_void_p)))

    def action(self, name: str, fields: Optional[Mapping[str, FieldValue]] = None, /, *,
               timeout: Optional[float] = None, **more: FieldValue) -> ActionReply:
        """Sends any manager action and returns the switch's reply with the events of the list it
        starts, e.g. ``s.action("QueueStatus", Queue="sales")``. Keys are given as keyword
        arguments or, for names that are not Python names, in fields; a list value repeats the
        key (``Variable=["A=1", "B=2"]``). An ActionID is added. timeout: seconds to wait for the
        reply and the whole list (None: 6 s).
        Raises CommandRefused (the switch answered "Response: Error"; ``err.reply`` holds the
        reply), Timeout (``err.reply``: what came), ConnectError, InvalidArgument (a name or value
        with a line break, which would smuggle in lines of its own), SessionClosed."""
        h = self._handle()
        lines = [f"Action: {name}"]
        for key, value in list((fields or {}).items()) + list(more.items()):
            values = value if isinstance(value, (list, tuple)) else [value]
            for v in values:
                lines.append(f"{key}: {v}")
        for line in lines:
            if "\r" in line or "\n" in line or "\0" in line:
                raise InvalidArgument(f"a line break in {line!r} would add lines of its own",
                                      kind=FailureKind.ARGUMENT, command="action")
        lib = _native.library()
        reply = ctypes.c_void_p()
        ms = 0 if timeout is None else max(1, int(timeout * 1000))
        code = lib.Callvex_SessionSendAction(h, _arg("\r\n".join(lines)), ms, ctypes.byref(reply))
        err = _last_failure(lib, "action", code) if code != 0 else None  # before the next call clears it
        text = ""
        if reply.value:
            text = ctypes.string_at(reply.value).decode(TEXT_ENCODING, errors="replace")
            lib.Callvex_Free(ctypes.byref(reply))
        result = ActionReply.parse(text)
        if err is not None:
            if not err.message and result.message:
                err.message = result.message
            err.reply = result
            raise err
        return result
