#!/usr/bin/env python3
"""scripts/serve-web against requests no browser sends: each one answered with a status, and the server
still serving afterwards.  serve_web_test.py SERVE_WEB"""
import socket
import subprocess
import sys

server = subprocess.Popen([sys.argv[1], "0"], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
try:
    url = server.stdout.readline()
    port = int(url.split("127.0.0.1:")[1].split("/")[0])

    def status(request):
        with socket.create_connection(("127.0.0.1", port), timeout=10) as s:
            s.sendall(request)
            answer = s.recv(4096)
        return answer.split(b" ", 2)[1].decode() if answer.startswith(b"HTTP/") else "no answer"

    failures = 0
    for name, request, expected in [
        ("a NUL byte in the path", b"GET /motocity\x00.html HTTP/1.0\r\n\r\n", "400"),
        ("a NUL byte in the query", b"GET /motocity.html?a\x00b HTTP/1.0\r\n\r\n", "400"),
        ("a path out of the folder", b"GET /../../etc/passwd HTTP/1.0\r\n\r\n", "404"),
    ]:
        got = status(request)
        if got != expected:
            print(f"FAILED: {name}: {got}, expected {expected}")
            failures += 1
    if server.poll() is not None:
        print("FAILED: the server stopped")
        failures += 1
finally:
    server.kill()
    _, errors = server.communicate()
if "Traceback" in errors:
    print("FAILED: a traceback:\n" + errors)
    failures += 1
print(f"{failures} serve-web checks failed" if failures else "serve-web answers every request")
sys.exit(1 if failures else 0)
