"""The awaitable face of a Session: its commands as coroutines that never hold the loop."""

from __future__ import annotations

import asyncio
import functools
from typing import TYPE_CHECKING, Any, AsyncIterator, Callable, List, Mapping, Optional, TypeVar

from ._errors import SessionClosed
from ._records import ActionReply, Event, ExtensionStatus

if TYPE_CHECKING:
    from ._session import FieldValue, Session

_T = TypeVar("_T")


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
