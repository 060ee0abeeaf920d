#!/usr/bin/python3
"""Serves a folder on 127.0.0.1, printing its address once the port is the server's.

  serve_folder.py FOLDER PORT [--or-next]

With --or-next a busy port gives way to the next free one of the 20 after it; without, a
busy port ends the server with a plain word on how to choose another."""
import argparse
import functools
import http.server
import sys

TRIES = 20


def main():
    parser = argparse.ArgumentParser(description="Serves a folder on 127.0.0.1.")
    parser.add_argument("folder")
    parser.add_argument("port", type=int)
    parser.add_argument("--or-next", action="store_true",
                        help="take the next free port when this one is busy")
    options = parser.parse_args()
    handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=options.folder)
    handler.log_message = lambda *args: None
    ports = range(options.port, options.port + (TRIES if options.or_next else 1))
    for port in ports:
        try:
            server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
            break
        except OSError:
            continue
    else:
        if options.or_next:
            print(f"zORV: ports {ports[0]} to {ports[-1]} are all busy; choose another, "
                  f"for example PORT=9000 ./run-web.sh", file=sys.stderr)
        else:
            print(f"zORV: port {options.port} is busy; choose another, for example "
                  f"PORT={options.port + 1} ./run-web.sh", file=sys.stderr)
        return 1
    if port != options.port:
        print(f"zORV: port {options.port} is busy, so the page is served on {port}")
    print(f"zORV: http://127.0.0.1:{port}/ (Ctrl+C stops the server)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
