#!/usr/bin/python3
"""An FTP server on a slow line, for benchmarks.

Serves one folder to the anonymous user on 127.0.0.1 and a free port, and
moves data no faster than --rate bytes per second in either direction.
Prints "PORT <n>" once it accepts connections. Exits by itself when its
parent process goes away.
"""

import argparse
import logging
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--rate", type=int, required=True, help="bytes per second")
    args = parser.parse_args()
    logging.basicConfig(level=logging.CRITICAL)
    parent = os.getppid()

    class SlowLine(ThrottledDTPHandler):
        read_limit = args.rate
        write_limit = args.rate

    authorizer = DummyAuthorizer()
    authorizer.add_anonymous(args.root, perm="elradfmwMT")
    handler = type("Handler", (FTPHandler,), {})
    handler.authorizer = authorizer
    handler.dtp_handler = SlowLine
    handler.use_sendfile = False
    server = FTPServer(("127.0.0.1", 0), handler)

    def watch():
        if os.getppid() != parent:
            os._exit(0)

    server.ioloop.call_every(0.5, watch)
    print("PORT %d" % server.address[1], flush=True)
    server.serve_forever(handle_exit=False)


if __name__ == "__main__":
    sys.exit(main())
