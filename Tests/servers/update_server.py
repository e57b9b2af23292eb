"""The update service for tests: GET <any path>?key=<key>&uri=<relative path> answers the file
<root>/<relative path>.

  --root DIR   the mirror folder
  --key VALUE  the access key that every request must carry (403 otherwise)

A uri that is missing, empty, absolute, or holds ".." or a backslash is refused with 400;
a file that does not exist gives 404. Faults and the request log: see testserver.py; this service
adds a filter:
  {"only_uri": S}         the faults that act on the answer's body (drop_after, stall_after, pace,
                          endless, overlong) apply only to uris that end with S
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import testserver  # noqa: E402

testserver.FAULT_KEYS.update({"only_uri"})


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
        self.serve_file(path)


def add_arguments(parser):
    parser.add_argument("--root", required=True)
    parser.add_argument("--key", required=True)


if __name__ == "__main__":
    testserver.main(UpdateHandler, add_arguments)
