"""Prints every call as it is linked (blocking form)."""
import callvex

with callvex.Session("10.0.0.5", 5038, "admin", "secret") as s:
    for ev in s.events():
        if isinstance(ev.record, callvex.CallLink) and ev.record.kind is callvex.LinkKind.LINKED:
            print(ev.record.number1, "->", ev.record.number2)
