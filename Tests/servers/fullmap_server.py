"""The full-map service for tests.

  --root DIR   the service's documents and archives:
                 DIR/allrelated/<id>.xml, DIR/metadata/<id>.xml, DIR/downloadinfo/<id>.xml,
                 DIR/localedata/<id>/<language>.xml, DIR/maps/<file> (the map archives)
  --key VALUE  the API key that every "/package/..." request must carry (403 otherwise)

GET [<gateway path>]/package/allrelated|metadata|downloadinfo|localedata?id=<id>&key=<key> answers the document
as application/xml; localedata picks the language of "Accept-Language" and answers 406 when there
is no document for it. A missing document gives 404, a missing or unsafe id 400.
GET /maps/<file> answers the archive as application/x-tar with "Range: bytes=N-" resumption.
Faults and the request log: see testserver.py.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import testserver  # noqa: E402

RESOURCES = ("allrelated", "metadata", "downloadinfo", "localedata")


def unsafe(name):
    return not name or name.startswith(".") or "/" in name or "\\" in name or "\0" in name


class FullMapHandler(testserver.FaultyHandler):
    def handle_service(self):
        if self.command not in ("GET", "HEAD"):
            return self.send_status(405)
        parts = self.url.path.strip("/").split("/")
        # Behind a gateway's path ("/cuag/v1/package/metadata"), as the application asks.
        if len(parts) > 2 and parts[-2] == "package":
            parts = parts[-2:]
        if len(parts) == 2 and parts[0] == "maps":
            return self.serve_map(parts[1])
        if len(parts) == 2 and parts[0] == "package" and parts[1] in RESOURCES:
            return self.serve_document(parts[1])
        self.send_status(404)

    def serve_map(self, name):
        path = os.path.join(self.options.root, "maps", name)
        if unsafe(name) or not os.path.isfile(path):
            return self.send_status(404)
        self.serve_file(path, "application/x-tar")

    def serve_document(self, resource):
        if self.query.get("key") != [self.options.key]:
            return self.send_status(403)
        ids = self.query.get("id", [])
        if len(ids) != 1 or unsafe(ids[0]):
            return self.send_status(400)
        folder = os.path.join(self.options.root, resource)
        if resource == "localedata":
            language = self.headers.get("Accept-Language", "").strip()
            if unsafe(language) or not os.path.isdir(os.path.join(folder, ids[0])):
                return self.send_status(404 if not unsafe(language) else 406)
            path = os.path.join(folder, ids[0], language + ".xml")
            if not os.path.isfile(path):
                return self.send_status(406)
        else:
            path = os.path.join(folder, ids[0] + ".xml")
            if not os.path.isfile(path):
                return self.send_status(404)
        self.serve_file(path, "application/xml")


def add_arguments(parser):
    parser.add_argument("--root", required=True)
    parser.add_argument("--key", required=True)


if __name__ == "__main__":
    testserver.main(FullMapHandler, add_arguments)
