"""The TCP listener, the pseudo-terminal and the select loop that serves them."""

import errno
import os
import selectors
import socket
import time
import tty

from .controller import Controller
from .faults import Faults
from .framing import FRAME, FrameCutter, escape, unwrap
from .timeline import Timeline


class Link:
    """One byte stream to a client: a TCP connection or the pseudo-terminal."""

    def __init__(self, name, fd, sock=None):
        self.name = name
        self.fd = fd
        self.sock = sock
        self.cutter = FrameCutter()
        self.outbox = b""
        self.commands = 0
        self.closed = False

    def write(self, data):
        self.outbox += data
        self.flush()

    def flush(self):
        """Sends what the stream takes now; the rest waits for the stream to drain."""
        while self.outbox and not self.closed:
            try:
                if self.sock is not None:
                    sent = self.sock.send(self.outbox)
                else:
                    sent = os.write(self.fd, self.outbox)
            except (BlockingIOError, InterruptedError):
                return
            except OSError:
                self.outbox = b""
                return
            self.outbox = self.outbox[sent:]


class Simulator:
    def __init__(self, scenario, tcp_port, pty_link, log_path, replacement=None):
        self.started = time.monotonic()
        self.replacement = replacement
        self._take(scenario)

        self.selector = selectors.DefaultSelector()
        self.pending = []
        self.log = open(log_path, "a", encoding="ascii", errors="backslashreplace") if log_path else None
        self.links = []
        self.listener = None
        self.pty_link = None
        self.pty_slave = None
        self.running = True
        self._open_tcp(tcp_port)
        if pty_link:
            self._open_pty(pty_link)

    def _take(self, scenario):
        """The controller that answers from now on, with its timeline and faults."""
        self.controller = Controller(scenario, self.elapsed)
        self.timeline = Timeline(scenario.get("timeline", {}), self.controller)
        self.faults = Faults(scenario)

    def _replace(self):
        """Another controller on the line (see replacement.py)."""
        self._take(self.replacement.scenario)
        if not self.replacement.hangup:
            return
        old = [link for link in self.links]
        old_slave = self.pty_slave
        if self.pty_link:
            self._open_pty(self.pty_link)
            os.close(old_slave)
        for link in old:
            self._drop(link)

    def elapsed(self):
        return time.monotonic() - self.started

    def ready_line(self):
        parts = ["dvqsim", "ready", "tcp=127.0.0.1:%d" % self.listener.getsockname()[1]]
        if self.pty_link:
            parts.append("pty=" + self.pty_link)
        return " ".join(parts)

    def _open_tcp(self, port):
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind(("127.0.0.1", port))
        self.listener.listen(4)
        self.listener.setblocking(False)
        self.selector.register(self.listener, selectors.EVENT_READ, None)

    def _open_pty(self, path):
        if os.path.lexists(path) and not os.path.islink(path):
            raise FileExistsError(errno.EEXIST, "exists and is not a symbolic link", path)
        master, slave = os.openpty()
        # Raw: the manager's bytes must reach us unchanged and nothing echoes back.
        tty.setraw(slave)
        tty.setraw(master)
        os.set_blocking(master, False)
        # Holding the slave open keeps the master readable while no client has the
        # link open, so a manager that reconnects finds the same line.
        self.pty_slave = slave
        self.pty_name = os.ttyname(slave)
        temporary = path + ".dvqsim-new"
        if os.path.lexists(temporary):
            os.unlink(temporary)
        os.symlink(self.pty_name, temporary)
        os.replace(temporary, path)
        self.pty_link = path
        link = Link("pty", master)
        self.links.append(link)
        self.selector.register(master, selectors.EVENT_READ, link)

    def stop(self, *_):
        self.running = False

    def run(self):
        while self.running:
            elapsed = self.elapsed()
            next_change = self.timeline.due(elapsed)
            timeout = 0.5
            if next_change is not None:
                timeout = min(timeout, max(0.0, next_change - elapsed))
            if self.pending:
                timeout = min(timeout, max(0.0, self.pending[0][0] - time.monotonic()))
            for key, events in self.selector.select(timeout):
                if key.data is None:
                    self._accept()
                    continue
                if events & selectors.EVENT_WRITE:
                    key.data.flush()
                if events & selectors.EVENT_READ:
                    self._receive(key.data)
            self._send_due()
            self._watch_output()
        self.close()

    def _watch_output(self):
        """Asks to hear when a stream can take more while a reply is still queued."""
        for link in self.links:
            wanted = selectors.EVENT_READ | (selectors.EVENT_WRITE if link.outbox else 0)
            handle = link.sock if link.sock is not None else link.fd
            if self.selector.get_key(handle).events != wanted:
                self.selector.modify(handle, wanted, link)

    def close(self):
        for link in list(self.links):
            self._drop(link)
        self.selector.unregister(self.listener)
        self.listener.close()
        if self.pty_slave is not None:
            os.close(self.pty_slave)
        if self.pty_link and os.path.islink(self.pty_link) and os.readlink(self.pty_link) == self.pty_name:
            os.unlink(self.pty_link)
        if self.log:
            self.log.close()

    def _accept(self):
        try:
            sock, peer = self.listener.accept()
        except (BlockingIOError, InterruptedError):
            return
        sock.setblocking(False)
        sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        link = Link("tcp:%s:%d" % peer, sock.fileno(), sock)
        self.links.append(link)
        self.selector.register(sock, selectors.EVENT_READ, link)

    def _drop(self, link):
        if link.closed:
            return
        link.closed = True
        self.selector.unregister(link.sock if link.sock is not None else link.fd)
        if link.sock is not None:
            link.sock.close()
        else:
            os.close(link.fd)
        self.links.remove(link)
        self.pending = [p for p in self.pending if p[1] is not link]

    def _receive(self, link):
        try:
            data = link.sock.recv(4096) if link.sock is not None else os.read(link.fd, 4096)
        except (BlockingIOError, InterruptedError):
            return
        except OSError as error:
            if error.errno == errno.EIO and link.sock is None:
                return
            data = b""
        if not data:
            if link.sock is not None:
                self._drop(link)
            return
        link.flush()
        for kind, text in link.cutter.feed(data.decode("latin-1")):
            if kind == FRAME:
                self._answer(link, text)
            else:
                self._write_log(link, text, "", "junk")
            if link.closed:
                break

    def _answer(self, link, command):
        link.commands += 1
        if link.sock is not None and self.faults.closes(link.commands):
            self._write_log(link, command, "", "closed")
            self._drop(link)
            return
        body = unwrap(command)
        if body is None:
            self._write_log(link, command, "", "checksum")
            return
        if self.replacement is not None and self.replacement.due(body):
            self._write_log(link, command, "", "replaced")
            self._replace()
            return
        sent, note = self.faults.on_wire(body, self.controller.handle(body))
        self._write_log(link, command, sent, note)
        if sent:
            self.pending.append((time.monotonic() + self.faults.delay, link, sent.encode("latin-1")))
            self.pending.sort(key=lambda p: p[0])
            self._send_due()

    def _send_due(self):
        now = time.monotonic()
        while self.pending and self.pending[0][0] <= now:
            _, link, data = self.pending.pop(0)
            link.write(data)

    def _write_log(self, link, command, reply, note):
        if self.log is None:
            return
        ms = int(self.elapsed() * 1000)
        self.log.write("%d\t%s\t%s\t%s\t%s\n" % (ms, link.name, escape(command), escape(reply), note))
        self.log.flush()
