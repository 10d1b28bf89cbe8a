"""Starts the simulator as a real process and talks to it over TCP or its pty."""

import json
import os
import select
import signal
import socket
import subprocess
import sys
import tempfile
import time
import tty
from pathlib import Path

SIMULATOR = Path(__file__).resolve().parent.parent / "dvqsim.py"
SCENARIOS = SIMULATOR.parent / "scenarios"
# Tests of a single module import the simulator's package beside the script.
sys.path.insert(0, str(SIMULATOR.parent))
PYTHON = "/usr/bin/python3"
# Generous: the machine is shared with several parallel builds.
LIMIT = 20.0


def checksum(body):
    return "%02X" % (sum(ord(c) for c in body) % 256)


def framed(body):
    return "(" + body + checksum(body) + ")"


def checksum_holds(reply):
    """The stored-record rule: framing the reply's characters gives it back."""
    inner = reply[1:-3]
    return framed(inner.replace("(", "").replace(")", "")) == reply


def at(reply, first, last=None):
    """Characters first..last of a reply, counted from 1 as the layouts count them."""
    return reply[first - 1:(last or first)]


def wait_for(condition, limit=LIMIT):
    end = time.monotonic() + limit
    while True:
        value = condition()
        if value or time.monotonic() >= end:
            return value
        time.sleep(0.02)


class Stream:
    """A byte stream with a deadline on every read."""

    def __init__(self):
        self.buffer = ""

    def _receive(self, timeout):
        raise NotImplementedError

    def send(self, text):
        raise NotImplementedError

    def _fill(self, deadline):
        remaining = deadline - time.monotonic()
        if remaining <= 0:
            raise TimeoutError("no reply within the limit; got %r" % self.buffer)
        data = self._receive(remaining)
        if data is None:
            raise TimeoutError("no reply within the limit; got %r" % self.buffer)
        if data == b"":
            raise ConnectionError("closed by the simulator; got %r" % self.buffer)
        self.buffer += data.decode("latin-1")

    def read_frame(self, limit=LIMIT):
        """Everything up to and including the next ")"."""
        deadline = time.monotonic() + limit
        while ")" not in self.buffer:
            self._fill(deadline)
        end = self.buffer.index(")") + 1
        text, self.buffer = self.buffer[:end], self.buffer[end:]
        return text

    def read_exactly(self, count, limit=LIMIT):
        deadline = time.monotonic() + limit
        while len(self.buffer) < count:
            self._fill(deadline)
        text, self.buffer = self.buffer[:count], self.buffer[count:]
        return text

    def available(self):
        """Whatever has already arrived, without waiting."""
        data = self._receive(0)
        if data:
            self.buffer += data.decode("latin-1")
        text, self.buffer = self.buffer, ""
        return text

    def ask(self, command, line_end="\r\n"):
        self.send(command + line_end)
        return self.read_frame()

    def closed_by_peer(self, limit=LIMIT):
        deadline = time.monotonic() + limit
        try:
            while True:
                self._fill(deadline)
        except ConnectionError:
            return True
        except TimeoutError:
            return False


class TcpClient(Stream):
    def __init__(self, port):
        super().__init__()
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=LIMIT)

    def _receive(self, timeout):
        ready, _, _ = select.select([self.sock], [], [], timeout)
        if not ready:
            return None
        try:
            return self.sock.recv(4096)
        except ConnectionResetError:
            return b""

    def send(self, text):
        self.sock.sendall(text.encode("latin-1"))

    def close(self):
        self.sock.close()


class PtyClient(Stream):
    """The manager's side of the serial road: the linked terminal opened raw."""

    def __init__(self, path):
        super().__init__()
        self.fd = os.open(path, os.O_RDWR | os.O_NOCTTY)
        tty.setraw(self.fd)

    def _receive(self, timeout):
        ready, _, _ = select.select([self.fd], [], [], timeout)
        if not ready:
            return None
        try:
            return os.read(self.fd, 4096)
        except OSError:
            # The simulator closed its end: the line hung up.
            return b""

    def send(self, text):
        os.write(self.fd, text.encode("latin-1"))

    def close(self):
        os.close(self.fd)


class Simulator:
    """One simulator process with its scenario, log and (optionally) pty link."""

    def __init__(self, scenario=None, pty=False, scenario_file=None, replacement=None):
        self.dir = tempfile.TemporaryDirectory(prefix="dvqsim-test-")
        self.log_path = Path(self.dir.name) / "commands.log"
        args = [PYTHON, str(SIMULATOR), "--tcp", "0", "--log", str(self.log_path)]
        if replacement is not None:
            replacement_file = Path(self.dir.name) / "replacement.json"
            replacement_file.write_text(json.dumps(replacement))
            args += ["--replace", str(replacement_file)]
        if scenario_file is None and scenario is not None:
            scenario_file = Path(self.dir.name) / "scenario.json"
            scenario_file.write_text(json.dumps(scenario))
        if scenario_file is not None:
            args += ["--scenario", str(scenario_file)]
        if pty:
            args += ["--pty", str(Path(self.dir.name) / "link")]
        self.clients = []
        self.process = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.ready = self._ready_line()
        fields = dict(part.split("=", 1) for part in self.ready.split()[2:])
        self.port = int(fields["tcp"].rsplit(":", 1)[1])
        self.pty_path = fields.get("pty")

    def _ready_line(self):
        ready, _, _ = select.select([self.process.stdout], [], [], LIMIT)
        line = self.process.stdout.readline().decode() if ready else ""
        if not line.startswith("dvqsim ready "):
            if self.process.poll() is None:
                os.kill(self.process.pid, signal.SIGKILL)
            self.process.wait(LIMIT)
            error = self.process.stderr.read().decode(errors="replace")
            self.process.stdout.close()
            self.process.stderr.close()
            raise RuntimeError("simulator did not start: %r %r" % (line, error))
        return line.strip()

    def tcp(self):
        client = TcpClient(self.port)
        self.clients.append(client)
        return client

    def serial(self):
        client = PtyClient(self.pty_path)
        self.clients.append(client)
        return client

    def log(self):
        """The command log as lists of its five fields."""
        if not self.log_path.exists():
            return []
        return [line.split("\t") for line in self.log_path.read_text().splitlines()]

    def stop(self):
        """SIGTERM by process id; returns the exit code."""
        for client in self.clients:
            client.close()
        self.clients = []
        if self.process.poll() is None:
            os.kill(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(LIMIT)
            except subprocess.TimeoutExpired:
                os.kill(self.process.pid, signal.SIGKILL)
                self.process.wait(LIMIT)
        self.process.stdout.close()
        self.process.stderr.close()
        return self.process.returncode

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.stop()
        self.dir.cleanup()
