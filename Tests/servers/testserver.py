"""Base of the HTTP servers that the tests start on 127.0.0.1.

A service script subclasses FaultyHandler, implements handle_service() and calls main():

    class Handler(testserver.FaultyHandler):
        def handle_service(self):
            self.serve_file(path)

    if __name__ == "__main__":
        testserver.main(Handler, add_arguments, configure)

Command line: --port N (0 picks a free port), --log FILE (one line per service request),
--tls CERT KEY (serve HTTPS), --until-stdin-closes (exit when standard input reaches its end: a
launcher that holds the other end of a pipe there takes the server with it when it dies, even by a
crash). Once listening the server prints "PORT <n>" on a line of its own.

Faults are switched for the following requests by POST /__control with a JSON object:
  {"status": 503}                        answer with this status and a short body
  {"hang_up": true}                      close the connection without an answer (a service that
                                         is down behind its address)
  {"drop_after": N}                      send the headers and N body bytes, then close
  {"stall": S}                           wait S seconds before answering
  {"stall": S, "stall_after": N}         wait S seconds after N body bytes
  {"hold": true}                         hold the answer (with "stall_after": N, after N body
                                         bytes) until the next reset, however long that takes
  {"redirect": URL, "redirect_body": T}  answer 302 with Location URL (and body T);
                                         "redirect_status" picks another 3xx
  {"redirect_loop": true}                answer 302 to the requested URL itself
  {"ignore_range": true}                 answer 200 with the whole file despite Range
  {"range_shift": N}                     answer a Range from N bytes further on (an honest
                                         Content-Range that does not start where asked)
  {"range_limit": N}                     answer a Range with at most N bytes (an honest
                                         Content-Range that ends before the file does)
  {"pace": N, "pace_delay": S}           send the body in pieces of N bytes, S seconds apart
                                         (a drip: {"pace": 1, "pace_delay": 10})
  {"header_lines": N}                    add N header lines "X-Filler-<i>: xxx..." to the answer;
                                         "header_line_bytes" sets the length of each value (16),
                                         "header_delay" S sends them one by one, S seconds apart
  {"head_flood": S}                      after the answer's own header lines, send filler lines as
                                         fast as the client takes them for S seconds, then end
                                         the head (a head that never seems to end)
  {"head_drip": S}                       send the filler lines of "header_lines" (1 unless given)
                                         one byte at a time, S seconds apart
  {"chunked": true}                      send the body with "Transfer-Encoding: chunked" (a chunk
                                         per piece) instead of a Content-Length
  {"endless": true}                      answer a file with a chunked body that never ends (the
                                         file, then zeros)
  {"overlong": N}                        announce the file's length, but send the file and N more
                                         bytes, chunked
  {"endless_entries": true}              answer, chunked and without end, a tar archive of empty
                                         files ("empty-<n>") in place of the file
  {"times": N}                           the faults of this object apply to N requests only
  {"only_path": P}                       the faults apply only to requests whose path (without
                                         the query) begins with P; others pass untouched and
                                         do not count against "times"
  {"reset": true}                        clears every fault (alone or before the others)
GET /__log answers the request log: "<method> <path> <range or -> <status>" per line, with the
value of every "key" query parameter written as "***".
"""

import argparse
import json
import os
import re
import ssl
import sys
import tarfile
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

CHUNK = 64 * 1024
FAULT_KEYS = {
    "status", "drop_after", "stall", "stall_after", "redirect", "redirect_body", "redirect_status",
    "redirect_loop", "ignore_range", "range_shift", "range_limit", "pace", "pace_delay", "only_path",
    "header_lines", "header_line_bytes", "header_delay", "head_flood", "head_drip", "chunked", "hang_up",
    "endless", "overlong", "hold", "endless_entries",
}
KEY_VALUE = re.compile(r"(?i)([^&?=;]*key)=[^&#]*")


def hide_keys(text):
    """The text with the value of every "...key=" parameter replaced by ***."""
    return KEY_VALUE.sub(lambda m: m.group(1) + "=***", text)


class Faults:
    """The fault switches and the request log; shared by every request thread."""

    def __init__(self, log_path):
        self._lock = threading.Lock()
        self._reset = threading.Condition(self._lock)
        self._resets = 0
        self._switches = {}
        self._remaining = None
        self._log_path = log_path
        self._log = []

    def update(self, change):
        unknown = set(change) - FAULT_KEYS - {"reset", "times"}
        if unknown:
            raise ValueError("unknown fault switches: " + ", ".join(sorted(unknown)))
        with self._lock:
            if change.get("reset"):
                self._switches = {}
                self._remaining = None
                self._resets += 1
                self._reset.notify_all()
            self._switches.update({k: v for k, v in change.items() if k in FAULT_KEYS})
            if "times" in change:
                self._remaining = int(change["times"])

    def take(self, path):
        """The switches for a request of this path; counts it against "times". A held request
        keeps the number of resets so far ("resets"): the next one releases it."""
        with self._lock:
            if not path.startswith(self._switches.get("only_path", "")):
                return {}
            switches = dict(self._switches, resets=self._resets)
            if self._remaining is not None:
                self._remaining -= 1
                if self._remaining <= 0:
                    self._switches = {}
                    self._remaining = None
            return switches

    def hold(self, resets):
        """Returns when there has been a reset after the first resets."""
        with self._reset:
            self._reset.wait_for(lambda: self._resets != resets)

    def record(self, line):
        with self._lock:
            self._log.append(line)
            if self._log_path:
                with open(self._log_path, "a", encoding="utf-8") as log:
                    log.write(line + "\n")

    def lines(self):
        with self._lock:
            return list(self._log)


class FaultyHandler(BaseHTTPRequestHandler):
    """Answers /__control and /__log itself, service requests through handle_service()."""

    protocol_version = "HTTP/1.1"
    server_version = "GeodriftTestServer/1.0"

    # Set by main().
    faults = None
    options = None

    def handle_service(self):
        self.send_status(404)

    # -- requests --------------------------------------------------------------------------
    def do_GET(self):
        self._dispatch()

    def do_HEAD(self):
        self._dispatch()

    def do_POST(self):
        self._dispatch()

    def _dispatch(self):
        self.url = urlsplit(self.path)
        self.query = parse_qs(self.url.query, keep_blank_values=True)
        self.answered_status = None
        if self.url.path == "/__control" and self.command == "POST":
            return self._control()
        if self.url.path == "/__log" and self.command == "GET":
            body = "".join(line + "\n" for line in self.faults.lines()).encode()
            return self.send_body(200, body, "text/plain; charset=utf-8")
        self.switches = self.faults.take(self.url.path)
        try:
            self._serve_with_faults()
        finally:
            if self.answered_status is None:
                self._record("-")

    def _record(self, status):
        # Recorded as the head goes out, so the line is there before the client has the answer.
        self.faults.record("%s %s %s %s" % (self.command, hide_keys(self.path),
                                            self.headers.get("Range", "-"), status))

    def _control(self):
        length = int(self.headers.get("Content-Length", "0"))
        try:
            change = json.loads(self.rfile.read(length) or b"{}")
            if not isinstance(change, dict):
                raise ValueError("a JSON object is expected")
            self.faults.update(change)
        except ValueError as error:
            return self.send_body(400, (str(error) + "\n").encode(), "text/plain")
        self.send_body(200, b"ok\n", "text/plain")

    def _serve_with_faults(self):
        switches = self.switches
        if "stall_after" not in switches:
            self._stall()
        if switches.get("hang_up"):
            self.close_connection = True
            self.connection.shutdown(2)
            return
        if switches.get("redirect_loop"):
            location = "http%s://%s%s" % ("s" if self.options.tls else "", self.headers.get("Host", ""),
                                          self.path)
            return self.send_redirect(302, location, "")
        if "redirect" in switches:
            return self.send_redirect(int(switches.get("redirect_status", 302)), switches["redirect"],
                                      switches.get("redirect_body", ""))
        if "status" in switches:
            return self.send_status(int(switches["status"]))
        self.handle_service()

    # -- answers ---------------------------------------------------------------------------
    def send_head(self, status, headers):
        self.answered_status = status
        if self.url.path not in ("/__control", "/__log"):
            self._record(status)
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self._send_filler_headers()
        self.end_headers()

    def _send_filler_headers(self):
        switches = getattr(self, "switches", {})
        value = "x" * int(switches.get("header_line_bytes", 16))
        if "head_flood" in switches:
            return self._flood_head(float(switches["head_flood"]), value)
        if "head_drip" in switches:
            return self._drip_head(float(switches["head_drip"]), int(switches.get("header_lines", 1)), value)
        count = int(switches.get("header_lines", 0))
        delay = float(switches.get("header_delay", 0))
        for number in range(count):
            self.send_header("X-Filler-%d" % number, value)
            if delay > 0:
                self.flush_headers()
                self.wfile.flush()
                time.sleep(delay)

    def _flood_head(self, seconds, value):
        self.flush_headers()
        batch = b"".join(b"X-Filler: %s\r\n" % value.encode() for _ in range(1000))
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            self.wfile.write(batch)
            self.wfile.flush()

    def _drip_head(self, delay, count, value):
        self.flush_headers()
        for number in range(count):
            for byte in b"X-Filler-%d: %s\r\n" % (number, value.encode()):
                self.wfile.write(bytes([byte]))
                self.wfile.flush()
                time.sleep(delay)

    def send_body(self, status, body, content_type="application/octet-stream", headers=()):
        self.send_head(status, [("Content-Type", content_type), ("Content-Length", str(len(body)))]
                       + list(headers))
        if self.command != "HEAD":
            self.wfile.write(body)

    def send_status(self, status):
        self.send_body(status, ("%d\n" % status).encode(), "text/plain")

    def send_redirect(self, status, location, body):
        self.send_body(status, body.encode(), "text/plain", [("Location", location)])

    def serve_file(self, path, content_type="application/octet-stream"):
        """Sends the file; "Range: bytes=N-" or "bytes=N-M" gives 206 with Content-Range unless
        ignore_range is on. Honours drop_after and stall_after."""
        size = os.path.getsize(path)
        wanted = self._wanted_range(size)
        if wanted is None:
            return self.send_head(416, [("Content-Range", "bytes */%d" % size), ("Content-Length", "0")])
        start, end, partial = wanted
        if self.switches.get("endless_entries") and self.command != "HEAD":
            return self._serve_endless_entries(content_type)
        if (self.switches.get("endless") or "overlong" in self.switches) and self.command != "HEAD":
            return self._serve_without_end(path, content_type)
        chunked = bool(self.switches.get("chunked")) and self.command != "HEAD"
        headers = [("Content-Type", content_type), ("Accept-Ranges", "bytes"),
                   ("Transfer-Encoding", "chunked") if chunked else ("Content-Length", str(end - start))]
        if partial:
            headers.append(("Content-Range", "bytes %d-%d/%d" % (start, end - 1, size)))
        self.send_head(206 if partial else 200, headers)
        if self.command != "HEAD":
            with open(path, "rb") as content:
                content.seek(start)
                self._stream(content, end - start)

    def _serve_without_end(self, path, content_type):
        """The whole file and what endless or overlong add, in chunks, until done or the client
        hangs up."""
        with open(path, "rb") as content:
            body = content.read()
        headers = [("Content-Type", content_type), ("Transfer-Encoding", "chunked")]
        if "overlong" in self.switches:
            headers.insert(0, ("Content-Length", str(len(body))))
        self.send_head(200, headers)
        self.close_connection = True
        extra = int(self.switches.get("overlong", 0))
        try:
            self._send_chunk(body)
            while self.switches.get("endless") or extra > 0:
                block = bytes(min(CHUNK, extra) if extra > 0 else CHUNK)
                extra -= len(block)
                self._send_chunk(block)
            self.wfile.write(b"0\r\n\r\n")
        except (BrokenPipeError, ConnectionResetError):
            pass

    def _serve_endless_entries(self, content_type):
        """Headers of empty files, one after the other, until the client hangs up."""
        self.send_head(200, [("Content-Type", content_type), ("Transfer-Encoding", "chunked")])
        self.close_connection = True
        number = 0
        try:
            while True:
                batch = []
                for _ in range(128):
                    batch.append(tarfile.TarInfo("empty-%d" % number).tobuf(format=tarfile.USTAR_FORMAT))
                    number += 1
                self._send_chunk(b"".join(batch))
        except (BrokenPipeError, ConnectionResetError):
            pass

    def _send_chunk(self, block):
        if block:
            self.wfile.write(b"%x\r\n" % len(block) + block + b"\r\n")

    def _wanted_range(self, size):
        """(first byte, end, partial) of the answer; None when the range cannot be satisfied."""
        header = self.headers.get("Range")
        match = re.fullmatch(r"bytes=(\d+)-(\d*)", header.strip()) if header else None
        if not match or self.switches.get("ignore_range"):
            return 0, size, False
        start = int(match.group(1)) + int(self.switches.get("range_shift", 0))
        end = min(size, int(match.group(2)) + 1) if match.group(2) else size
        if "range_limit" in self.switches:
            end = min(end, start + int(self.switches["range_limit"]))
        if start >= size or end <= start:
            return None
        return start, end, True

    def _stream(self, content, length):
        chunked = bool(self.switches.get("chunked"))
        drop_after = self.switches.get("drop_after")
        stall_after = self.switches.get("stall_after")
        pace = int(self.switches.get("pace", 0))
        sent = 0
        while sent < length:
            limit = min(length - sent, pace) if pace > 0 else length - sent
            for mark in (drop_after, stall_after):
                if mark is not None and sent < mark:
                    limit = min(limit, mark - sent)
            block = content.read(min(CHUNK, limit))
            if not block:
                break
            if chunked:
                self.wfile.write(b"%x\r\n%s\r\n" % (len(block), block))
            else:
                self.wfile.write(block)
            sent += len(block)
            if pace > 0:
                self.wfile.flush()
                time.sleep(float(self.switches.get("pace_delay", 0)))
            if stall_after is not None and sent == stall_after:
                self.wfile.flush()
                self._stall()
            if drop_after is not None and sent >= drop_after:
                self.wfile.flush()
                self.close_connection = True
                self.connection.shutdown(2)
                return
        if chunked:
            self.wfile.write(b"0\r\n\r\n")

    def _stall(self):
        if self.switches.get("hold"):
            self.faults.hold(self.switches["resets"])
        elif "stall" in self.switches:
            time.sleep(float(self.switches["stall"]))

    def log_message(self, format, *args):
        pass  # the request log above is the record; stderr stays quiet


class QuietServer(ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # Clients that hang up (time-outs, cancelled downloads) are part of the tests.
        if not isinstance(sys.exc_info()[1], (ConnectionError, TimeoutError, ssl.SSLError)):
            super().handle_error(request, client_address)


def _exit_when_stdin_closes():
    while sys.stdin.buffer.read(4096):
        pass
    os._exit(0)


def main(handler_class, add_arguments=None, configure=None):
    """Parses the command line, starts the server and serves until killed."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--log")
    parser.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
    parser.add_argument("--until-stdin-closes", action="store_true")
    if add_arguments:
        add_arguments(parser)
    options = parser.parse_args()
    if configure:
        configure(options)

    handler_class.options = options
    handler_class.faults = Faults(options.log)
    server = QuietServer(("127.0.0.1", options.port), handler_class)
    if options.tls:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(options.tls[0], options.tls[1])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    if options.until_stdin_closes:
        threading.Thread(target=_exit_when_stdin_closes, daemon=True).start()
    sys.stdout.write("PORT %d\n" % server.server_address[1])
    sys.stdout.flush()
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main(FaultyHandler)
