"""The update service for tests: GET <any path>?key=<key>&uri=<relative path> answers the file
<root>/<relative path>.

  --root DIR   the mirror folder
  --key VALUE  the access key that every request must carry (403 otherwise)

A uri that is missing, empty, absolute, or holds ".." or a backslash is refused with 400;
a file that does not exist gives 404. Faults and the request log: see testserver.py; this service
adds two faults of a hostile service and a filter:
  {"endless": true}       answer 200 with a chunked body that never ends (the file, then zeros)
  {"overlong": N}         announce the file's length, but send the file and N more bytes, chunked
  {"only_uri": S}         the faults that act on the answer's body (drop_after, stall_after, pace,
                          endless, overlong) apply only to uris that end with S
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import testserver  # noqa: E402

testserver.FAULT_KEYS.update({"endless", "overlong", "only_uri"})


def unsafe(uri):
    return not uri or uri.startswith("/") or ".." in uri or "\\" in uri or "\0" in uri


class UpdateHandler(testserver.FaultyHandler):
    def handle_service(self):
        if self.command not in ("GET", "HEAD"):
            return self.send_status(405)
        if self.query.get("key") != [self.options.key]:
            return self.send_status(403)
        uri = self.query.get("uri", [""])
        if len(uri) != 1 or unsafe(uri[0]):
            return self.send_status(400)
        path = os.path.join(self.options.root, uri[0])
        if not os.path.isfile(path):
            return self.send_status(404)
        if not uri[0].endswith(self.switches.get("only_uri", "")):
            self.switches = {}
        if self.switches.get("endless") or "overlong" in self.switches:
            return self.serve_chunked(path)
        self.serve_file(path)

    def serve_chunked(self, path):
        """The file and what the fault adds, in chunks, until done or the client hangs up."""
        with open(path, "rb") as content:
            body = content.read()
        headers = [("Content-Type", "application/octet-stream"), ("Transfer-Encoding", "chunked")]
        if "overlong" in self.switches:
            headers.insert(0, ("Content-Length", str(len(body))))
        self.send_head(200, headers)
        self.close_connection = True
        extra = int(self.switches.get("overlong", 0))
        try:
            self._send_chunk(body)
            while self.switches.get("endless") or extra > 0:
                block = bytes(min(testserver.CHUNK, extra) if extra > 0 else testserver.CHUNK)
                extra -= len(block)
                self._send_chunk(block)
            self.wfile.write(b"0\r\n\r\n")
        except (BrokenPipeError, ConnectionResetError):
            pass

    def _send_chunk(self, block):
        if block:
            self.wfile.write(b"%x\r\n" % len(block) + block + b"\r\n")


def add_arguments(parser):
    parser.add_argument("--root", required=True)
    parser.add_argument("--key", required=True)


if __name__ == "__main__":
    testserver.main(UpdateHandler, add_arguments)
