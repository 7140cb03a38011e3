"""The callvex package against the fake switch: decoding, commands, both ways of
waiting, closing and reconnection."""

import asyncio
import os
import time

import pytest

import callvex

LOGIN = ("127.0.0.1", "admin", "secret")


def session(port):
    return callvex.Session(LOGIN[0], port, LOGIN[1], LOGIN[2])


def bridge(ch1, cid1, u1, ch2, cid2, u2):
    return (f"Event: Bridge\r\nPrivilege: call,all\r\nBridgestate: Link\r\nChannel1: {ch1}\r\n"
            f"Channel2: {ch2}\r\nUniqueid1: {u1}\r\nUniqueid2: {u2}\r\nCallerID1: {cid1}\r\n"
            f"CallerID2: {cid2}\r\n\r\n")


def ext_status(exten, hint, status):
    return (f"Event: ExtensionStatus\r\nPrivilege: call,all\r\nExten: {exten}\r\nContext: default\r\n"
            f"Hint: {hint}\r\nStatus: {status}\r\n\r\n")


CDR = ("Event: Cdr\r\nPrivilege: cdr,all\r\nAccountCode: acct\r\nSource: 801\r\nDestination: 802\r\n"
       "Channel: SIP/801-00000001\r\nDestinationChannel: SIP/802-00000002\r\n"
       "StartTime: 2024-05-01 10:00:00\r\nAnswerTime: 2024-05-01 10:00:03\r\n"
       "EndTime: 2024-05-01 10:01:03\r\nDuration: 63\r\nBillableSeconds: 60\r\nDisposition: ANSWERED\r\n"
       "UserField: \r\n\r\n")

DIAL = ("Event: Dial\r\nPrivilege: call,all\r\nSubEvent: Begin\r\nChannel: SIP/801-00000001\r\n"
        "Destination: SIP/trunk-00000002\r\nCallerIDNum: 801\r\nUniqueID: 1.1\r\nDestUniqueID: 1.2\r\n"
        "Dialstring: trunk/0123456\r\n\r\n")

# What the switch sends, and the event each becomes (the first three and the last two
# also in the order given; the text events come with their text, the others as records).
EVENT_KINDS = [
    (ext_status("801", "SIP/801", 1), callvex.EventType.EXTEN_STATUS,
     callvex.ExtensionStatus("801", "SIP", "SIP/801", callvex.ExtensionState.INUSE), None),
    (bridge("SIP/801-00000001", "801", "1.1", "SIP/802-00000002", "802", "1.2"), callvex.EventType.CALL_LINK,
     callvex.CallLink(callvex.LinkKind.LINKED, "801", "802"), None),
    (DIAL, callvex.EventType.CALL_DIAL, callvex.Dial("801", "0123456", callvex.DialKind.OUTBOUND), None),
    (CDR, callvex.EventType.CALL_CDR,
     callvex.Cdr("acct", "801", "802", "SIP/801-00000001", "SIP/802-00000002", "2024-05-01 10:00:00",
                 "2024-05-01 10:00:03", "2024-05-01 10:01:03", "63", "60", "ANSWERED", "Internal"), None),
    ("Event: Reload\r\nModule: All\r\n\r\n", callvex.EventType.PBX_RELOAD, None, "Reload"),
]


def scenario_every_kind_is_decoded(port, control_port):
    from conftest import Control
    ctl = Control(control_port)
    with session(port) as s:
        first = s.wait_event(5)
        assert first.type is callvex.EventType.CONNECT_SUCCESS
        assert (first.record, first.text) == (None, "Connect Success")
        ctl.push("".join(text for text, *_ in EVENT_KINDS))
        for text, kind, record, payload_text in EVENT_KINDS:
            ev = s.wait_event(5)
            assert ev is not None, f"no event for {kind!r}"
            assert ev.type is kind
            assert ev.record == record
            assert ev.text == payload_text
        # Enum fields are the enums, texts plain str; a sum of states stays a state.
        ctl.push("Event: Hangup\r\nChannel: SIP/802-00000002\r\nUniqueid: 1.2\r\nCallerIDNum: 802\r\n"
                 "Cause: 16\r\n\r\n" + ext_status("801", "SIP/801", 9))
        ev = s.wait_event(5)
        assert ev.record == callvex.CallLink(callvex.LinkKind.ENDED, "801", "802")
        assert type(ev.record.number1) is str and type(ev.record.kind) is callvex.LinkKind
        status = s.wait_event(5).record.status
        assert type(status) is callvex.ExtensionState
        assert status == callvex.ExtensionState.INUSE | callvex.ExtensionState.RINGING
    ctl.close()


def test_every_event_kind_is_decoded(switch):
    scenario_every_kind_is_decoded(switch.port, switch.control_port)


def scenario_commands(port, control_port):
    from conftest import Control
    ctl = Control(control_port)
    ctl.console("core show hints",
                "\n    -= Registered Asterisk Dial Plan Hints =-\n"
                "                   801@default             : SIP/801               State:InUse           Watchers  0\n"
                "                   803@default             : DAHDI/1               State:Unavailable     Watchers  0\n"
                "----------------\n- 2 hints registered\n")
    with session(port) as s:
        ctl.push(bridge("SIP/801-00000001", "801", "1.1", "SIP/802-00000002", "802", "1.2"))
        while s.wait_event(5).type is not callvex.EventType.CALL_LINK:
            pass
        s.hangup("802")
        assert ctl.wait("Hangup")
        assert ctl.action("Hangup") == "Action: Hangup\r\nChannel: SIP/802-00000002\r\n\r\n"
        assert s.start_recording("801", "sales").endswith("-801-sales.wav")

        # Each failure says why, with the command and the library's code; nothing goes to
        # the switch for the first four.
        failures = [(lambda: s.hangup("899"), "hangup", callvex.NoCall),
                    (lambda: s.spy("801", "805", 4), "spy", callvex.InvalidArgument),
                    (lambda: s.redirect("899", "805"), "redirect", callvex.NoCall),
                    (lambda: s.originate("899", "805"), "originate", callvex.InvalidArgument)]
        for call, name, error in failures:
            with pytest.raises(error) as err:
                call()
            assert (err.value.command, err.value.code) == (name, -1), err.value
            assert err.value.kind is not None and err.value.text, err.value
        assert ctl.count("Hangup") == 1 and ctl.count("Originate") == 0
        # The switch's refusal keeps its words (an older switch without the console command).
        with pytest.raises(callvex.CommandRefused) as err:
            s.redirect("801", "805")
        assert err.value.kind is callvex.FailureKind.REFUSED and "No such command" in str(err.value)

        assert s.extensions() == [callvex.ExtensionStatus("803", "FXS", "DAHDI/1", 0),
                                  callvex.ExtensionStatus("801", "SIP", "SIP/801", 1)]
    ctl.close()


def test_commands_reply_and_refuse(switch):
    scenario_commands(switch.port, switch.control_port)


def scenario_async_burst(port, control_port):
    from conftest import Control
    count = 3000
    ctl = Control(control_port)

    async def main():
        async with session(port) as s:
            got = []
            ctl.push("".join(ext_status(str(100000 + i), "SIP/x", i % 3) for i in range(count)))
            async for ev in s:
                if ev.type is callvex.EventType.EXTEN_STATUS:
                    got.append((ev.record.exten, ev.record.status))
                    if len(got) == count:
                        break
            assert got == [(str(100000 + i), i % 3) for i in range(count)]
            assert s.get_event() is None  # nothing twice

            # Two tasks iterating at once share the burst: each event reaches exactly one,
            # each in order.
            shares = ([], [])

            async def consume(share):
                async for ev in s:
                    share.append(int(ev.record.exten))
                    if sum(map(len, shares)) == count:
                        await s.close()  # ends the other task's iteration too
                    await asyncio.sleep(0)

            tasks = [asyncio.ensure_future(consume(share)) for share in shares]
            await asyncio.sleep(0.05)
            ctl.push("".join(ext_status(str(200000 + i), "SIP/x", 0) for i in range(count)))
            await asyncio.wait_for(asyncio.gather(*tasks), 20)
            assert sorted(shares[0] + shares[1]) == list(range(200000, 200000 + count))
            assert all(share == sorted(share) for share in shares)
            assert all(shares)  # both were woken

    asyncio.run(asyncio.wait_for(main(), 30))
    ctl.close()


def test_async_for_receives_a_burst_in_order(switch):
    scenario_async_burst(switch.port, switch.control_port)


def scenario_closing(port):
    async def main():
        s = session(port)
        async with s:
            seen = []

            async def consume():
                async for ev in s:
                    seen.append(ev.type)

            task = asyncio.ensure_future(consume())
            await asyncio.sleep(0.3)
            assert seen == [callvex.EventType.CONNECT_SUCCESS]
            assert not task.done()  # waiting on the handle
            fd = s.fileno()
        # Leaving the block ends the iteration, and the loop watches the handle no more.
        await asyncio.wait_for(task, 2)
        loop = asyncio.get_running_loop()
        assert not loop.remove_reader(fd)
        with pytest.raises(callvex.SessionClosed):
            s.get_event()
        # A new Session with the same switch logs in again.
        with session(port) as again:
            assert again.wait_event(5).type is callvex.EventType.CONNECT_SUCCESS

    asyncio.run(main())

    # A blocking iterator in another thread ends when the session is closed.
    import threading
    s = session(port).open()
    ended = threading.Event()
    threading.Thread(target=lambda: (list(s.events()), ended.set()), daemon=True).start()
    time.sleep(0.2)
    s.close()
    assert ended.wait(2)


def test_session_closes_cleanly(switch, in_own_process):
    started = time.monotonic()
    assert in_own_process(scenario_closing, switch.port) == 0
    assert time.monotonic() - started < 20  # the library's threads let the process end


def scenario_reconnection(port, control_port):
    from conftest import Control
    ctl = Control(control_port)
    with session(port) as s:
        assert s.wait_event(5).type is callvex.EventType.CONNECT_SUCCESS
        ctl.ask("drop")
        types = []
        for ev in s.events(timeout=10):
            types.append(ev.type)
            if len(types) == 2:
                break
        assert types == [callvex.EventType.CONNECT_INTERRUPTED, callvex.EventType.CONNECT_SUCCESS]
        assert list(s.events(timeout=0.2)) == []  # nothing more, nothing twice
    ctl.close()


def test_reconnection_is_seen_as_its_events(switch):
    scenario_reconnection(switch.port, switch.control_port)


def test_bad_login_arguments_are_refused_before_the_library_is_used():
    for args in [("", 5038, "admin", "secret"), ("127.0.0.1", 0, "admin", "secret"),
                 ("127.0.0.1", 5038, "", "secret"), ("127.0.0.1", 5038, "admin", "s" * 64),
                 ("1234567890123456", 5038, "admin", "secret")]:
        with pytest.raises(ValueError):
            callvex.Session(*args)


def test_events_of_unknown_kinds_and_short_records_stay_undecoded():
    unknown = callvex.Event.decode(4242, b"x")
    assert (unknown.type, unknown.record, unknown.text, unknown.fields, unknown.data) == (4242, None, None, None, b"x")
    short = callvex.Event.decode(2002, b"\x01\x00\x00\x00")
    assert short.type is callvex.EventType.CALL_LINK and short.record is None
    text = callvex.Event.decode(1003, b"Reload")
    assert (text.text, text.record) == ("Reload", None)
    unknown_kind = callvex.Event.decode(2002, (7).to_bytes(4, "little") + b"801".ljust(128, b"\0") + bytes(128))
    assert unknown_kind.record == callvex.CallLink(7, "801", "")
    raw = callvex.Event.decode(3001, b"Event: QueueMemberStatus\r\nQueue: sales\r\nVariable: A=1\r\n"
                                      b"Variable: B=2\r\nEmpty:\r\n")
    assert raw.fields == {"Event": "QueueMemberStatus", "Queue": "sales", "Variable": "A=1\nB=2", "Empty": ""}


@pytest.mark.parametrize("env, installed, shipped, expected", [
    ("named", True, True, "named"),
    (None, True, True, "installed"),
    (None, False, True, "shipped"),
])
def test_library_lookup_order(monkeypatch, tmp_path, env, installed, shipped, expected):
    from callvex import _native
    paths = {"named": str(tmp_path / "named.so"), "installed": str(tmp_path / "installed.so"),
             "shipped": os.path.join(os.path.dirname(_native.__file__), _native.SHIPPED_NAMES[0])}
    if env:
        monkeypatch.setenv("CALLVEX_LIBRARY", paths["named"])
    else:
        monkeypatch.delenv("CALLVEX_LIBRARY", raising=False)
    monkeypatch.setattr(_native, "INSTALLED_LIBRARY", paths["installed"])
    exists = {paths["installed"]: installed, paths["shipped"]: shipped}
    monkeypatch.setattr(_native.os.path, "exists", lambda p: exists.get(p, False))
    assert _native.library_path() == paths[expected]


def test_a_record_layout_that_differs_from_the_library_stops_the_import(monkeypatch):
    from callvex import _native
    size, offsets = 92, {"tech": 16, "hint": 24, "status": 88}
    monkeypatch.setattr(_native, "_LAYOUT", [(_native.ExtensionStatusRecord, size + 4, offsets)])
    with pytest.raises(ImportError, match="ExtensionStatusRecord"):
        _native.check_layout()
    monkeypatch.setattr(_native, "_LAYOUT", [(_native.ExtensionStatusRecord, size, dict(offsets, status=84))])
    with pytest.raises(ImportError, match="status"):
        _native.check_layout()


def test_every_public_method_says_what_it_raises():
    import inspect
    undocumented = []
    for cls in (callvex.Session, callvex.AsyncSession):
        for name, member in inspect.getmembers(cls):
            if name.startswith("_") or not callable(member):
                continue
            doc = inspect.getdoc(member) or ""
            if "Raises" not in doc and not doc.startswith("As Session.") and "raise" not in doc.lower():
                undocumented.append(f"{cls.__name__}.{name}")
    assert undocumented == []


def test_the_package_has_the_suites_version():
    import re
    top = os.path.join(os.path.dirname(__file__), "..", "..", "..", "CMakeLists.txt")
    with open(top, encoding="utf-8") as f:
        version = re.search(r"project\(\w+ VERSION ([0-9.]+)", f.read()).group(1)
    assert callvex.__version__ == version


def test_without_poll_the_librarys_own_wait_is_used(switch, monkeypatch):
    """Windows has no select.poll: the blocking iterator waits in the library, in slices."""
    import select
    monkeypatch.delattr(select, "poll")
    ctl = switch.control()
    with session(switch.port) as s:
        assert s.wait_event(5).type is callvex.EventType.CONNECT_SUCCESS
        ctl.push(ext_status("801", "SIP/801", 1))
        assert s.wait_event(5).record.exten == "801"
        started = time.monotonic()
        assert s.wait_event(0.3) is None and time.monotonic() - started < 3
    ctl.close()
