"""Awaitable commands against a slow switch, any action, raw events, login failures and
several switches in one process."""

import asyncio
import time

import pytest

import callvex
from test_session import bridge, ext_status

LINK = bridge("SIP/801-00000001", "801", "1.1", "SIP/802-00000002", "802", "1.2")


def session(port, host="127.0.0.1", secret="secret", **options):
    return callvex.Session(host, port, "admin", secret, **options)


async def next_of(s, kind, timeout=5):
    async def wait():
        async for ev in s:
            if ev.type is kind:
                return ev
    return await asyncio.wait_for(wait(), timeout)


def test_a_held_reply_never_holds_the_loop(switch, slow_front):
    ctl = switch.control()
    slow_front.hold["Hangup"] = 5.0

    async def main():
        async with session(slow_front.port) as s:
            ctl.push(LINK)
            await next_of(s, callvex.EventType.CALL_LINK)
            ticks = []

            async def ticker():
                while True:
                    ticks.append(time.monotonic())
                    await asyncio.sleep(0.02)

            task = asyncio.ensure_future(ticker())
            started = time.monotonic()
            await s.hangup("802")  # the switch answers 5 s later
            took = time.monotonic() - started
            gaps = [b - a for a, b in zip(ticks, ticks[1:])]
            # The ticker ran all along: a loop held by the command would show one gap of 5 s.
            # (Bounds far from the hold, for a busy machine: this is no speed test.)
            assert took >= 4.5, took
            assert len(ticks) > 20 and max(gaps) < 2.5, (len(ticks), max(gaps))

            # The caller's own time limit gives control back without waiting for the reply.
            started = time.monotonic()
            with pytest.raises(asyncio.TimeoutError):
                await asyncio.wait_for(s.hangup("802"), 0.3)
            assert time.monotonic() - started < 3.0
            task.cancel()
            assert ctl.wait("Hangup", 2, 8000)

    asyncio.run(main())
    ctl.close()


def test_a_switch_that_does_not_answer_is_a_timeout(switch, slow_front):
    slow_front.hold["QueueStatus"] = 3.0

    async def main():
        async with session(slow_front.port) as s:
            with pytest.raises(callvex.Timeout) as err:
                await s.action("QueueStatus", Queue="sales", timeout=0.5)
            assert isinstance(err.value, TimeoutError)
            assert (err.value.kind, err.value.code) == (callvex.FailureKind.TIMEOUT, -6)

    asyncio.run(main())


QUEUE_REPLY = ("Response: Success\r\nActionID: {ActionID}\r\nEventList: start\r\nMessage: Queue status will follow\r\n\r\n"
               "Event: QueueParams\r\nQueue: sales\r\nMax: 0\r\nCalls: 1\r\nActionID: {ActionID}\r\n\r\n"
               "Event: QueueMember\r\nQueue: sales\r\nName: PJSIP/801\r\nStatus: 1\r\nActionID: {ActionID}\r\n\r\n"
               "Event: QueueStatusComplete\r\nActionID: {ActionID}\r\nEventList: Complete\r\nListItems: 2\r\n\r\n")


def test_any_action_gives_its_reply_and_list(switch, slow_front):
    ctl = switch.control()
    slow_front.answer["QueueStatus"] = QUEUE_REPLY
    slow_front.answer["DBPut"] = "Response: Error\r\nActionID: {ActionID}\r\nMessage: Failed to update entry\r\n\r\n"

    async def main():
        async with session(slow_front.port) as s:
            reply = await s.action("QueueStatus", Queue="sales")
            assert reply.response == "Success" and reply.message == "Queue status will follow"
            assert [e["Event"] for e in reply.events] == ["QueueParams", "QueueMember", "QueueStatusComplete"]
            assert reply.events[1]["Name"] == "PJSIP/801"

            with pytest.raises(callvex.CommandRefused) as err:
                await s.action("DBPut", Family="f", Key="k", Val="v")
            assert err.value.message == "Failed to update entry"
            assert err.value.reply.response == "Error"

            # What the switch gets: the keys in order, repeated keys for a list, an ActionID.
            reply = s.session.action("Setvar", {"Channel": "SIP/801-1"}, Variable=["A=1", "B=2"])
            assert reply.message == "Setvar done"
            sent = ctl.action("Setvar")
            assert sent.startswith("Action: Setvar\r\nChannel: SIP/801-1\r\nVariable: A=1\r\nVariable: B=2\r\n")
            assert "ActionID: " in sent

            # A console command's output, as older switches send it and as newer ones do.
            ctl.console("core show uptime", "System uptime: 1 minute\nLast reload: 1 minute\n")
            old_style = await s.action("Command", Command="core show uptime")
            slow_front.answer["Command"] = ("Response: Success\r\nActionID: {ActionID}\r\nMessage: Command output "
                                            "follows\r\nOutput: System uptime: 1 minute\r\nOutput: Last reload: "
                                            "1 minute\r\n\r\n")
            new_style = await s.action("Command", Command="core show uptime")
            assert old_style.output == new_style.output == ["System uptime: 1 minute", "Last reload: 1 minute"]

            # A value with a line break would add lines of its own: refused, nothing sent.
            with pytest.raises(callvex.InvalidArgument):
                await s.action("Setvar", Variable="A=1\r\nAction: Hangup")
            assert ctl.count("Setvar") == 1 and ctl.count("Hangup") == 0

    asyncio.run(main())
    ctl.close()


def test_raw_events_come_beside_the_records(switch):
    ctl = switch.control()
    with session(switch.port, raw_events=True) as s:
        ctl.push("Event: QueueMemberStatus\r\nQueue: sales\r\nInterface: PJSIP/801\r\n\r\n" +
                 ext_status("801", "SIP/801", 0))
        got = []
        for ev in s.events(timeout=5):
            got.append(ev)
            if ev.type is callvex.EventType.EXTEN_STATUS:
                break
        raw = [ev.fields for ev in got if ev.type is callvex.EventType.AMI_EVENT]
        assert {"Event": "QueueMemberStatus", "Queue": "sales", "Interface": "PJSIP/801"} in raw
        assert any(f["Event"] == "ExtensionStatus" and f["Exten"] == "801" for f in raw)
        assert got[-1].record == callvex.ExtensionStatus("801", "SIP", "SIP/801", callvex.ExtensionState.IDLE)

        s.set_raw_events(False)
        ctl.push("Event: QueueMemberStatus\r\nQueue: support\r\n\r\n" + ext_status("802", "SIP/802", 0))
        later = []
        for ev in s.events(timeout=5):
            later.append(ev)
            if ev.type is callvex.EventType.EXTEN_STATUS:
                break
        assert later[-1].record.exten == "802"
        assert not [ev for ev in later if ev.fields and ev.fields.get("Queue") == "support"]

        # An event bigger than what the package takes in one call comes whole, in its place.
        s.set_raw_events(True)
        lines = "".join(f"Line{i:04}: {'x' * 500}\r\n" for i in range(300))
        ctl.push(ext_status("803", "SIP/803", 0) + f"Event: UserEvent\r\n{lines}\r\n" +
                 ext_status("804", "SIP/804", 0))
        order = []
        for ev in s.events(timeout=5):
            if ev.type is callvex.EventType.EXTEN_STATUS:
                order.append(ev.record.exten)
                if ev.record.exten == "804":
                    break
            elif ev.fields and ev.fields["Event"] == "UserEvent":
                assert len(ev.fields) == 301 and ev.fields["Line0299"] == "x" * 500
                order.append("big")
        assert order == ["803", "big", "804"]
    ctl.close()


def test_login_failures_say_why_and_a_wrong_secret_can_be_corrected(switch):
    ctl = switch.control()
    closed_port = int(ctl.ask("closedport").split()[1])
    cases = [
        (session(switch.port, secret="wrong"), callvex.AuthError, callvex.FailureKind.AUTH),
        (session(closed_port), callvex.ConnectError, callvex.FailureKind.NETWORK),
        (session(switch.port, host="nohost.invalid"), callvex.InvalidArgument, callvex.FailureKind.ARGUMENT),
    ]
    for s, error, kind in cases:
        with pytest.raises(error) as err:
            s.open()
        assert err.value.kind is kind and err.value.text, err.value
    # The same process logs in with the right secret, also by host name.
    with session(switch.port, host="localhost") as s:
        assert s.wait_event(5).type is callvex.EventType.CONNECT_SUCCESS
    ctl.close()


def test_three_switches_each_with_its_own_events(three_switches):
    controls = [sw.control() for sw in three_switches]
    sessions = [session(sw.port).open() for sw in three_switches]
    try:
        for s in sessions:
            assert s.wait_event(5).type is callvex.EventType.CONNECT_SUCCESS

        def round_of(live, tag):
            for i in live:
                controls[i].push(ext_status(f"{tag}{i}", f"SIP/{tag}{i}", 0))
            for i in live:
                ev = sessions[i].wait_event(5)
                assert ev is not None and ev.record.exten == f"{tag}{i}"
                assert sessions[i].wait_event(0.2) is None  # nothing of another switch

        round_of([0, 1, 2], "1")
        sessions[1].close()
        round_of([0, 2], "2")
        assert sessions[0].action("Ping").response == "Success"
        assert sessions[2].action("Ping").response == "Success"
        with pytest.raises(callvex.SessionClosed):
            sessions[1].action("Ping")
        # The closed one's switch is not used any more; a new session with it works.
        sessions[1] = session(three_switches[1].port).open()
        assert sessions[1].wait_event(5).type is callvex.EventType.CONNECT_SUCCESS
        round_of([0, 1, 2], "3")
    finally:
        for s in sessions:
            s.close()
        for c in controls:
            c.close()


@pytest.mark.parametrize("login, secret_sent, error", [
    ("auto", True, None),        # the fake switch offers no challenge: the secret, as asked
    ("plain", True, None),
    ("challenge", False, callvex.TLSError),  # only the challenge was allowed: never the secret
])
def test_login_choice(switch, login, secret_sent, error):
    ctl = switch.control()
    s = session(switch.port, login=login)
    if error:
        with pytest.raises(error):
            s.open()
    else:
        s.open().close()
    sent = ctl.action("Login") or ""
    assert ("Secret: secret" in sent) == secret_sent
    ctl.close()


def test_tls_checks_the_switchs_certificate(switch, tls_front):
    ctl = switch.control()
    with session(tls_front.port, tls=True, ca=tls_front.ca, server_name="pbx.test") as s:
        ctl.push(ext_status("801", "SIP/801", 1))
        statuses = (ev.record for ev in s.events(timeout=5) if ev.type is callvex.EventType.EXTEN_STATUS)
        assert next(statuses).exten == "801"
    for options in ({"server_name": "other.test", "ca": tls_front.ca},  # a name the certificate lacks
                    {"server_name": "pbx.test"}):                        # a CA the system does not know
        with pytest.raises(callvex.TLSError) as err:
            session(tls_front.port, tls=True, **options).open()
        assert err.value.kind is callvex.FailureKind.TLS and "certificate" in err.value.text, err.value
    ctl.close()
