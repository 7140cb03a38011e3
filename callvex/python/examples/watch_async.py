"""Prints every event, and hangs up extension 801's call when it starts ringing (asyncio form)."""
import asyncio

import callvex


async def main() -> None:
    async with callvex.Session("10.0.0.5", 5038, "admin", "secret") as s:
        async for ev in s:
            print(ev.type.name if isinstance(ev.type, callvex.EventType) else ev.type, ev.record or ev.text)
            if isinstance(ev.record, callvex.ExtensionStatus) and ev.record.status & callvex.ExtensionState.RINGING:
                try:
                    await asyncio.wait_for(s.hangup(ev.record.exten), timeout=2)
                except callvex.NoCall:
                    pass  # not in a call the library knows of yet
                except (callvex.Error, asyncio.TimeoutError) as e:
                    print("hang-up failed:", e)

asyncio.run(main())
