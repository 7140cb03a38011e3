#!/usr/bin/env python3
"""Events into Python programs, side by side in one run: the package's ``async for`` and its
blocking iterator, a plain ctypes client of the library's wait function, and the npm AMI
client "asterisk-manager" under node. Each client is a process of its own with a fake switch
of its own (fake-ami-host) on loopback.

  burst: 20,000 ExtensionStatus events pushed at once; events per second from the client
         holding the first to holding the last, and how many were lost, duplicated or out
         of order.
  paced: 1,000 events at 200 per second, each stamped with its push time (CLOCK_MONOTONIC
         microseconds); median and 99th percentile of push-to-client latency.

usage: python_events_bench.py BUILD_DIR [rounds]   (node_modules of the npm client in
       $CALLVEX_BENCH_NPM; the package from this source tree, the library from BUILD_DIR)
"""

import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, "..", ".."))
BURST = 20000
PACED = 1000


def ext_status(exten, status):
    return (f"Event: ExtensionStatus\r\nPrivilege: call,all\r\nExten: {exten}\r\nContext: default\r\n"
            f"Hint: SIP/{exten}\r\nStatus: {status}\r\n\r\n")


def now_us():
    return time.monotonic_ns() // 1000


def cpu_us():
    """CPU time of the whole client process (every thread, the library's too)."""
    return time.process_time_ns() // 1000


cpu = [0, 0]  # the client's CPU time at its first and at its last event


def note(got, exten, count):
    """Notes an event's arrival; True at the last one."""
    got.append((now_us(), exten))
    if len(got) == 1:
        cpu[0] = cpu_us()
    if len(got) == count:
        cpu[1] = cpu_us()
        return True
    return False


# --- clients (run as: python_events_bench.py --client KIND PORT COUNT) ---

def client_async(port, count):
    import asyncio
    import callvex

    async def main():
        got = []
        async with callvex.Session("127.0.0.1", port, "admin", "secret") as s:
            print("ready", flush=True)
            async for ev in s:
                if ev.type is callvex.EventType.EXTEN_STATUS and note(got, ev.record.exten, count):
                    break
        return got
    return asyncio.run(main())


def client_blocking(port, count):
    import callvex
    got = []
    with callvex.Session("127.0.0.1", port, "admin", "secret") as s:
        print("ready", flush=True)
        for ev in s.events():
            if ev.type is callvex.EventType.EXTEN_STATUS and note(got, ev.record.exten, count):
                break
    return got


def client_ctypes(port, count):
    """What a program would write against the library's header alone."""
    import ctypes

    class Login(ctypes.Structure):
        _pack_ = 1
        _fields_ = [("port", ctypes.c_int32), ("host", ctypes.c_char * 16), ("user", ctypes.c_char * 16),
                    ("secret", ctypes.c_char * 64)]

    class PbxEvent(ctypes.Structure):
        _pack_ = 1
        _fields_ = [("type", ctypes.c_int32), ("data", ctypes.c_void_p), ("length", ctypes.c_int32)]

    class Status(ctypes.Structure):
        _pack_ = 1
        _fields_ = [("exten", ctypes.c_char * 16), ("tech", ctypes.c_char * 8), ("hint", ctypes.c_char * 64),
                    ("status", ctypes.c_int32)]

    lib = ctypes.CDLL(os.environ["CALLVEX_LIBRARY"])
    lib.Callvex_Init.argtypes = [ctypes.POINTER(Login)]
    lib.Callvex_WaitPbxEvent.restype = ctypes.POINTER(PbxEvent)
    lib.Callvex_WaitPbxEvent.argtypes = [ctypes.c_int32]
    lib.Callvex_FreePbxEvent.argtypes = [ctypes.POINTER(ctypes.POINTER(PbxEvent))]
    if lib.Callvex_Init(ctypes.byref(Login(port, b"127.0.0.1", b"admin", b"secret"))) != 0:
        raise SystemExit("Callvex_Init failed")
    print("ready", flush=True)
    got = []
    while len(got) < count:
        e = lib.Callvex_WaitPbxEvent(1000)
        if not e:
            continue
        if e.contents.type == 2001:
            note(got, Status.from_address(e.contents.data).exten.decode(), count)
        lib.Callvex_FreePbxEvent(ctypes.byref(e))
    return got


CLIENTS = {"async": client_async, "blocking": client_blocking, "ctypes": client_ctypes}


def run_client(kind, port, count):
    got = CLIENTS[kind](int(port), int(count))
    sys.stdout.write("".join(f"{t} {exten}\n" for t, exten in got) + f"cpu {cpu[0]} {cpu[1]}\n")
    sys.stdout.flush()
    os._exit(0)  # the library's threads need no orderly end here


# --- the orchestrator ---

class FakeSwitch:
    def __init__(self, program):
        self.proc = subprocess.Popen([program, "--lifetime", "300"], stdout=subprocess.PIPE, text=True)
        words = self.proc.stdout.readline().split()
        self.port, control = int(words[2]), int(words[4])
        sys.path.insert(0, os.path.join(SOURCE, "callvex", "python", "tests"))
        from conftest import Control
        self.ctl = Control(control)

    def stop(self):
        try:
            self.ctl.ask("quit")
            self.ctl.close()
        except OSError:
            pass
        self.proc.wait(5)


def logged_in(ctl):
    """The client's login reached the switch (the npm client spells the action in lower case)."""
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        if any(ctl.count(name) for name in ("Login", "login")):
            return True
        time.sleep(0.05)
    return False


def client_command(kind, port, count):
    if kind == "npm":
        return ["node", os.path.join(HERE, "ami_node_events.js"), os.environ["CALLVEX_BENCH_NPM"], str(port),
                str(count)]
    return [sys.executable, os.path.abspath(__file__), "--client", kind, str(port), str(count)]


def measure(kind, program, paced):
    """One client against a fresh switch: (events per second or None, latencies in ms, faults)."""
    sw = FakeSwitch(program)
    count = PACED if paced else BURST
    proc = subprocess.Popen(client_command(kind, sw.port, count), stdout=subprocess.PIPE, text=True)
    try:
        if proc.stdout.readline().strip() != "ready" or not logged_in(sw.ctl):
            raise RuntimeError(f"{kind}: the client did not log in")
        time.sleep(0.3)  # let the login's own traffic settle
        stamps = []
        if paced:
            next_at = time.monotonic()
            for _ in range(PACED):
                time.sleep(max(0.0, next_at - time.monotonic()))
                stamp = now_us()
                sw.ctl.push(ext_status(str(stamp), 1))
                stamps.append(stamp)
                next_at += 0.005
        else:
            from conftest import _encode
            stream = "".join(ext_status(str(100000 + i), i % 3) for i in range(BURST))
            line = f"push {_encode(stream)}\n".encode("ascii")  # encoded before the clock starts
            sw.ctl._sock.sendall(line)
            if sw.ctl._file.readline().strip() != "ok":
                raise RuntimeError(f"{kind}: the switch did not take the burst")
        out, _ = proc.communicate(timeout=120)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        sw.stop()
    lines = [line.split() for line in out.splitlines() if line.strip()]
    cpu_first, cpu_last = next((int(a), int(b)) for word, a, b in (x for x in lines if x[0] == "cpu"))
    got = [(int(t), exten) for t, exten in (x for x in lines if x[0] != "cpu")]
    if paced:
        ms = sorted((t - int(exten)) / 1000.0 for t, exten in got)
        return None, ms, PACED - len(got)
    expected = [str(100000 + i) for i in range(BURST)]
    faults = sum(1 for a, b in zip([e for _, e in got], expected) if a != b) + abs(BURST - len(got))
    # From the client holding the first event to holding the last: the switch's side (the
    # control line carrying the burst) is out of the measure, the client's work is all in it.
    rate = (len(got) - 1) / ((got[-1][0] - got[0][0]) / 1e6) if len(got) > 1 else 0.0
    # On a busy machine the wall clock also counts other programs' turns; the client's own
    # CPU time per event does not.
    cpu_rate = (len(got) - 1) / ((cpu_last - cpu_first) / 1e6) if cpu_last > cpu_first else 0.0
    return (rate, cpu_rate), [], faults


def pct(values, p):
    return values[min(len(values) - 1, int(p * len(values)))] if values else float("nan")


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    program = os.path.join(build, "tests", "fake-ami-host")
    library = os.path.join(build, "program", "libcallvex.so")
    os.environ.setdefault("CALLVEX_LIBRARY", os.path.abspath(library))
    os.environ["PYTHONPATH"] = os.path.join(SOURCE, "callvex", "python")
    kinds = ["async", "blocking", "ctypes"]
    if os.environ.get("CALLVEX_BENCH_NPM") and subprocess.call(["node", "--version"], stdout=subprocess.DEVNULL) == 0:
        kinds.append("npm")
    else:
        print("python_events_bench: no npm client (CALLVEX_BENCH_NPM unset or no node)", file=sys.stderr)
    results = {k: {"rate": [], "cpu": [], "p50": [], "p99": [], "faults": 0} for k in kinds}
    for _ in range(rounds):  # rounds interleave the clients, so a busy moment hits them alike
        for kind in kinds:
            (rate, cpu_rate), _, faults = measure(kind, program, paced=False)
            results[kind]["rate"].append(rate)
            results[kind]["cpu"].append(cpu_rate)
            results[kind]["faults"] += faults
            _, ms, faults = measure(kind, program, paced=True)
            results[kind]["p50"].append(pct(ms, 0.5))
            results[kind]["p99"].append(pct(ms, 0.99))
            results[kind]["faults"] += faults
    print(f"{'client':<10}{'burst ev/s':>12}{'ev/CPU-s':>10}{'p50 ms':>9}{'p99 ms':>9}{'faults':>8}"
          f"   (median of {rounds} rounds)")
    med = {}
    for kind in kinds:
        r = results[kind]
        med[kind] = tuple(statistics.median(r[k]) for k in ("rate", "cpu", "p50", "p99"))
        print(f"{kind:<10}{med[kind][0]:>12.0f}{med[kind][1]:>10.0f}{med[kind][2]:>9.3f}{med[kind][3]:>9.3f}"
              f"{r['faults']:>8}")
    for other, floor in (("npm", " (floor 2.0, p50 ceiling 1.0)"), ("ctypes", "")):
        if other in med:
            print(f"async vs {other}: throughput x{med['async'][0] / med[other][0]:.2f}, per CPU second "
                  f"x{med['async'][1] / med[other][1]:.2f}, p50 x{med['async'][2] / med[other][2]:.2f}{floor}")


if __name__ == "__main__":
    if len(sys.argv) == 5 and sys.argv[1] == "--client":
        run_client(*sys.argv[2:])
    else:
        main()
