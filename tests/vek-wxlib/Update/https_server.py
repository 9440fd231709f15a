#!/usr/bin/env python3
# A small HTTPS server for the downloader's tests: serves the files of a folder and a few
# routes that misbehave. Prints its port on the first line once it listens.
#   https_server.py CERT KEY FOLDER
import http.server
import os
import ssl
import sys

cert, key, folder = sys.argv[1:4]


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        path = self.path.split("?")[0]
        if path == "/truncated.bin":
            # Announces 1000 bytes, sends 10 and hangs up.
            self.send_response(200)
            self.send_header("Content-Length", "1000")
            self.end_headers()
            self.wfile.write(b"0123456789")
            self.wfile.flush()
            self.close_connection = True
            return
        if path == "/redirect-http.bin":
            self.send_response(302)
            self.send_header("Location", "http://127.0.0.1:1/plain.bin")
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        name = os.path.join(folder, os.path.basename(path).replace("%20", " "))
        if not os.path.isfile(name):
            body = b"not here"
            self.send_response(404)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        data = open(name, "rb").read()
        self.send_response(200)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
