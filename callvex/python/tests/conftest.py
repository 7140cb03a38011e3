"""The fake switch of the callvex tests (fake-ami-host, named by $CALLVEX_FAKE_AMI), a front
for it that holds or answers chosen actions itself (a slow or richer switch), and a runner
that gives a scenario a process of its own."""

import collections
import multiprocessing
import os
import re
import socket
import subprocess
import threading
import time
import traceback

import pytest


def _encode(text):
    """Control-line encoding of fake-ami-host: bytes outside '!'..'~' and '\\' as \\xHH."""
    raw = text.encode("utf-8") if isinstance(text, str) else text
    return "".join(chr(b) if 0x21 <= b <= 0x7E and b != 0x5C else f"\\x{b:02X}" for b in raw)


def _decode(text):
    out = bytearray()
    i = 0
    while i < len(text):
        if text[i] == "\\":
            out.append(int(text[i + 2:i + 4], 16))
            i += 4
        else:
            out.append(ord(text[i]))
            i += 1
    return out.decode("utf-8", errors="replace")


class Control:
    """One control connection to the fake switch (one at a time)."""

    def __init__(self, port):
        self._sock = socket.create_connection(("127.0.0.1", port), timeout=30)
        self._file = self._sock.makefile("r", encoding="ascii", newline="\n")

    def ask(self, *words):
        self._sock.sendall((" ".join(words) + "\n").encode("ascii"))
        return self._file.readline().rstrip("\n")

    def push(self, text):
        assert self.ask("push", _encode(text)) == "ok"

    def console(self, command, output):
        assert self.ask("console", _encode(command), _encode(output)) == "ok"

    def wait(self, action, count=1, ms=5000):
        return self.ask("wait", action, str(count), str(ms)) == "ok"

    def count(self, action):
        return int(self.ask("count", action).split()[1])

    def action(self, name, index=0):
        words = self.ask("action", name, str(index)).split(" ")
        return _decode(words[2]) if words[0] == "ok" else None

    def close(self):
        self._file.close()
        self._sock.close()


class FakeSwitch:
    def __init__(self, program):
        self._proc = subprocess.Popen([program, "--lifetime", "120"], stdout=subprocess.PIPE, text=True)
        words = self._proc.stdout.readline().split()
        assert words[:1] == ["fake-ami"], words
        self.port = int(words[2])
        self.control_port = int(words[4])

    def control(self):
        return Control(self.control_port)

    def stop(self):
        try:
            c = self.control()
            c.ask("quit")
            c.close()
        except OSError:
            pass
        try:
            self._proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self._proc.kill()
            self._proc.wait()
        self._proc.stdout.close()


def _program():
    program = os.environ.get("CALLVEX_FAKE_AMI")
    if not program:
        pytest.skip("CALLVEX_FAKE_AMI names no fake switch program")
    return program


@pytest.fixture
def switch():
    s = FakeSwitch(_program())
    yield s
    s.stop()


@pytest.fixture
def three_switches():
    switches = [FakeSwitch(_program()) for _ in range(3)]
    yield switches
    for s in switches:
        s.stop()


class SlowFront:
    """A TCP front of a fake switch on its own loopback port. Actions named in ``hold`` reach
    the switch only after that many seconds (its reply comes that much later); actions named
    in ``answer`` are answered by the front itself with that text ("{ActionID}" is replaced by
    the action's ActionID), in its turn among the switch's replies. Whole messages only pass in
    both directions, so the front's own answers never cut into the switch's."""

    def __init__(self, upstream_port):
        self.upstream_port = upstream_port
        self.hold = {}
        self.answer = {}
        self._listen = socket.socket()
        self._listen.bind(("127.0.0.1", 0))
        self._listen.listen(8)
        self.port = self._listen.getsockname()[1]
        self._socks = []
        self._stopping = False
        threading.Thread(target=self._accept, daemon=True).start()

    def _wrap(self, client):
        return client

    def _accept(self):
        while not self._stopping:
            try:
                client, _ = self._listen.accept()
            except OSError:
                return
            try:
                client = self._wrap(client)
            except OSError:  # a refused handshake: the client's business
                client.close()
                continue
            upstream = socket.create_connection(("127.0.0.1", self.upstream_port))
            # The replies owed, in the order of the actions: None where the switch answers, the
            # text where the front does (a switch answers one action after the other).
            owed = (threading.Lock(), collections.deque())
            self._socks += [client, upstream]
            threading.Thread(target=self._up, args=(client, upstream, owed), daemon=True).start()
            threading.Thread(target=self._down, args=(upstream, client, owed), daemon=True).start()

    @staticmethod
    def _messages(sock, greeting=False):
        pending = b""
        while True:
            if greeting and b"\r\n" in pending:  # the greeting is one line, not a message
                line, pending = pending.split(b"\r\n", 1)
                greeting = False
                yield line + b"\r\n"
                continue
            try:
                data = sock.recv(65536)
            except OSError:
                data = b""
            if not data:
                return
            pending += data
            while b"\r\n\r\n" in pending:
                msg, pending = pending.split(b"\r\n\r\n", 1)
                yield msg + b"\r\n\r\n"

    def _up(self, client, upstream, owed):
        lock, queue = owed
        for msg in self._messages(client):
            text = msg.decode("utf-8", "replace")
            name = re.search(r"(?im)^Action: *(\S+)", text)
            name = name.group(1) if name else ""
            if name in self.answer:
                action_id = re.search(r"(?im)^ActionID: *(.*?)\r?$", text)
                reply = self.answer[name].replace("{ActionID}", action_id.group(1) if action_id else "")
                with lock:
                    if queue:
                        queue.append(reply.encode())
                    else:
                        client.sendall(reply.encode())
                continue
            with lock:
                queue.append(None)
            if name in self.hold:
                time.sleep(self.hold[name])
            try:
                upstream.sendall(msg)
            except OSError:
                return

    def _down(self, upstream, client, owed):
        lock, queue = owed
        for msg in self._messages(upstream, greeting=True):
            with lock:
                try:
                    client.sendall(msg)
                    if msg.startswith(b"Response:") and queue and queue[0] is None:
                        queue.popleft()
                        while queue and queue[0] is not None:
                            client.sendall(queue.popleft())
                except OSError:
                    return
        try:
            client.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass

    def stop(self):
        self._stopping = True
        self._listen.close()
        for s in self._socks:
            try:
                s.close()
            except OSError:
                pass


@pytest.fixture
def slow_front(switch):
    front = SlowFront(switch.port)
    yield front
    front.stop()


def _child(pipe, scenario, args):
    try:
        scenario(*args)
        pipe.send(None)
    except BaseException:  # noqa: B902 - everything goes back to the test
        pipe.send(traceback.format_exc())
    finally:
        pipe.close()


@pytest.fixture
def in_own_process():
    """Runs scenario(*args) in a forked process of its own; its failure fails the test.
    Returns the process's exit code."""
    ctx = multiprocessing.get_context("fork")

    def run(scenario, *args, timeout=60):
        parent, child = ctx.Pipe(duplex=False)
        proc = ctx.Process(target=_child, args=(child, scenario, args))
        proc.start()
        child.close()
        if not parent.poll(timeout):
            failure = "the scenario did not end in time"
        else:
            try:
                failure = parent.recv()
            except EOFError:
                failure = "the scenario's process ended without a result"
        proc.join(10)
        if proc.is_alive():
            proc.kill()
            proc.join()
            failure = failure or "the process did not end after the scenario"
        if failure:
            pytest.fail(failure, pytrace=False)
        return proc.exitcode

    return run


class TlsFront(SlowFront):
    """The fake switch behind TLS, with a certificate for "pbx.test" and 127.0.0.1 signed by a
    CA of its own (``ca``: its PEM file)."""

    def __init__(self, upstream_port, folder):
        import ssl
        self.ca = str(folder / "ca.pem")
        key, cert = str(folder / "switch.key"), str(folder / "switch.pem")
        run = lambda *a: subprocess.run(a, check=True, capture_output=True, cwd=folder)  # noqa: E731
        run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem",
            "-days", "2", "-subj", "/CN=test switch CA")
        run("openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", "switch.csr",
            "-subj", "/CN=pbx.test")
        (folder / "san.ext").write_text("subjectAltName=DNS:pbx.test,IP:127.0.0.1\n")
        run("openssl", "x509", "-req", "-in", "switch.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
            "-CAcreateserial", "-out", cert, "-days", "2", "-extfile", "san.ext")
        self._context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        self._context.load_cert_chain(cert, key)
        super().__init__(upstream_port)

    def _wrap(self, client):
        client.settimeout(10)
        wrapped = self._context.wrap_socket(client, server_side=True)
        wrapped.settimeout(None)
        return wrapped


@pytest.fixture
def tls_front(switch, tmp_path):
    front = TlsFront(switch.port, tmp_path)
    yield front
    front.stop()
