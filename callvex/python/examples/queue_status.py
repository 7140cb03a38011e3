"""Any manager action: the members of queue "sales", and a value into the switch's database."""
import asyncio

import callvex


async def main() -> None:
    async with callvex.Session("10.0.0.5", 5038, "admin", "secret") as s:
        reply = await s.action("QueueStatus", Queue="sales")
        for event in reply.events:
            if event.get("Event") == "QueueMember":
                print(event.get("Name"), event.get("Status"))
        try:
            await s.action("DBPut", Family="callvex", Key="night", Val="1")
        except callvex.CommandRefused as e:
            print("refused:", e.message)

asyncio.run(main())
