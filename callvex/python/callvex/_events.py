"""Taking a session's events: in batches from the library, waited for without polling, for
threads (blocking iterator) and for asyncio (``async for``)."""

from __future__ import annotations

import asyncio
import collections
import ctypes
import select
import struct
import threading
import time
from typing import Any, AsyncIterator, Deque, Dict, Iterator, Optional, Set

from . import _native
from ._errors import Error
from ._records import _TYPES, _UNDECODED, Event

_ENTRY = struct.Struct("<ii")  # CallvexEventEntry: type, length
_BUFFER_BYTES = 1 << 17  # one take moves up to this much (a thousand records and more)
# A take that left this much of the buffer unused found the library's queue empty (or its
# next event is bigger: the handle, still readable, tells).
_EMPTIED_ROOM = 8192
_new_event = object.__new__


class EventStream:
    """The event side of a Session: a pending queue filled from the library one batch per
    call, and the waits on the session's event handle."""

    _closed: bool
    _wake_r: Optional[int]

    def _handle(self) -> int:
        raise NotImplementedError

    def _init_events(self) -> None:
        self._lock = threading.Lock()  # takes from the library and the pending queue in order
        self._hv = ctypes.c_void_p()  # the handle as the hot path passes it
        self._take: Any = None  # the library's batch take, bound at open
        self._buffer = ctypes.create_string_buffer(0)
        self._view = memoryview(b"")
        self._used = ctypes.c_int32(0)
        self._used_ref = ctypes.byref(self._used)
        self._emptied = False  # the last fill found the library's queue empty
        self._pending: Deque[Event] = collections.deque()  # taken, not yet handed out
        self._watching: Dict[asyncio.AbstractEventLoop, Set["asyncio.Future[None]"]] = {}
        self._reader_fd: Dict[asyncio.AbstractEventLoop, int] = {}  # what each loop watches

    def _bind_events(self, handle: int) -> None:
        """Called by open(): the session's handle for the event path."""
        take = _native.library()["Callvex_SessionTakePbxEvents"]  # a new function object: no
        take.restype = ctypes.c_int  # argument conversion, its arguments are ctypes objects
        self._take = take
        self._resize(_BUFFER_BYTES)
        self._hv = ctypes.c_void_p(handle)

    def _resize(self, size: int) -> None:
        self._buffer = ctypes.create_string_buffer(size)
        self._view = memoryview(self._buffer).cast("B")

    def fileno(self) -> int:
        """The session's event handle: readable while an event can be taken (do not read,
        write or close it). Raises SessionClosed, Error (not open or no handle)."""
        handle = _native.library().Callvex_SessionGetPbxEventHandle(self._handle())
        if handle == _native.NO_HANDLE:
            raise Error("callvex: the library has no event handle for this session")
        return int(handle)

    def _fill(self) -> bool:
        """Moves the events waiting in the library to the pending queue, in order, with one
        call into it. False when none was waiting."""
        with self._lock:
            if not self._hv.value:
                return False
            taken = self._take(self._hv, self._buffer, len(self._view), self._used_ref)
            used = self._used.value
            if taken == 0 and used > len(self._view):  # the oldest event needs more room
                self._resize(used)
                taken = self._take(self._hv, self._buffer, len(self._view), self._used_ref)
                used = self._used.value
            if taken <= 0:
                self._emptied = True
                return False
            self._emptied = len(self._view) - used >= _EMPTIED_ROOM
            raw = self._view[:used].tobytes()
            append, unpack_from, types, new = self._pending.append, _ENTRY.unpack_from, _TYPES, _new_event
            at = 0
            for _ in range(taken):
                code, length = unpack_from(raw, at)
                end = at + 8 + length
                # Event(code, data) written out: a third of the cost per event is the call.
                event = new(Event)
                event.type = types.get(code, code)
                event.data = raw[at + 8:end]
                event._code = code
                event._decoded = _UNDECODED
                append(event)
                at = (end + 8) & ~7  # past the zero byte, to the next multiple of 8
        return True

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
                addr = wait(self._hv, int(left * 1000)) if self._hv.value else None
                if addr:
                    event = _native.PbxEvent.from_address(addr)
                    data = ctypes.string_at(event.data, event.length) if event.data else b""
                    taken = Event(event.type, data)
                    slot = ctypes.c_void_p(addr)
                    _native.library().Callvex_FreePbxEvent(ctypes.byref(slot))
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
        each wake-up takes every waiting event in one call. Ends when the session is closed.
        Several tasks may iterate at once; each event goes to one of them, in order.
        Raises SessionClosed, Error."""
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

    def _stop_all_watching(self) -> None:
        """Ends the waits of every loop (close(), from any thread)."""
        try:
            running: Optional[asyncio.AbstractEventLoop] = asyncio.get_running_loop()
        except RuntimeError:
            running = None
        for loop in list(self._watching):
            if loop is running:
                self._stop_watching(loop)
            else:
                loop.call_soon_threadsafe(self._stop_watching, loop)
