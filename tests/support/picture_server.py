"""A small HTTP server for the picture download tests, on 127.0.0.1 only.

Usage: picture_server.py DIR
Serves the files of DIR and a few made-up answers; prints its port on the first line of
standard output and stops when its standard input closes (so it never outlives its test).

  /files/NAME           the file, with its length
  /stream/NAME          the file without a length (the end of the connection ends it)
  /slow                 answers nothing for 30 s
  /hold/MS/NAME         the file after MS milliseconds
  /redirect/N/NAME      N redirects, then the file
  /to-file              a redirect to a file: address
  /stats                "most=K": the most /hold requests that were held at once
  anything else         404
"""
import http.server
import os
import sys
import threading
import time

ROOT = sys.argv[1]
lock = threading.Lock()
in_progress = 0
most = 0


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def send_file(self, name, with_length=True):
        path = os.path.join(ROOT, os.path.basename(name))
        if not os.path.isfile(path):
            self.send_error(404)
            return
        with open(path, "rb") as f:
            data = f.read()
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if with_length:
            self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        try:
            self.wfile.write(data)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def redirect(self, where):
        self.send_response(302)
        self.send_header("Location", where)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def do_GET(self):
        self.answer(self.path.split("/")[1:])

    def hold(self, ms):
        # Counted only while held, and released before the answer goes out: a client
        # cannot start its next request before this one has stopped counting.
        global in_progress, most
        with lock:
            in_progress += 1
            most = max(most, in_progress)
        time.sleep(ms / 1000.0)
        with lock:
            in_progress -= 1

    def answer(self, parts):
        if parts[0] == "files" and len(parts) == 2:
            self.send_file(parts[1])
        elif parts[0] == "stream" and len(parts) == 2:
            self.send_file(parts[1], with_length=False)
        elif parts[0] == "slow":
            time.sleep(30)
        elif parts[0] == "hold" and len(parts) == 3:
            self.hold(int(parts[1]))
            self.send_file(parts[2])
        elif parts[0] == "redirect" and len(parts) == 3:
            n = int(parts[1])
            self.redirect("/files/" + parts[2] if n <= 1 else "/redirect/%d/%s" % (n - 1, parts[2]))
        elif parts[0] == "to-file":
            self.redirect("file:///etc/hostname")
        elif parts[0] == "stats":
            body = ("most=%d" % most).encode()
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
        else:
            self.send_error(404)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True


def main():
    server = Server(("127.0.0.1", 0), Handler)
    print(server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdin.read()  # until the test closes it, or dies
    os._exit(0)


main()
