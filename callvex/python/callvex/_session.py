"""Sessions with switches: blocking methods for scripts, awaitable ones for asyncio."""

from __future__ import annotations

import asyncio
import collections
import concurrent.futures
import ctypes
import functools
import os
import select
import struct
import sys
import threading
import time
import warnings
from typing import (Any, AsyncIterator, Callable, Deque, Dict, Iterator, List, Mapping, Optional, Sequence,
                    Set, Tuple, TypeVar, Union)

from . import _native
from ._errors import Error, FailureKind, InvalidArgument, SessionClosed, by_code, error_class
from ._records import TEXT_ENCODING, ActionReply, Event, ExtensionStatus

_T = TypeVar("_T")
FieldValue = Union[str, int, Sequence[Union[str, int]]]

_LOGINS = {"auto": 0, "plain": 1, "challenge": 2}
_EVENT_HEAD = struct.Struct(f"<i{'q' if ctypes.sizeof(ctypes.c_void_p) == 8 else 'i'}i")
_BATCH = 512  # events taken from the library per wake-up


def _arg(value: object) -> Optional[bytes]:
    if value is None:
        return None
    return str(value).encode(TEXT_ENCODING)


_hot: Optional[Tuple[Any, Any]] = None
# Memory is read through array views (a copy in C, no foreign call as ctypes.string_at makes):
# one view type per length, kept for the lengths that recur (records, texts, short raw events).
_HEAD_AT = (ctypes.c_char * _EVENT_HEAD.size).from_address
_READERS: Dict[int, Any] = {}


def _reader(length: int) -> Any:
    at = (ctypes.c_char * length).from_address
    if len(_READERS) < 2048:
        _READERS[length] = at
    return at


def _hot_functions() -> Tuple[Any, Any]:
    """Take and free for the event path, without argument conversion (their arguments are
    always ctypes objects of the right type), which is most of a call's cost."""
    global _hot
    if _hot is None:
        lib = _native.library()
        take = lib["Callvex_SessionGetPbxEvent"]  # a new function object: lib's keeps its argtypes
        take.restype = ctypes.c_void_p
        free = lib["Callvex_FreePbxEvent"]
        free.restype = ctypes.c_int
        _hot = (take, free)
    return _hot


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


class Session:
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
        self._lock = threading.Lock()  # takes from the library and the pending queue in order
        self._hv = ctypes.c_void_p()  # the handle as the hot path passes it
        self._slot = ctypes.c_void_p()  # the event being freed (under _lock)
        self._slot_ref = ctypes.byref(self._slot)
        self._emptied = False  # the last fill found the library's queue empty
        self._pending: Deque[Event] = collections.deque()  # taken, not yet handed out
        self._watching: Dict[asyncio.AbstractEventLoop, Set["asyncio.Future[None]"]] = {}
        self._reader_fd: Dict[asyncio.AbstractEventLoop, int] = {}  # what each loop watches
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
        self._hv = ctypes.c_void_p(handle)
        self._h = handle
        return self

    def _release(self) -> Optional[int]:
        """Marks the session closed and wakes every waiter; returns the handle to close."""
        if self._closed:
            return None
        self._closed = True
        if self._wake_w is not None:
            os.write(self._wake_w, b"x")
        try:
            running: Optional[asyncio.AbstractEventLoop] = asyncio.get_running_loop()
        except RuntimeError:
            running = None
        for loop in list(self._watching):
            if loop is running:
                self._stop_watching(loop)
            else:
                loop.call_soon_threadsafe(self._stop_watching, loop)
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

    # --- events ---

    def fileno(self) -> int:
        """The session's event handle: readable while an event can be taken (do not read,
        write or close it). Raises SessionClosed, Error (not open or no handle)."""
        handle = _native.library().Callvex_SessionGetPbxEventHandle(self._handle())
        if handle == _native.NO_HANDLE:
            raise Error("callvex: the library has no event handle for this session")
        return int(handle)

    def _fill(self) -> bool:
        """Moves up to one batch of events from the library to the pending queue, in order.
        False when none was waiting."""
        take, free = _hot_functions()
        unpack, head_at, readers = _EVENT_HEAD.unpack, _HEAD_AT, _READERS
        append = self._pending.append
        with self._lock:
            if not self._h:
                return False
            handle = self._hv
            took = 0
            while took < _BATCH:
                addr = take(handle)
                if not addr:
                    break
                code, data, length = unpack(head_at(addr).raw)
                if data:
                    read = readers.get(length) or _reader(length)
                    append(Event(code, read(data).raw))
                else:
                    append(Event(code, b""))
                self._slot.value = addr
                free(self._slot_ref)  # sets the slot to NULL
                took += 1
            self._emptied = took < _BATCH
        return took > 0

    def get_event(self) -> Optional[Event]:
        """The next event, or None when none is queued (does not wait).
        Raises SessionClosed, Error (not open)."""
        self._handle()
        if not self._pending:
            self._fill()
        try:
            return self._pending.popleft()
        except IndexError:
            return None

    def wait_event(self, timeout: Optional[float] = None) -> Optional[Event]:
        """The next event, waiting up to timeout seconds (None: without limit). None when the
        time ran out or the session was closed meanwhile. Raises SessionClosed, Error (not open)."""
        event = self.get_event()
        if event is not None:
            return event
        deadline = None if timeout is None else time.monotonic() + timeout
        if not hasattr(select, "poll"):  # Windows: the library's own wait, in slices
            return self._wait_in_slices(deadline)
        poller = select.poll()
        poller.register(self.fileno(), select.POLLIN)
        if self._wake_r is not None:
            poller.register(self._wake_r, select.POLLIN)
        while not self._closed:
            try:
                return self._pending.popleft()
            except IndexError:
                pass
            if self._fill():
                continue
            if deadline is None:
                poller.poll()
            else:
                left = deadline - time.monotonic()
                if left <= 0:
                    return None
                poller.poll(left * 1000)
        return None

    def _wait_in_slices(self, deadline: Optional[float]) -> Optional[Event]:
        wait = _native.library().Callvex_SessionWaitPbxEvent
        while not self._closed:
            left = 1.0 if deadline is None else min(1.0, deadline - time.monotonic())
            if left < 0:
                return None
            with self._lock:
                addr = wait(self._hv, int(left * 1000)) if self._h else None
                if addr:
                    event = _native.PbxEvent.from_address(addr)
                    data = ctypes.string_at(event.data, event.length) if event.data else b""
                    taken = Event(event.type, data)
                    self._slot.value = addr
                    _native.library().Callvex_FreePbxEvent(self._slot_ref)
                    return taken
        return None

    def events(self, timeout: Optional[float] = None) -> Iterator[Event]:
        """The events as they come; ends when none came for timeout seconds (None: never) or the
        session is closed. Raises SessionClosed, Error (not open)."""
        while True:
            event = self.wait_event(timeout)
            if event is None:
                return
            yield event

    def __iter__(self) -> Iterator[Event]:
        return self.events()

    async def aevents(self) -> AsyncIterator[Event]:
        """The events as they come, for asyncio: the loop watches the session's event handle and
        each wake-up takes a batch. Ends when the session is closed. Several tasks may iterate
        at once; each event goes to one of them, in order. Raises SessionClosed, Error."""
        self._handle()
        loop = asyncio.get_running_loop()
        pending = self._pending
        while not self._closed:
            if pending:
                yield pending.popleft()
                continue
            # After a fill that emptied the library's queue, a paced stream would find nothing
            # now: wait on the handle (readable at once if something came meanwhile).
            if not self._emptied and self._fill():
                continue
            self._emptied = False
            fut: asyncio.Future[None] = loop.create_future()
            self._watch(loop, fut)
            try:
                await fut
            finally:
                self._unwatch(loop, fut)

    def __aiter__(self) -> AsyncIterator[Event]:
        return self.aevents()

    # One reader per loop on the handle, shared by every task waiting in that loop (a second
    # add_reader on the same descriptor would replace the first). It stays registered between
    # waits, so a steady stream costs no registration per event.
    def _watch(self, loop: asyncio.AbstractEventLoop, fut: "asyncio.Future[None]") -> None:
        waiting = self._watching.get(loop)
        if waiting is None:
            fd = self.fileno()
            waiting = self._watching[loop] = set()
            self._reader_fd[loop] = fd
            loop.add_reader(fd, self._ready, loop)
        waiting.add(fut)

    def _unwatch(self, loop: asyncio.AbstractEventLoop, fut: "asyncio.Future[None]") -> None:
        waiting = self._watching.get(loop)
        if waiting is None:
            return
        waiting.discard(fut)  # the reader stays; _ready drops it if it fires with nobody waiting

    def _stop_watching(self, loop: asyncio.AbstractEventLoop) -> None:
        waiting = self._watching.pop(loop, None)
        if waiting is None:
            return
        fd = self._reader_fd.pop(loop, None)
        if fd is not None:
            loop.remove_reader(fd)
        for fut in waiting:
            if not fut.done():
                fut.set_result(None)

    def _ready(self, loop: asyncio.AbstractEventLoop) -> None:
        waiting = self._watching.get(loop)
        if not waiting:
            # Events wait while no task of this loop does (it is busy elsewhere): stop watching
            # until one waits again, rather than being called on every pass of the loop.
            self._stop_watching(loop)
            return
        for fut in waiting:
            if not fut.done():
                fut.set_result(None)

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


class AsyncSession:
    """A Session for asyncio: the same commands as coroutines, run on threads of the session so
    that the loop never waits for the switch. Cancelling an awaiting task (asyncio.wait_for,
    timeouts) returns at once; the command itself ends on its thread within the library's limit.
    ``async for ev in s`` takes the events. Get it from ``async with Session(...) as s`` or
    ``session.aio``."""

    def __init__(self, session: Session) -> None:
        self.session = session

    def __repr__(self) -> str:
        return f"<callvex.AsyncSession of {self.session!r}>"

    async def _call(self, fn: Callable[..., _T], *args: Any, **kw: Any) -> _T:
        self.session._handle()
        loop = asyncio.get_running_loop()
        return await loop.run_in_executor(self.session._pool(), functools.partial(fn, *args, **kw))

    async def open(self) -> "AsyncSession":
        """Logs in without holding the loop. Raises as Session.open()."""
        if self.session._closed:
            raise SessionClosed("callvex: this session was closed")
        loop = asyncio.get_running_loop()
        await loop.run_in_executor(self.session._pool(), self.session.open)
        return self

    async def close(self) -> None:
        """Closes the session (as Session.close()); the log-off runs off the loop. Raises nothing."""
        handle = self.session._release()
        if handle is None:
            return
        loop = asyncio.get_running_loop()
        await loop.run_in_executor(None, self.session._close_handle, handle)

    @property
    def closed(self) -> bool:
        """True once the session was closed."""
        return self.session.closed

    async def __aenter__(self) -> "AsyncSession":
        return await self.open()

    async def __aexit__(self, *exc: object) -> None:
        await self.close()

    def __aiter__(self) -> AsyncIterator[Event]:
        return self.session.aevents()

    def events(self) -> AsyncIterator[Event]:
        """As Session.aevents()."""
        return self.session.aevents()

    def get_event(self) -> Optional[Event]:
        """The next event, or None (does not wait). Raises SessionClosed, Error."""
        return self.session.get_event()

    def fileno(self) -> int:
        """As Session.fileno()."""
        return self.session.fileno()

    def set_raw_events(self, on: bool) -> None:
        """As Session.set_raw_events()."""
        self.session.set_raw_events(on)

    async def originate(self, caller: str, number: str, ip: Optional[str] = None) -> None:
        """As Session.originate(), awaitable."""
        await self._call(self.session.originate, caller, number, ip)

    async def spy(self, exten: str, listener: str, mode: int = 1) -> None:
        """As Session.spy(), awaitable."""
        await self._call(self.session.spy, exten, listener, mode)

    async def redirect(self, exten: str, destination: str) -> None:
        """As Session.redirect(), awaitable."""
        await self._call(self.session.redirect, exten, destination)

    async def send_dtmf(self, exten: str, digits: str) -> None:
        """As Session.send_dtmf(), awaitable."""
        await self._call(self.session.send_dtmf, exten, digits)

    async def hangup(self, exten: str) -> None:
        """As Session.hangup(), awaitable."""
        await self._call(self.session.hangup, exten)

    async def start_recording(self, exten: str, label: str) -> str:
        """As Session.start_recording(), awaitable."""
        return await self._call(self.session.start_recording, exten, label)

    async def stop_recording(self, exten: str, label: str) -> None:
        """As Session.stop_recording(), awaitable."""
        await self._call(self.session.stop_recording, exten, label)

    async def join_conference(self, room: str, exten: str, mode: int = 1) -> None:
        """As Session.join_conference(), awaitable."""
        await self._call(self.session.join_conference, room, exten, mode)

    async def kick_conference_participant(self, room: str, participant: str) -> None:
        """As Session.kick_conference_participant(), awaitable."""
        await self._call(self.session.kick_conference_participant, room, participant)

    async def close_conference(self, room: str) -> None:
        """As Session.close_conference(), awaitable."""
        await self._call(self.session.close_conference, room)

    async def extensions(self) -> List[ExtensionStatus]:
        """As Session.extensions(), awaitable."""
        return await self._call(self.session.extensions)

    async def action(self, name: str, fields: Optional[Mapping[str, FieldValue]] = None, /, *,
                     timeout: Optional[float] = None, **more: FieldValue) -> ActionReply:
        """As Session.action(), awaitable: ``await s.action("QueueStatus", Queue="sales")``."""
        return await self._call(self.session.action, name, fields, timeout=timeout, **more)
