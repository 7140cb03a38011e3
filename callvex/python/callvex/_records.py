"""Events and their records: what the library queues, decoded when first read."""

from __future__ import annotations

import dataclasses
import enum
import struct
from typing import Callable, Dict, List, Mapping, Optional, Tuple, Type, TypeVar, Union

_R = TypeVar("_R")

TEXT_ENCODING = "utf-8"  # undecodable bytes become U+FFFD


class EventType(enum.IntEnum):
    """The type of an event (EV_... of the library)."""
    CONNECT_SUCCESS = 1001
    CONNECT_INTERRUPTED = 1002
    PBX_RELOAD = 1003
    CONNECT_REFUSED = 1004
    EXTEN_STATUS = 2001
    CALL_LINK = 2002
    CALL_CDR = 2003
    CALL_DIAL = 2004
    AMI_EVENT = 3001


class ExtensionState(enum.IntFlag):
    """An extension's state; the switch may report sums (INUSE | RINGING)."""
    IDLE = 0
    INUSE = 1
    BUSY = 2
    UNAVAILABLE = 4
    RINGING = 8
    ONHOLD = 16


class LinkKind(enum.IntEnum):
    """What a CallLink reports."""
    ENDED = 0
    LINKED = 1
    HOLD_START = 2
    HOLD_END = 3
    PARKED = 4
    PARK_ENDED = 5


class DialKind(str, enum.Enum):
    """Where a dial goes (equal to the library's texts "Internal" and "Outbound")."""
    INTERNAL = "Internal"
    OUTBOUND = "Outbound"


def _text(raw: bytes) -> str:
    return raw.partition(b"\0")[0].decode(TEXT_ENCODING, "replace")


_new = object.__new__
_set = object.__setattr__


def _make(cls: Type[_R], fields: Dict[str, object]) -> _R:
    """A frozen record without its generated __init__ (a third of the cost per event): the
    values are already of the fields' types."""
    record = _new(cls)
    _set(record, "__dict__", fields)
    return record


# Enum members by value: a dictionary look-up instead of an enum call per record. The states
# hold every sum of the flags (iterating a flag enum would leave out IDLE and the sums).
_STATES: Dict[int, ExtensionState] = {v: ExtensionState(v) for v in range(2 * max(ExtensionState))}
_LINKS: Dict[int, LinkKind] = {int(k): k for k in LinkKind}
_DIALS: Dict[str, DialKind] = {k.value: k for k in DialKind}
_TYPES: Dict[int, EventType] = {int(t): t for t in EventType}


def _link(value: int) -> Union[LinkKind, int]:
    kind = _LINKS.get(value)
    return kind if kind is not None else value


@dataclasses.dataclass(frozen=True)
class ExtensionStatus:
    """An extension's state (EXTEN_STATUS events, Session.extensions())."""
    exten: str
    tech: str
    hint: str
    status: ExtensionState

    _LAYOUT = struct.Struct("<16s8s64si")

    @classmethod
    def from_bytes(cls, data: bytes) -> "ExtensionStatus":
        """The record from the library's 92 bytes. Raises struct.error for other lengths."""
        exten, tech, hint, status = cls._LAYOUT.unpack(data)
        state = _STATES.get(status)  # keyed by int: no enum call per record
        # Written out rather than through _text and _make: this runs once per event of the
        # busiest kind, and each call costs as much as the decoding.
        record = _new(cls)
        fields = record.__dict__  # filled in place: cheaper than replacing it
        fields["exten"] = exten.partition(b"\0")[0].decode(TEXT_ENCODING, "replace")
        fields["tech"] = tech.partition(b"\0")[0].decode(TEXT_ENCODING, "replace")
        fields["hint"] = hint.partition(b"\0")[0].decode(TEXT_ENCODING, "replace")
        fields["status"] = state if state is not None else ExtensionState(status)
        return record


@dataclasses.dataclass(frozen=True)
class CallLink:
    """Two parties linked or unlinked, hold, park (CALL_LINK events). ``kind`` is a LinkKind
    (a plain int only for a kind this package does not know)."""
    kind: Union[LinkKind, int]
    number1: str
    number2: str

    _LAYOUT = struct.Struct("<i128s128s")

    @classmethod
    def from_bytes(cls, data: bytes) -> "CallLink":
        """The record from the library's 260 bytes. Raises struct.error for other lengths."""
        kind, n1, n2 = cls._LAYOUT.unpack(data)
        return _make(cls, {"kind": _link(kind), "number1": _text(n1), "number2": _text(n2)})


@dataclasses.dataclass(frozen=True)
class Cdr:
    """A call-detail record (CALL_CDR events), one field per key of the switch's Cdr event."""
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

    _LAYOUT = struct.Struct("<32s32s32s128s128s64s64s64s32s32s32s32s")

    @classmethod
    def from_bytes(cls, data: bytes) -> "Cdr":
        """The record from the library's 672 bytes. Raises struct.error for other lengths."""
        return cls(*(_text(v) for v in cls._LAYOUT.unpack(data)))


@dataclasses.dataclass(frozen=True)
class Dial:
    """An extension started dialling (CALL_DIAL events). ``kind`` is a DialKind (a plain str
    only for a kind this package does not know)."""
    caller: str
    callee: str
    kind: Union[DialKind, str]

    _LAYOUT = struct.Struct("<32s32s16s")

    @classmethod
    def from_bytes(cls, data: bytes) -> "Dial":
        """The record from the library's 80 bytes. Raises struct.error for other lengths."""
        caller, callee, kind = cls._LAYOUT.unpack(data)
        text = _text(kind)
        return cls(_text(caller), _text(callee), _DIALS.get(text, text))


Record = Union[ExtensionStatus, CallLink, Cdr, Dial]
_RECORD_TYPES = frozenset({ExtensionStatus, CallLink, Cdr, Dial})
# Not decoded yet (None is a decoded value: an event without a payload of its kind).
_UNDECODED: Union[Record, str, Mapping[str, str], None] = "\0undecoded"
# By plain code (see Event._code).
_DECODERS: Dict[int, Callable[[bytes], Record]] = {
    int(EventType.EXTEN_STATUS): ExtensionStatus.from_bytes, int(EventType.CALL_LINK): CallLink.from_bytes,
    int(EventType.CALL_CDR): Cdr.from_bytes, int(EventType.CALL_DIAL): Dial.from_bytes}
_TEXT_TYPES = frozenset(int(t) for t in (EventType.CONNECT_SUCCESS, EventType.CONNECT_INTERRUPTED,
                                         EventType.PBX_RELOAD, EventType.CONNECT_REFUSED))


def parse_lines(text: str) -> Tuple[Dict[str, str], List[str]]:
    """The "Key: Value" lines of one AMI message as a mapping (a repeated key keeps its values
    joined by "\\n"), and the lines that are not of that form."""
    fields: Dict[str, str] = {}
    other: List[str] = []
    for line in text.splitlines():
        key, sep, value = line.partition(": ")
        if not sep:
            if line.endswith(":") and " " not in line:  # "Key:" with an empty value
                key, value = line[:-1], ""
            else:
                if line:
                    other.append(line)
                continue
        fields[key] = fields[key] + "\n" + value if key in fields else value
    return fields, other


_FOLLOWS_KEYS = frozenset({"Response", "Privilege", "ActionID", "Message"})


def _follows(text: str) -> Tuple[Dict[str, str], List[str]]:
    """An older switch's command reply ("Response: Follows"): its own lines, then the output
    as it is (lines with ": " included) up to "--END COMMAND--"."""
    lines = text.split("\n")
    at = 0
    while at < len(lines) and lines[at].partition(": ")[0] in _FOLLOWS_KEYS:
        at += 1
    fields, _ = parse_lines("\n".join(lines[:at]))
    output = lines[at:]
    if output and output[-1].endswith("--END COMMAND--"):
        last = output.pop()[:-len("--END COMMAND--")]
        if last:
            output.append(last)
    return fields, output


class Event:
    """One event. ``type``: an EventType (a plain int for a kind this package does not know);
    ``data``: the payload's bytes as the library gave them. The payload is decoded when first
    read: ``record`` (the record of EXTEN_STATUS, CALL_LINK, CALL_CDR, CALL_DIAL, else None),
    ``text`` (the text of the CONNECT_... and PBX_RELOAD events, else None) and ``fields``
    (AMI_EVENT: the switch's event as a mapping, e.g. fields["Event"], else None)."""

    __slots__ = ("type", "data", "_code", "_decoded")

    type: Union[EventType, int]
    data: bytes
    _code: int
    _decoded: Union[Record, str, Mapping[str, str], None]

    def __init__(self, type: Union[EventType, int], data: bytes) -> None:
        self.type = _TYPES.get(type, type)
        self.data = data
        self._code = int(type)  # the plain code: an enum member hashes in Python, an int in C
        self._decoded = _UNDECODED

    @classmethod
    def decode(cls, code: int, data: bytes) -> "Event":
        """The event of a library event code and its payload."""
        return cls(code, data)

    def _decode(self) -> Union[Record, str, Mapping[str, str], None]:
        if self._decoded is not _UNDECODED:
            return self._decoded
        value: Union[Record, str, Mapping[str, str], None] = None
        decoder = _DECODERS.get(self._code)
        if decoder is not None:
            try:
                value = decoder(self.data)
            except struct.error:  # not the record it should be: left undecoded
                value = None
        elif self._code in _TEXT_TYPES:
            value = self.data.decode(TEXT_ENCODING, errors="replace")
        elif self._code == EventType.AMI_EVENT:
            value = parse_lines(self.data.decode(TEXT_ENCODING, errors="replace"))[0]
        self._decoded = value
        return value

    @property
    def record(self) -> Optional[Record]:
        """The decoded record, None for events that carry none (or a malformed one)."""
        value = self._decoded
        if value is _UNDECODED:
            decoder = _DECODERS.get(self._code)
            if decoder is None:
                return None
            try:
                record: Optional[Record] = decoder(self.data)
            except struct.error:  # not the record it should be: left undecoded
                record = None
            self._decoded = record
            return record
        return value if type(value) in _RECORD_TYPES else None  # type: ignore[return-value]

    @property
    def text(self) -> Optional[str]:
        """The text of CONNECT_SUCCESS, CONNECT_INTERRUPTED, CONNECT_REFUSED, PBX_RELOAD."""
        value = self._decode()
        return value if isinstance(value, str) else None

    @property
    def fields(self) -> Optional[Mapping[str, str]]:
        """AMI_EVENT: the event's "Key: Value" lines as a mapping."""
        value = self._decode()
        return value if isinstance(value, dict) else None

    def __eq__(self, other: object) -> bool:
        if not isinstance(other, Event):
            return NotImplemented
        return self.type == other.type and self.data == other.data

    def __hash__(self) -> int:
        return hash((self.type, self.data))

    def __repr__(self) -> str:
        shown = self.record or self.text or self.fields
        return f"Event({self.type!r}, {shown!r})"


@dataclasses.dataclass(frozen=True)
class ActionReply:
    """The switch's reply to Session.action(): ``response`` ("Success", "Error", "Follows",
    "Goodbye"), ``fields`` (the reply's lines as a mapping), ``output`` (the lines of a console
    command's output, from "Output:" lines or the older unnamed ones), ``events`` (the events of the list the reply started, the closing
    "...Complete" event last; empty for actions that start no list)."""
    response: str
    fields: Mapping[str, str]
    output: List[str]
    events: List[Mapping[str, str]]

    @property
    def message(self) -> str:
        """The reply's "Message:" text ("" when none)."""
        return self.fields.get("Message", "")

    @classmethod
    def parse(cls, text: str) -> "ActionReply":
        """The reply of the library's text: the reply's lines, then each event, each ended by an
        empty line."""
        blocks = [b for b in text.replace("\r\n", "\n").split("\n\n") if b.strip()]
        if not blocks:
            return cls("", {}, [], [])
        head = blocks[0]
        if head.startswith("Response: Follows"):
            fields, output = _follows(head)
        else:
            fields, output = parse_lines(head)
            if "Output" in fields:  # newer switches: one "Output:" line per line of output
                output = fields["Output"].split("\n")
        events: List[Mapping[str, str]] = [parse_lines(b)[0] for b in blocks[1:]]
        return cls(fields.get("Response", ""), fields, output, events)
