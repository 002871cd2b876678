#!/usr/bin/env python3
"""Serves the browser build's folder on the loopback address (127.0.0.1 only).

Usage: serve.py DIR [--port N]   (port 0, the default, takes a free one)
Prints "http://127.0.0.1:PORT/" once the server listens. Files and folders whose names start with
a dot (the build's own work folders) are not served.
"""
import argparse
import functools
import http.server
import os
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream",
                             ".json": "application/json"})

    def send_head(self):
        path = self.path.split("?", 1)[0].split("#", 1)[0]
        if any(part.startswith(".") for part in path.split("/") if part):
            self.send_error(404)
            return None
        return super().send_head()

    def end_headers(self):
        # Every load asks again, so a rebuilt game is never mixed with an old one.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, fmt, *args):
        if os.environ.get("LUMIRROW_SERVE_LOG"):
            super().log_message(fmt, *args)


def main():
    ap = argparse.ArgumentParser(description="Serve the browser build on 127.0.0.1")
    ap.add_argument("folder")
    ap.add_argument("--port", type=int, default=0)
    args = ap.parse_args()
    if not os.path.isfile(os.path.join(args.folder, "index.html")):
        sys.exit("web-serve: %s has no index.html (run ./scripts/web-build first)" % args.folder)
    handler = functools.partial(Handler, directory=os.path.abspath(args.folder))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler)
    print("http://127.0.0.1:%d/" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
