"""Watches three switches from one program, each session with its own events, over TLS."""
import asyncio

import callvex

SITES = {"north": "10.0.1.5", "south": "10.0.2.5", "east": "pbx-east.lan"}


async def watch(site: str, host: str) -> None:
    session = callvex.Session(host, 5039, "admin", "secret", tls=True, ca="/etc/zirar/switch-ca.pem",
                              server_name=f"pbx-{site}.lan")
    try:
        async with session as s:
            async for ev in s:
                print(site, ev)
    except callvex.AuthError as e:
        print(site, "login refused:", e.message or e.text)
    except callvex.ConnectError as e:
        print(site, "no connection:", e.text)


async def main() -> None:
    await asyncio.gather(*(watch(site, host) for site, host in SITES.items()))

asyncio.run(main())
