#!/usr/bin/env python3
"""Writes the service worker of a web build: service_worker.js with the build's files and a name
made of their contents' hash, so every new build is a new worker and a new cache.
    make_service_worker.py TEMPLATE BUILD_DIR FILE..."""
import hashlib
import json
import os
import sys


def main():
    template, build, files = sys.argv[1], sys.argv[2], sys.argv[3:]
    digest = hashlib.sha256()
    for name in files:
        with open(os.path.join(build, name), "rb") as f:
            digest.update(name.encode() + b"\0" + hashlib.sha256(f.read()).digest())
    with open(template, encoding="utf-8") as f:
        text = f.read()
    text = text.replace("@BUILD@", digest.hexdigest()[:16]).replace("@FILES@", json.dumps(files))
    with open(os.path.join(build, "motocity-sw.js"), "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
