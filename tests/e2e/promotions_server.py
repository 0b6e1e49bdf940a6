#!/usr/bin/env python3
"""A stand-in promotions web service for the end-to-end run: serves the three
feeds and their pictures on 127.0.0.1 (an ephemeral port, written to PORT_FILE)
and stops by itself after LIFETIME seconds.

    promotions_server.py PORT_FILE LIFETIME
"""
import http.server
import json
import struct
import sys
import threading
import zlib


def png(width, height, rgb):
    raw = b"".join(b"\x00" + bytes(rgb) * width for _ in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw))
            + chunk(b"IEND", b""))


def routes(base):
    files = {"/poster.png": png(950, 700, (40, 120, 200)), "/featured.png": png(51, 51, (230, 60, 60))}
    games = []
    for i in range(16):
        files["/icon%d.png" % i] = png(100, 100, (20 * i % 255, 180, 90))
        games.append({"icon": base + "/icon%d.png" % i, "ituneslink": "https://store.example.com/game%d" % i,
                      "appname": "Game %d" % (i + 1)})
    banner = {"banner%d" % n: [{"bannerlandscape": base + "/poster.png", "bannerportrait": base + "/poster.png",
                                "ituneslink": "https://store.example.com/poster%d" % n}] for n in range(1, 6)}
    files["/webservice/api/banner/29"] = json.dumps(banner).encode()
    files["/webservice/api/moregames/29"] = json.dumps({"moregame": games}).encode()
    files["/webservice/api/singlegame/29"] = json.dumps(
        {"singlegame": [{"icon": base + "/featured.png", "ituneslink": "https://store.example.com/featured"}]}).encode()
    return files


class Handler(http.server.BaseHTTPRequestHandler):
    files = {}

    def do_GET(self):
        body = self.files.get(self.path)
        try:
            self.send_response(200 if body is not None else 404)
            self.send_header("Content-Length", str(len(body or b"")))
            self.end_headers()
            self.wfile.write(body or b"")
        except (BrokenPipeError, ConnectionResetError):
            pass  # the game went away mid-answer (its run ended)

    def log_message(self, *args):
        pass


def main(argv):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    port = server.server_address[1]
    Handler.files = routes("http://127.0.0.1:%d" % port)
    with open(argv[1], "w") as f:
        f.write(str(port))
    threading.Timer(float(argv[2]), server.shutdown).start()
    server.serve_forever()


if __name__ == "__main__":
    main(sys.argv)
