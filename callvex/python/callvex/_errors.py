"""The errors of the package: one base class, one subclass per reason the library gives."""

from __future__ import annotations

import builtins
import enum
from typing import Dict, Optional, Tuple, Type


class FailureKind(enum.IntEnum):
    """Why the library says a call failed (CALLVEX_FAIL_...)."""
    NONE = 0
    AUTH = 1
    NETWORK = 2
    TIMEOUT = 3
    TLS = 4
    REFUSED = 5
    ARGUMENT = 6
    NO_CALL = 7
    UNAVAILABLE = 8


class Error(Exception):
    """Base of every error of this package.

    Attributes: ``kind`` (a FailureKind, or None when the library gave no reason),
    ``code`` (what the library function returned), ``message`` (the switch's own
    ``Message:`` text, "" when it said nothing), ``text`` (what went wrong, in English),
    ``command`` (the method that failed), ``os_error`` (errno behind a network or TLS
    failure, else 0), ``path`` (start_recording: the full path that was asked for), ``reply``
    (action: the ActionReply that came, if any)."""

    reply: Optional[object] = None

    def __init__(self, text: str, *, kind: Optional[FailureKind] = None, code: int = -1, message: str = "",
                 command: str = "", os_error: int = 0, path: Optional[str] = None) -> None:
        self.path = path
        self.kind = kind
        self.code = code
        self.message = message
        self.text = text
        self.command = command
        self.os_error = os_error
        shown = f"{command}: {text}" if command else text
        if message and message not in text:
            shown += f" (the switch: {message})"
        super().__init__(shown)


class SessionClosed(Error):
    """The session was used after it was closed."""


class ConnectError(Error):
    """No connection with the switch: refused port, unreachable or unknown host, connection lost."""


class AuthError(ConnectError):
    """The switch refused the login (user name or secret)."""


class TLSError(ConnectError):
    """TLS could not be set up as asked (certificate, handshake, name), or the challenge login
    was asked for and the switch offered none."""


class Timeout(Error, builtins.TimeoutError):
    """The switch did not answer within the limit (also caught by ``except TimeoutError``)."""


class InvalidArgument(Error, ValueError):
    """An argument the library refused (empty text, bad mode, unresolvable host name)."""


class Unavailable(Error):
    """Not possible here: TLS in a build without it, out of memory or descriptors."""


class CommandError(Error):
    """A command failed on the switch's side (base of CommandRefused and NoCall)."""


class CommandRefused(CommandError):
    """The switch refused the command ("Response: Error"); ``message`` holds its reason."""


class NoCall(CommandError):
    """The extension is in no call the library knows of (nothing was sent)."""


_BY_KIND: Dict[FailureKind, Type[Error]] = {
    FailureKind.AUTH: AuthError,
    FailureKind.NETWORK: ConnectError,
    FailureKind.TIMEOUT: Timeout,
    FailureKind.TLS: TLSError,
    FailureKind.REFUSED: CommandRefused,
    FailureKind.ARGUMENT: InvalidArgument,
    FailureKind.NO_CALL: NoCall,
    FailureKind.UNAVAILABLE: Unavailable,
}


def error_class(kind: Optional[FailureKind]) -> Type[Error]:
    """The class raised for a failure of that kind."""
    return _BY_KIND.get(kind, CommandError) if kind is not None else CommandError


# Result codes with a meaning of their own (the recording commands' -2 to -5, the timeout
# code), for when the library gave no reason.
_BY_CODE: Dict[int, Tuple[Type[Error], str]] = {
    -2: (ConnectError, "the action could not be sent"),
    -3: (Timeout, "the switch did not reply"),
    -4: (CommandRefused, "the switch knows no such channel"),
    -5: (CommandRefused, "the switch refused"),
    -6: (Timeout, "the switch did not answer in time"),
}


def by_code(code: int) -> Tuple[Type[Error], str]:
    """The class and text for a result code when the library gave no reason."""
    return _BY_CODE.get(code, (CommandError, "failed"))
