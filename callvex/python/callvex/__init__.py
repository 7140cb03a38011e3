"""Call control for the switch's Asterisk Manager Interface, over libcallvex.

    import callvex
    with callvex.Session("10.0.0.5", 5038, "admin", "secret") as s:
        for ev in s.events():
            if ev.type is callvex.EventType.CALL_LINK:
                print(ev.record.number1, ev.record.number2)

Each Session has a connection of its own, so one program can watch several switches.
Events are waited for without polling: the blocking iterator sleeps on the session's event
handle, and ``async for`` registers that handle with the asyncio loop and takes a batch of
events per wake-up. With ``async with`` the commands are coroutines that run off the loop.
"""

from ._errors import (AuthError, CommandError, CommandRefused, ConnectError, Error, FailureKind, InvalidArgument,
                      NoCall, SessionClosed, Timeout, TLSError, Unavailable)
from ._records import (ActionReply, CallLink, Cdr, Dial, DialKind, Event, EventType, ExtensionState, ExtensionStatus,
                       LinkKind, Record)
from ._aio import AsyncSession
from ._session import Session
from ._version import __version__

__all__ = ["Session", "AsyncSession", "Event", "EventType", "Record", "ExtensionStatus", "CallLink", "Cdr", "Dial",
           "ExtensionState", "LinkKind", "DialKind", "ActionReply", "FailureKind", "Error", "ConnectError",
           "AuthError", "TLSError", "Timeout", "InvalidArgument", "Unavailable", "CommandError", "CommandRefused",
           "NoCall", "SessionClosed", "__version__"]
