#!/usr/bin/env python3
"""Live load check of callvex against a real Asterisk carrying SIPp calls.

Run by hand (scripts/live-load.sh starts it; tests/live/README.md says how to set up the
switch). SIPp places calls into the switch and answers them on the far side; the client
of the library (the Python package) counts per call the dial, link, unlink and CDR
records it gets and compares them with what the switch reported on a second, raw AMI
connection and with SIPp's own call logs. A share of the calls is transferred and
listened in through the library itself. The library reaches the switch through a small
proxy, so its connection can be cut while the load runs; the switch can also be
restarted under load.

Prints one line of counts and exits 1 on any difference (details in the output folder).
"""

import argparse
import collections
import json
import os
import random
import re
import shutil
import socket
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "callvex", "python"))
import callvex  # noqa: E402

now = time.monotonic

# Record widths of callvex.h (a value is cut to width - 1 characters).
CDR_KEYS = (("AccountCode", 32), ("Source", 32), ("Destination", 32), ("Channel", 128),
            ("DestinationChannel", 128), ("StartTime", 64), ("AnswerTime", 64),
            ("EndTime", 64), ("Duration", 32), ("BillableSeconds", 32),
            ("Disposition", 32), ("UserField", 32))
LOAD_CALLER = re.compile(r"^5[0-9]+$")  # SIPp call n calls from 5n


# ---------------------------------------------------------------- raw AMI connection

def ami_messages(sock, stop):
    """Yields every AMI message of a connection as a dict (first value of a key wins
    except Output), with the time its last byte came; ends when the connection does."""
    buf = b""
    sock.settimeout(0.5)
    while not stop.is_set():
        try:
            data = sock.recv(65536)
        except socket.timeout:
            continue
        except OSError:
            return
        if not data:
            return
        t = now()
        buf += data
        while True:
            end = buf.find(b"\r\n\r\n")
            if end < 0:
                break
            block, buf = buf[:end], buf[end + 4:]
            msg = {}
            for line in block.decode("utf-8", "replace").split("\r\n"):
                key, sep, value = line.partition(": ")
                if sep and key not in msg:
                    msg[key] = value
                elif not sep and line.endswith(":") and line[:-1] not in msg:
                    msg[line[:-1]] = ""
            yield t, msg


class RawAmi(threading.Thread):
    """A second session on the switch, direct (not through the proxy). Keeps every event
    the model needs, reconnects by itself, and after a reconnection lists the channels
    so that calls the switch lost meanwhile are known to be gone."""

    WANTED = {"DialBegin", "BridgeEnter", "BridgeLeave", "Hangup", "Cdr", "ChanSpyStart",
              "CoreShowChannel", "CoreShowChannelsComplete", "FullyBooted"}

    def __init__(self, host, port, user, secret):
        super().__init__(daemon=True, name="raw-ami")
        self.addr, self.login = (host, port), (user, secret)
        self.stop = threading.Event()
        self.events = []   # (time, message)
        self.outages = []  # [down, up]
        self.up = threading.Event()
        self.lock = threading.Lock()
        self.sock = None

    def command(self, text):
        """A console command on a session of its own: the session that runs "core restart
        now" delivers no more events while the switch shuts down, the others still do."""
        try:
            with socket.create_connection(self.addr, timeout=5) as sock:
                user, secret = self.login
                sock.sendall(("Action: Login\r\nUsername: %s\r\nSecret: %s\r\nEvents: off\r\n\r\n"
                              "Action: Command\r\nCommand: %s\r\n\r\n" % (user, secret, text)).encode())
                time.sleep(0.5)
            return True
        except OSError:
            return False

    def run(self):
        first = True
        down = None
        while not self.stop.is_set():
            try:
                sock = socket.create_connection(self.addr, timeout=2)
            except OSError:
                time.sleep(0.2)
                continue
            user, secret = self.login
            # only the classes the model reads, so that this session keeps up with the switch
            sock.sendall(("Action: Login\r\nUsername: %s\r\nSecret: %s\r\nEvents: call,cdr,system\r\n\r\n"
                          % (user, secret)).encode())
            logged = False
            for t, msg in ami_messages(sock, self.stop):
                if not logged:
                    if msg.get("Response") == "Success":
                        logged = True
                        with self.lock:
                            self.sock = sock
                        if not first:
                            sock.sendall(b"Action: CoreShowChannels\r\n\r\n")
                            self.outages.append([down, t])
                        first = False
                        self.up.set()
                    elif "Response" in msg:
                        raise SystemExit("raw AMI login refused: %s" % msg.get("Message"))
                    continue
                if msg.get("Event") in self.WANTED:
                    self.events.append((t, msg))
            with self.lock:
                self.sock = None
            self.up.clear()
            down = now()
            self.events.append((down, {"Event": "RawLost"}))
            sock.close()
            time.sleep(0.2)


# ---------------------------------------------------------------- proxy with a cut

class Proxy(threading.Thread):
    """TCP proxy for the library's connections; cut() drops every connection going
    through it, as a failing network or firewall would."""

    def __init__(self, listen_port, upstream):
        super().__init__(daemon=True, name="proxy")
        self.upstream = upstream
        self.server = socket.create_server(("127.0.0.1", listen_port), reuse_port=False)
        self.port = self.server.getsockname()[1]
        self.conns = []
        self.lock = threading.Lock()

    def run(self):
        while True:
            try:
                client, _ = self.server.accept()
            except OSError:
                return
            try:
                up = socket.create_connection(self.upstream, timeout=5)
            except OSError:
                client.close()
                continue
            up.settimeout(None)
            with self.lock:
                self.conns.append((client, up))
            for a, b in ((client, up), (up, client)):
                threading.Thread(target=self._pump, args=(a, b), daemon=True).start()

    @staticmethod
    def _pump(src, dst):
        try:
            while True:
                data = src.recv(65536)
                if not data:
                    break
                dst.sendall(data)
        except OSError:
            pass
        for s in (src, dst):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def cut(self):
        with self.lock:
            conns, self.conns = self.conns, []
        for pair in conns:
            for s in pair:
                try:
                    s.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass
                s.close()
        return len(conns)


# ---------------------------------------------------------------- the library's side

class LibClient(threading.Thread):
    """Takes every event of the library and writes it, with the time it was taken, to a
    file (nothing grows in this process but the library's own memory)."""

    def __init__(self, session, out):
        super().__init__(daemon=True, name="lib-events")
        self.session, self.out = session, out
        self.linked = {}  # caller number -> time linked (for the commands)
        self.lock = threading.Lock()
        self.stop = threading.Event()

    def run(self):
        while not self.stop.is_set():
            ev = self.session.wait_event(timeout=0.5)
            if ev is None:
                continue
            t = now()
            rec = lib_record(ev)
            self.out.write(json.dumps([t, int(ev.type), rec]) + "\n")
            if ev.type is callvex.EventType.CALL_LINK and ev.record.kind in (0, 1):
                with self.lock:
                    for n in (ev.record.number1, ev.record.number2):
                        if LOAD_CALLER.match(n):
                            if ev.record.kind == 1:
                                self.linked[n] = t
                            else:
                                self.linked.pop(n, None)

    def pick_linked(self, older_than):
        with self.lock:
            ready = [n for n, t in self.linked.items() if now() - t > older_than]
        return random.choice(ready) if ready else None


def library_process(args):
    """The client of the library, in a process of its own so that its memory and threads
    are the library's plus a constant: takes events, samples itself every 10 s, transfers
    and listens in; ends when its standard input closes."""
    out = open("lib-events.jsonl", "w", buffering=1)
    session = callvex.Session("127.0.0.1", args.lib_port, args.user, args.secret)
    session.open()
    lib = LibClient(session, out)
    lib.start()
    stop = threading.Event()
    commands, spied = collections.Counter(), set()
    t0 = now()
    samples = open("samples.jsonl", "w", buffering=1)

    def sampler():
        while not stop.wait(10 - ((now() - t0) % 10)):
            rss, threads = proc_status()
            samples.write(json.dumps([round(now() - t0), rss, threads]) + "\n")
    threading.Thread(target=sampler, daemon=True).start()

    def commander(rate, name, act):
        while not stop.wait(random.expovariate(rate)):
            n = lib.pick_linked(older_than=2.0)
            if n is None:
                continue
            try:
                act(n)
                commands[name + " ok"] += 1
                if name == "spy":
                    spied.add(n)
            except callvex.CommandError as e:
                commands["%s refused %d" % (name, e.code)] += 1
    if args.redirect_rate > 0:
        threading.Thread(target=commander, daemon=True, args=(
            args.redirect_rate, "redirect", lambda n: session.redirect(n, "6" + n[1:]))).start()
    if args.spy_rate > 0:
        threading.Thread(target=commander, daemon=True, args=(
            args.spy_rate, "spy", lambda n: session.spy(n, "8990", 1))).start()
    print("ready", flush=True)
    sys.stdin.read()
    stop.set()
    lib.stop.set()
    lib.join(2)
    with open("lib-summary.json", "w") as f:
        json.dump({"commands": dict(commands), "spied": sorted(spied),
                   "still_linked": sorted(lib.linked)}, f)
    return 0


def proc_status():
    fields = {}
    with open("/proc/self/status") as f:
        for line in f:
            key, _, value = line.partition(":")
            fields[key] = value.strip()
    return int(fields["VmRSS"].split()[0]), int(fields["Threads"])


# ---------------------------------------------------------------- expected records

def cut(value, width):
    return value[:width - 1]


def dial_callee(dialstring):
    """(callee, kind) as the library reports a dial string of Asterisk 12 and later."""
    if "/sip:" in dialstring:
        user = dialstring.split("/sip:", 1)[1]
        return cut(user, 32), "Internal"
    if "/" in dialstring:
        return cut(dialstring.rsplit("/", 1)[1], 32), "Outbound"
    if "@" in dialstring:
        return cut(dialstring.split("@", 1)[0], 32), "Outbound"
    return cut(dialstring, 32), "Internal"


def expected_records(raw_events):
    """What the library should deliver for what the switch reported: a list of
    (time, record) where a record is a tuple ("dial"|"link"|"unlink"|"cdr", ...)."""
    out = []
    bridges = collections.defaultdict(list)   # bridge id -> [(uniqueid, number, channel)]
    dialled_by = {}                           # uniqueid -> uniqueid of the channel that dialled it
    pairs = []                                # [(u1, n1, u2, n2)] linked, caller first
    listing = None
    listed = collections.defaultdict(list)  # bridge id -> channels of the raw session's listing
    for t, m in raw_events:
        ev = m.get("Event")
        if ev == "DialBegin":
            if m.get("DestUniqueid"):
                dialled_by[m["DestUniqueid"]] = m.get("Uniqueid", "")
            if m.get("Channel"):
                callee, kind = dial_callee(m.get("DialString", ""))
                out.append((t, ("dial", cut(m.get("CallerIDNum", ""), 32), callee, kind)))
        elif ev == "BridgeEnter":
            members = bridges[m.get("BridgeUniqueid", "")]
            me = (m.get("Uniqueid", ""), m.get("CallerIDNum", ""), m.get("Channel", ""))
            if len(members) == 1 and not me[2].startswith("Local/") \
                    and not members[0][2].startswith("Local/"):
                other = members[0]
                if dialled_by.get(other[0]) == me[0] or (
                        dialled_by.get(me[0]) != other[0] and me[0] < other[0]):
                    first, second = me, other
                else:
                    first, second = other, me
                key = (first[0], first[1], second[0], second[1])
                if key not in pairs:
                    pairs.append(key)
                    out.append((t, ("link", cut(first[1], 128), cut(second[1], 128))))
            members.append(me)
        elif ev == "BridgeLeave":
            bridge_id = m.get("BridgeUniqueid", "")
            members = [x for x in bridges.get(bridge_id, []) if x[0] != m.get("Uniqueid")]
            if members:
                bridges[bridge_id] = members
            else:
                bridges.pop(bridge_id, None)
        elif ev == "Hangup":
            u = m.get("Uniqueid", "")
            for p in [p for p in pairs if u in (p[0], p[2])]:
                pairs.remove(p)
                out.append((t, ("unlink", cut(p[1], 128), cut(p[3], 128))))
            for bridge_id in [b for b, members in bridges.items() if any(x[0] == u for x in members)]:
                bridges[bridge_id] = [x for x in bridges[bridge_id] if x[0] != u]
                if not bridges[bridge_id]:
                    del bridges[bridge_id]
        elif ev == "Cdr":
            values = [cut(m.get(k, ""), w) for k, w in CDR_KEYS]
            if not values[-1]:
                values[-1] = "Internal"
            out.append((t, ("cdr",) + tuple(values)))
        elif ev == "RawLost":
            listing = set()
            listed.clear()
        elif ev == "CoreShowChannel" and listing is not None:
            listing.add(m.get("Uniqueid", ""))
            if m.get("BridgeId"):
                listed[m["BridgeId"]].append(m)
        elif ev == "CoreShowChannelsComplete" and listing is not None:
            # the switch was out of sight: calls whose channels are gone ended meanwhile,
            # calls up now that were not linked before began meanwhile
            for p in [p for p in pairs if p[0] not in listing or p[2] not in listing]:
                pairs.remove(p)
                out.append((t, ("unlink", cut(p[1], 128), cut(p[3], 128))))
            bridges.clear()
            for bridge_id, chans in listed.items():
                for c in chans:
                    bridges[bridge_id].append((c.get("Uniqueid", ""), c.get("CallerIDNum", ""), c.get("Channel", "")))
                if len(chans) < 2 or any(c.get("Channel", "").startswith("Local/") for c in chans[:2]):
                    continue
                a, b = chans[0], chans[1]
                # the caller's Linkedid is its own Uniqueid
                if b.get("Uniqueid") == b.get("Linkedid") and a.get("Uniqueid") != a.get("Linkedid"):
                    a, b = b, a
                key = (a.get("Uniqueid", ""), a.get("CallerIDNum", ""), b.get("Uniqueid", ""), b.get("CallerIDNum", ""))
                if key not in pairs and (key[2], key[3], key[0], key[1]) not in pairs:
                    pairs.append(key)
                    out.append((t, ("link", cut(key[1], 128), cut(key[3], 128))))
            listing = None
            listed.clear()
    return out, pairs


def lib_record(ev):
    r = ev.record
    if ev.type is callvex.EventType.CALL_DIAL:
        return ("dial", r.caller, r.callee, r.kind)
    if ev.type is callvex.EventType.CALL_LINK and r.kind in (0, 1):
        return ("link" if r.kind == 1 else "unlink", r.number1, r.number2)
    if ev.type is callvex.EventType.CALL_CDR:
        return ("cdr", r.accountCode, r.source, r.destination, r.channel, r.destinationChannel,
                r.startTime, r.answerTime, r.endTime, r.duration, r.billableSeconds,
                r.disposition, r.userField)
    return None


def call_key(rec):
    """The SIPp call a record belongs to: its caller number 5n, else "other"."""
    if rec[0] == "dial":
        cands = (rec[1],)
    elif rec[0] in ("link", "unlink"):
        cands = (rec[1], rec[2])
    else:
        cands = (rec[2], rec[3])
    for c in cands:
        if LOAD_CALLER.match(c):
            return c
    return "other"


def in_windows(t, windows):
    return any(a <= t <= b for a, b in windows)


def compare(expected, delivered, windows):
    """Per call, the library's records must be the switch's in the same order; records
    the switch reported while the library was cut off may be missing, nothing may be
    extra. Returns (problems, latencies of matched records, per-kind counts)."""
    exp_by, lib_by = collections.defaultdict(list), collections.defaultdict(list)
    for t, rec in expected:
        exp_by[call_key(rec)].append((t, rec, in_windows(t, windows)))
    for t, rec in delivered:
        lib_by[call_key(rec)].append((t, rec))
    problems, latencies = [], []
    counts = collections.Counter()
    lost_in_outage, unverified = collections.Counter(), collections.Counter()
    for key in sorted(set(exp_by) | set(lib_by)):
        exp, lib = exp_by.get(key, []), lib_by.get(key, [])
        i = 0
        for lt, rec in lib:
            j = i
            while j < len(exp) and exp[j][1] != rec:
                j += 1
            if j == len(exp):
                if any(e[1] == rec for e in exp[:i]):
                    problems.append("%s: record twice %s" % (key, rec))
                elif in_windows(lt, windows):
                    # the switch died or the raw session fell behind: what it sent last
                    # may have reached the library only
                    unverified[rec[0]] += 1
                else:
                    problems.append("%s: record the switch never reported %s" % (key, rec))
                continue
            for t, missing, optional in exp[i:j]:
                if optional:
                    lost_in_outage[missing[0]] += 1
                else:
                    problems.append("%s: missing %s (delivered later: %s)" % (key, missing, rec))
            et, _, optional = exp[j]
            if not optional:
                latencies.append(lt - et)
            counts[rec[0]] += 1
            i = j + 1
        for t, missing, optional in exp[i:]:
            if optional:
                lost_in_outage[missing[0]] += 1
            else:
                problems.append("%s: missing %s" % (key, missing))
    return problems, latencies, counts, lost_in_outage, unverified


def percentile(values, p):
    if not values:
        return float("nan")
    values = sorted(values)
    return values[min(len(values) - 1, int(round(p / 100.0 * (len(values) - 1))))]


def sipp_log(path):
    """number -> list of "answered"/"ended ..." entries of a SIPp -trace_logs file."""
    calls = collections.defaultdict(list)
    if os.path.exists(path):
        with open(path, errors="replace") as f:
            for line in f:
                parts = line.split()
                if len(parts) >= 3 and parts[1] in ("answered", "ended"):
                    calls[parts[2]].append(parts[1])
    return calls


# ---------------------------------------------------------------- the run

def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--host", default="127.0.0.1", help="the switch (AMI and SIP)")
    ap.add_argument("--ami-port", type=int, default=5038)
    ap.add_argument("--user", default="admin")
    ap.add_argument("--secret", default="s3cret")
    ap.add_argument("--sip-port", type=int, default=5060)
    ap.add_argument("--caller-ip", default="127.0.0.2", help="SIPp's calling side (endpoint loadgen)")
    ap.add_argument("--callee-ip", default="127.0.0.3", help="SIPp's answering side (endpoint loadsink)")
    ap.add_argument("--callee-port", type=int, default=5062)
    ap.add_argument("--proxy-port", type=int, default=0, help="the library's proxy (0: any free port)")
    ap.add_argument("--duration", type=float, default=600, help="seconds of new calls")
    ap.add_argument("--rate", type=float, default=10, help="new calls per second")
    ap.add_argument("--limit", type=int, default=400, help="most calls at once")
    ap.add_argument("--redirect-rate", type=float, default=0.5, help="transfers per second through the library")
    ap.add_argument("--spy-rate", type=float, default=0.2, help="listen-ins per second through the library")
    ap.add_argument("--cut-at", type=float, default=None, help="cut the library's connection at this second")
    ap.add_argument("--restart-at", type=float, default=None, help="'core restart now' at this second")
    ap.add_argument("--drain", type=float, default=45, help="seconds to wait for the last calls to end")
    ap.add_argument("--latency-bound", type=float, default=0.5, help="p99 of the event latency must stay under this (s)")
    ap.add_argument("--memory-tolerance", type=float, default=0.05)
    ap.add_argument("--out", default="live-load-out", help="folder for logs and details")
    ap.add_argument("--sipp", default="sipp")
    ap.add_argument("--analyse", metavar="DIR", help="compare again what an earlier run left in DIR")
    ap.add_argument("--role", default="main", help=argparse.SUPPRESS)
    ap.add_argument("--lib-port", type=int, default=0, help=argparse.SUPPRESS)
    args = ap.parse_args()
    if args.role == "lib":
        return library_process(args)
    if args.analyse:
        os.chdir(args.analyse)
        return analyse(args)

    os.makedirs(args.out, exist_ok=True)
    os.chdir(args.out)  # trace.log of the library lands here
    calls = int(args.duration * args.rate)

    raw = RawAmi(args.host, args.ami_port, args.user, args.secret)
    raw.start()
    if not raw.up.wait(10):
        sys.exit("no AMI session with %s:%d" % (args.host, args.ami_port))
    proxy = Proxy(args.proxy_port, (args.host, args.ami_port))
    proxy.start()

    libproc = subprocess.Popen(
        [sys.executable, os.path.join(HERE, "callvex_load.py"), "--role", "lib", "--lib-port", str(proxy.port),
         "--user", args.user, "--secret", args.secret, "--redirect-rate", str(args.redirect_rate),
         "--spy-rate", str(args.spy_rate)], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    if libproc.stdout.readline().strip() != "ready":
        sys.exit("the library's client did not start (see trace.log)")
    marks = {}
    t0 = now()

    target = "%s:%d" % (args.host, args.sip_port)
    common = ["-trace_logs", "-trace_err", "-nostdin"]
    callee = subprocess.Popen(
        [args.sipp, "-sf", os.path.join(HERE, "sipp", "callee.xml"), "-i", args.callee_ip,
         "-p", str(args.callee_port), "-log_file", "callee-calls.log",
         "-error_file", "callee-errors.log"] + common + [target],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(0.5)
    t_sipp = now()
    caller = subprocess.Popen(
        [args.sipp, "-sf", os.path.join(HERE, "sipp", "caller.xml"), "-i", args.caller_ip,
         "-p", "5061", "-r", str(args.rate), "-l", str(args.limit), "-m", str(calls),
         "-log_file", "caller-calls.log", "-error_file", "caller-errors.log",
         "-trace_stat", "-stf", "caller-stats.csv", "-fd", "10"] + common + [target],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    faults = sorted([(args.cut_at, "cut"), (args.restart_at, "restart")],
                    key=lambda f: f[0] if f[0] is not None else 1e12)
    for at, what in faults:
        if at is None:
            continue
        while now() - t0 < at and caller.poll() is None:
            time.sleep(0.2)
        n_before = raw_linked(raw)
        marks[what] = now()
        marks[what + " open calls"] = n_before
        if what == "cut":
            proxy.cut()
        else:
            raw.command("core restart now")
        print("%5.0f s: %s with %d calls up" % (now() - t0, what, n_before), flush=True)

    while caller.poll() is None:
        time.sleep(1)
        if int(now() - t0) % 30 == 0:
            print("%5.0f s: %d calls up" % (now() - t0, raw_linked(raw)), flush=True)
    time.sleep(args.drain)
    callee.terminate()
    callee.wait(10)
    libproc.stdin.close()
    libproc.wait(30)
    raw.stop.set()
    with open("raw-events.jsonl", "w") as f:
        for t, m in raw.events:
            f.write(json.dumps([t, m]) + "\n")
    with open("run.json", "w") as f:
        json.dump({"t0": t0, "t_sipp": t_sipp, "marks": marks, "raw_outages": raw.outages,
                   "calls": calls, "rate": args.rate}, f)
    return analyse(args)


def analyse(args):
    """Compares what the run left in the current folder (also again later: --analyse)."""
    with open("run.json") as f:
        run = json.load(f)
    t0, t_sipp, marks, calls = run["t0"], run["t_sipp"], run["marks"], run["calls"]
    args.rate = run["rate"]
    raw_events = []
    with open("raw-events.jsonl") as f:
        for line in f:
            t, m = json.loads(line)
            raw_events.append((t, m))

    # ------------------------------------------------------------ the comparison
    delivered, conn = [], []
    with open("lib-events.jsonl") as f:
        for line in f:
            t, code, rec = json.loads(line)
            if rec is not None:
                delivered.append((t, tuple(rec)))
            elif code in (callvex.EventType.CONNECT_INTERRUPTED, callvex.EventType.CONNECT_SUCCESS):
                conn.append((t, callvex.EventType(code)))
    with open("lib-summary.json") as f:
        summary = json.load(f)
    commands, spied = collections.Counter(summary["commands"]), set(summary["spied"])
    samples = []
    with open("samples.jsonl") as f:
        for line in f:
            samples.append(tuple(json.loads(line)))
    windows, reconnects, down = [], [], None
    for t, kind in conn:
        if kind is callvex.EventType.CONNECT_INTERRUPTED:
            down = t
        elif down is not None:
            windows.append((down - 1.0, t + 2.0))
            reconnects.append(t - down)
            down = None
    for a, b in run["raw_outages"]:
        windows.append((a - 1.0, b + 2.0))
    fault_times = [marks[k] for k in ("cut", "restart") if k in marks]
    for ft in fault_times:  # what was on the wire when the fault came
        windows.append((ft - 1.0, ft + 1.0))
    expected, raw_open = expected_records(raw_events)
    problems, latencies, counts, lost, unverified = compare(expected, delivered, windows)

    uac, uas = sipp_log("caller-calls.log"), sipp_log("callee-calls.log")
    answered = {n for n, v in uac.items() if "answered" in v}
    keys_with = collections.defaultdict(set)
    for t, rec in delivered:
        keys_with[call_key(rec)].add(rec[0])
    affected = {call_key(r) for t, r in expected if in_windows(t, windows)}
    # call n starts about (n - 1) / rate after SIPp's start; calls begun during a fault
    # may have no records at all on either session
    wide = [(a - 3.0, b + 3.0) for a, b in windows]
    affected |= {n for n in answered if in_windows(t_sipp + (int(n[1:]) - 1) / args.rate, wide)}
    incomplete = [n for n in answered if n not in affected
                  and not keys_with[n] >= {"dial", "link", "unlink", "cdr"}]
    problems += ["%s: answered by SIPp but records %s" % (n, sorted(keys_with[n])) for n in incomplete]
    unknown = sorted(k for k in keys_with if k != "other" and k not in answered and k not in affected)
    problems += ["%s: records of a call SIPp never had" % k for k in unknown]
    still_linked = summary["still_linked"]
    if still_linked:
        problems.append("linked at the end although every call ended: %s" % still_linked[:10])

    # soak: the last minute against the second
    def avg(lo, hi, col):
        vals = [s[col] for s in samples if lo <= s[0] < hi]
        return sum(vals) / len(vals) if vals else float("nan")
    end = samples[-1][0] + 1 if samples else 0
    rss2, rss_last = avg(60, 120, 1), avg(end - 60, end, 1)
    thr2, thr_last = avg(60, 120, 2), avg(end - 60, end, 2)
    if end >= 180:
        for name, a, b in (("memory", rss2, rss_last), ("threads", thr2, thr_last)):
            if not abs(b - a) <= args.memory_tolerance * a:
                problems.append("%s not flat: second minute %.0f, last minute %.0f" % (name, a, b))
    p50, p99 = percentile(latencies, 50), percentile(latencies, 99)
    if latencies and p99 > args.latency_bound:
        problems.append("latency p99 %.0f ms over the bound of %.0f ms" % (p99 * 1e3, args.latency_bound * 1e3))

    # a listen-in must listen to the call it was asked for
    spy_starts = [m for t, m in raw_events if m.get("Event") == "ChanSpyStart"]
    spy_elsewhere = [m.get("SpyeeCallerIDNum", "") for m in spy_starts
                     if m.get("SpyeeCallerIDNum", "") not in spied]
    if spy_elsewhere:
        problems.append("%d of %d listen-ins listened to a call nobody asked for (%s)" % (
            len(spy_elsewhere), len(spy_starts), ", ".join(spy_elsewhere[:5])))
    sipp_stats = {}
    if os.path.exists("caller-stats.csv"):
        with open("caller-stats.csv") as f:
            rows = [line.rstrip("\n").split(";") for line in f if line.strip()]
        if len(rows) > 1:
            sipp_stats = dict(zip(rows[0], rows[-1]))

    details = {
        "calls": calls, "sipp_answered": len(answered),
        "sipp_callee_answered": sum(1 for v in uas.values() if "answered" in v),
        "records": dict(counts), "lost_while_cut_off": dict(lost),
        "unverifiable_at_faults": dict(unverified),
        "commands": dict(commands), "spies_started": len(spy_starts),
        "spied_elsewhere": spy_elsewhere,
        "sipp": {k: sipp_stats.get(k) for k in ("OutgoingCall(C)", "SuccessfulCall(C)", "FailedCall(C)")},
        "latency_ms": {"p50": p50 * 1e3, "p99": p99 * 1e3, "n": len(latencies)},
        "reconnect_s": reconnects, "faults": {k: (v - t0 if k in ("cut", "restart") else v)
                                              for k, v in marks.items()},
        "samples": samples,
        "raw_linked_at_end": len(raw_open), "problems": problems,
    }
    with open("details.json", "w") as f:
        json.dump(details, f, indent=1)
    print("calls %d (sipp ok %s failed %s) answered %d | dial %d link %d unlink %d cdr %d | "
          "lost while cut off %d, unverifiable %d | redirect %d spy %d | latency p50 %.1f ms p99 %.1f ms | rss %.0f->%.0f kB threads %.0f->%.0f | "
          "reconnect %s | differences %d" % (
              calls, sipp_stats.get("SuccessfulCall(C)", "?"), sipp_stats.get("FailedCall(C)", "?"),
              len(answered), counts["dial"], counts["link"], counts["unlink"], counts["cdr"],
              sum(lost.values()), sum(unverified.values()), commands["redirect ok"], commands["spy ok"], p50 * 1e3, p99 * 1e3,
              rss2, rss_last, thr2, thr_last,
              ",".join("%.1fs" % r for r in reconnects) or "-", len(problems)))
    for p in problems[:20]:
        print("  " + p)
    if len(problems) > 20:
        print("  ... %d more in %s" % (len(problems) - 20, os.path.join(os.getcwd(), "details.json")))
    return 1 if problems else 0


def raw_linked(raw):
    """Channels up on the switch, as the raw session last saw them (for the progress lines)."""
    up = set()
    for t, m in list(raw.events):
        if m.get("Event") == "BridgeEnter":
            up.add(m.get("Uniqueid"))
        elif m.get("Event") in ("Hangup", "RawLost"):
            up.discard(m.get("Uniqueid")) if m.get("Event") == "Hangup" else up.clear()
    return len(up) // 2


if __name__ == "__main__":
    sys.exit(main())
