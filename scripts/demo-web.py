#!/usr/bin/python3
"""The demo service's web pages, on 127.0.0.1: the home page the program's
link shows, and a stand-in for the sign-up page that enrolment opens, which
shows the temporary login and password it was given. Each request is
appended to --log. Exits when its parent goes away."""

import argparse
import html
import os
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

LOG = None


class Pages(BaseHTTPRequestHandler):
    def do_GET(self):
        url = urlsplit(self.path)
        with open(LOG, "a") as log:
            log.write("GET %s\n" % self.path)
        if url.path == "/newuser.asp":
            query = parse_qs(url.query, keep_blank_values=True)
            zone = query.get("ZoneName", [""])[0]
            password = query.get("Password", [""])[0]
            body = ("<h1>Corvalen sign-up (demo)</h1><p>Temporary login: <b>%s</b><br>"
                    "Temporary password: <b>%s</b></p><p>On the real service you would now "
                    "choose your login name and password.</p>"
                    % (html.escape(zone), html.escape(password)))
        elif url.path == "/":
            body = "<h1>Corvalen (demo service)</h1><p>Pictures land in demo-work/server.</p>"
        else:
            self.send_error(404)
            return
        data = ("<!DOCTYPE html><meta charset=utf-8><title>Corvalen demo</title>" + body).encode()
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def log_message(self, *args):
        pass


def main():
    global LOG
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--log", required=True)
    args = parser.parse_args()
    LOG = args.log
    server = ThreadingHTTPServer(("127.0.0.1", args.port), Pages)
    parent = os.getppid()

    def watch():
        while os.getppid() == parent:
            time.sleep(0.5)
        os._exit(0)

    threading.Thread(target=watch, daemon=True).start()
    print("PORT %d" % args.port, flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
