#!/usr/bin/python3
"""A small FTP server for tests, on pyftpdlib.

Serves one folder to the anonymous user with read, write, rename and delete,
on 127.0.0.1 and a port the kernel picks when it binds (or --port), so that no
other server can take it in between. Prints "PORT <n>" on stdout once it
accepts connections. Exits by itself when its parent process goes away or
after --lifetime seconds.

Faults are read from the file <control>/faults (one name a line) before each
command, so a test can change them while a client stays connected:

  refuse-stor         STOR answers 550 and stores nothing
  refuse-dele         DELE answers 550
  refuse-rename-over  RNTO onto an existing file answers 550
  refuse-rename       RNFR answers 502 (renaming not offered at all)
  drop-mid-transfer   RETR/STOR move part of the data, then the server drops
                      the control and the data connection
  stall-banner        a new connection never gets its 220 greeting
  stall-data          RETR/STOR open the data channel and then move nothing
  refuse-connections  (at start only) report a port on which nothing listens
  refuse-login        PASS answers 530
  hang-connect        (at start only) a port whose connections the server never
                      accepts: the client's connect waits
  slow-data [R]       data moves at R bytes/s (about 40 KB/s unless given) each
                      way, through small socket buffers, so the client sees
                      it arrive slowly
  slow-replies S      every reply comes S seconds late (S a decimal number)
  stop-answering      commands get no reply at all from now on
  fail-epsv-data      EPSV is answered with a port on which nothing listens
  allowed-names       uploads and renames only to plain "name.jpg", "name.log"
                      or "name.ini" names (553 otherwise)
  refuse-overwrite    STOR or RNTO onto an existing file answers 553
  auto-rename         STOR onto an existing file stores it as "name.1" (the next
                      free number) and answers 226
  endless-data        RETR of any existing file sends bytes without end (and SIZE
                      is not offered, so the size is not known)

Every command received is appended to <control>/commands.log, together with
"CONNECT" and "DISCONNECT" lines for the control connections, and to
<control>/timeline.log with the time (in seconds) before each line.
"""

import argparse
import logging
import os
import re
import socket
import sys
import time
import warnings

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler, PassiveDTP
from pyftpdlib.servers import FTPServer

CONTROL = None
_faults_cache = {"key": None, "faults": frozenset(), "args": {}}
_log = None
_timeline = None
_unused_sockets = []
ALLOWED_NAME = re.compile(r"^[A-Za-z0-9_-]+\.(jpg|log|ini)$")
SLOW_RATE = 40 * 1024


def faults():
    """The active fault names. The file is replaced whole by a rename, so a
    change always brings a new inode; the modification time alone can stay
    the same for two quick writes."""
    path = os.path.join(CONTROL, "faults")
    try:
        st = os.stat(path)
    except FileNotFoundError:
        _faults_cache.update(key=None, faults=frozenset(), args={})
        return _faults_cache["faults"]
    key = (st.st_ino, st.st_mtime_ns, st.st_size)
    if key != _faults_cache["key"]:
        names, args = set(), {}
        with open(path) as f:
            for line in f:
                words = line.split()
                if words:
                    names.add(words[0])
                    args[words[0]] = words[1:]
        _faults_cache.update(key=key, faults=frozenset(names), args=args)
    return _faults_cache["faults"]


def fault_arg(name, default):
    faults()
    try:
        return float(_faults_cache["args"][name][0])
    except (KeyError, IndexError, ValueError):
        return default


def unused_port(listen):
    """A port of our own that takes no connection: bound and never listening
    (refused), or listening with a backlog that is never accepted (hangs)."""
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.bind(("127.0.0.1", 0))
    if listen:
        s.listen(0)
        # Fill the backlog, so that later connects wait for ever.
        for _ in range(4):
            c = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            c.setblocking(False)
            c.connect_ex(s.getsockname())
            _unused_sockets.append(c)
    _unused_sockets.append(s)
    return s.getsockname()[1]


def log(line):
    _log.write(line + "\n")
    _log.flush()
    # The same with the time it came, for the session times of benchmarks.
    _timeline.write("%.6f %s\n" % (time.monotonic(), line))
    _timeline.flush()


class FaultyDTPHandler(DTPHandler):
    """Drops everything after half of a chunk has moved, stalls, or moves
    data slowly, when told to."""

    def __init__(self, sock, cmd_channel):
        DTPHandler.__init__(self, sock, cmd_channel)
        self._slow = "slow-data" in faults()
        self._resume = None
        if self._slow:
            # Small steps with a pause after each: slow, but always moving.
            self.ac_in_buffer_size = self.ac_out_buffer_size = 4096

    def _pause(self, n):
        self.del_channel()

        def resume():
            if not self._closed:
                self.add_channel(events=self.ioloop.READ if self.receive else self.ioloop.WRITE)

        rate = fault_arg("slow-data", SLOW_RATE)
        self._resume = self.ioloop.call_later(n / rate, resume, _errback=self.handle_error)

    def recv(self, buffer_size):
        chunk = DTPHandler.recv(self, buffer_size)
        if self._slow and chunk:
            self._pause(len(chunk))
        return chunk

    def close(self):
        if self._resume is not None and not self._resume.cancelled:
            self._resume.cancel()
        DTPHandler.close(self)

    def send(self, data):
        if "drop-mid-transfer" in faults() and len(data) > 1:
            sent = DTPHandler.send(self, data[: len(data) // 2])
            self.cmd_channel.close()
            return sent
        sent = DTPHandler.send(self, data[:4096] if self._slow else data)
        if self._slow and sent:
            self._pause(sent)
        return sent

    def handle_read(self):
        if "stall-data" in faults():
            # Stop reading; the client's data piles up and then waits.
            self.modify_ioloop_events(0)
            return
        if "drop-mid-transfer" in faults():
            try:
                chunk = self.recv(self.ac_in_buffer_size)
            except Exception:
                chunk = b""
            if chunk and self.file_obj is not None:
                self.file_obj.write(chunk[: max(1, len(chunk) // 2)])
                self.file_obj.flush()
            self.cmd_channel.close()
            return
        DTPHandler.handle_read(self)

    handle_read_event = handle_read  # the base class binds the name early


class EndlessProducer:
    """Data for a RETR that never ends."""

    chunk = b"Refresh Rate = 1\r\n" * 4096

    def more(self):
        return self.chunk


class FaultyPassiveDTP(PassiveDTP):
    def create_socket(self, family, type):
        PassiveDTP.create_socket(self, family, type)
        if "slow-data" in faults():
            # A small receive window, set before the client can connect, so
            # that its data is acknowledged only as slowly as it is read.
            self.socket.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)


class FaultyHandler(FTPHandler):
    dtp_handler = FaultyDTPHandler
    passive_dtp = FaultyPassiveDTP
    use_sendfile = False

    def handle(self):
        log("CONNECT")
        if "stall-banner" in faults():
            self.on_connect()
            return
        FTPHandler.handle(self)

    def close(self):
        if not self._closed:
            log("DISCONNECT")
        FTPHandler.close(self)

    def pre_process_command(self, line, cmd, arg):
        log(line)
        if "stop-answering" in faults():
            return
        delay = fault_arg("slow-replies", 0) if "slow-replies" in faults() else 0
        if delay > 0:
            self.ioloop.call_later(delay, self._answer_late, line, cmd, arg)
            return
        FTPHandler.pre_process_command(self, line, cmd, arg)

    def _answer_late(self, line, cmd, arg):
        if not self._closed:
            FTPHandler.pre_process_command(self, line, cmd, arg)

    def _make_epasv(self, extmode=False):
        if extmode and "fail-epsv-data" in faults():
            self.respond("229 Entering extended passive mode (|||%d|)." % unused_port(False))
            return
        FTPHandler._make_epasv(self, extmode)

    def ftp_PASS(self, line):
        if "refuse-login" in faults():
            self.respond("530 Login refused.")
            return
        return FTPHandler.ftp_PASS(self, line)

    def push_dtp_data(self, data, isproducer=False, file=None, cmd=None):
        # A listing or a fetch: the data channel opens, nothing moves.
        if "stall-data" in faults():
            self.respond("150 Data connection open.")
            return
        FTPHandler.push_dtp_data(self, data, isproducer, file, cmd)

    def ftp_STOR(self, file, mode="w"):
        if "refuse-stor" in faults():
            self.respond("550 Storing refused.")
            return
        if "allowed-names" in faults() and not ALLOWED_NAME.match(os.path.basename(file)):
            self.respond("553 File name not allowed.")
            return
        if self.fs.lexists(file):
            if "refuse-overwrite" in faults():
                self.respond("553 File exists.")
                return
            if "auto-rename" in faults():
                n = 1
                while self.fs.lexists("%s.%d" % (file, n)):
                    n += 1
                file = "%s.%d" % (file, n)
        return FTPHandler.ftp_STOR(self, file, mode)

    def ftp_SIZE(self, path):
        if "endless-data" in faults():
            self.respond("502 SIZE not implemented.")
            return
        return FTPHandler.ftp_SIZE(self, path)

    def ftp_RETR(self, file):
        if "endless-data" in faults() and self.fs.isfile(file):
            self.push_dtp_data(EndlessProducer(), isproducer=True, cmd="RETR")
            return file
        return FTPHandler.ftp_RETR(self, file)

    def ftp_DELE(self, path):
        if "refuse-dele" in faults():
            self.respond("550 Deleting refused.")
            return
        return FTPHandler.ftp_DELE(self, path)

    def ftp_RNFR(self, path):
        if "refuse-rename" in faults():
            self.respond("502 Renaming not implemented.")
            return
        return FTPHandler.ftp_RNFR(self, path)

    def ftp_RNTO(self, path):
        if "allowed-names" in faults() and not ALLOWED_NAME.match(os.path.basename(path)):
            self._rnfr = None
            self.respond("553 File name not allowed.")
            return
        if ("refuse-rename-over" in faults() or "refuse-overwrite" in faults()) and \
                self.fs.lexists(path):
            self._rnfr = None
            self.respond("550 Target exists.")
            return
        return FTPHandler.ftp_RNTO(self, path)


def main():
    global CONTROL, _log, _timeline
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--control", required=True)
    parser.add_argument("--lifetime", type=float, default=600)
    parser.add_argument("--port", type=int, default=0, help="0: the kernel picks one")
    args = parser.parse_args()
    CONTROL = args.control
    _log = open(os.path.join(CONTROL, "commands.log"), "a")
    _timeline = open(os.path.join(CONTROL, "timeline.log"), "a")
    logging.basicConfig(level=logging.CRITICAL)
    parent = os.getppid()
    deadline = time.monotonic() + args.lifetime

    if "refuse-connections" in faults() or "hang-connect" in faults():
        port = unused_port("hang-connect" in faults())
        print("PORT %d" % port, flush=True)
        while os.getppid() == parent and time.monotonic() < deadline:
            time.sleep(0.5)
        return

    warnings.filterwarnings("ignore")
    authorizer = DummyAuthorizer()
    authorizer.add_anonymous(args.root, perm="elradfmwMT")
    FaultyHandler.authorizer = authorizer
    FaultyHandler.banner = "test server ready"
    FaultyHandler.passive_ports = None
    server = FTPServer(("127.0.0.1", args.port), FaultyHandler)

    def watch():
        if os.getppid() != parent or time.monotonic() > deadline:
            _log.flush()
            os._exit(0)

    server.ioloop.call_every(0.5, watch)
    print("PORT %d" % server.address[1], flush=True)
    server.serve_forever(handle_exit=False)


if __name__ == "__main__":
    sys.exit(main())
