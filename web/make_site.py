#!/usr/bin/env python3
"""Puts the browser build's site together: the page, the game's files, the icons painted
by the game's art code (the icon tool runs under node), the web app manifest and the
service worker with this build's version and file list. Also writes sizes.json: each
file's size as served and gzipped."""
import argparse
import gzip
import hashlib
import json
import os
import shutil
import subprocess
import sys

GAME_FILES = ["hooprush.js", "hooprush.wasm", "hooprush.data"]
ICONS = [(192, "icon-192.png"), (512, "icon-512.png")]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--page", required=True, help="web/site: the page's own files")
    ap.add_argument("--build", required=True, help="where hooprush.js and its files are")
    ap.add_argument("--icon-tool", required=True, help="the icon painter (a node .js)")
    ap.add_argument("--out", required=True)
    a = ap.parse_args()

    os.makedirs(a.out, exist_ok=True)
    files = []
    for name in sorted(os.listdir(a.page)):
        if name == "sw.js":
            continue
        shutil.copyfile(os.path.join(a.page, name), os.path.join(a.out, name))
        files.append(name)
    for name in GAME_FILES:
        shutil.copyfile(os.path.join(a.build, name), os.path.join(a.out, name))
        files.append(name)

    env = dict(os.environ, NODE_PATH="/usr/share/nodejs", NODE_OPTIONS="--no-experimental-fetch")
    icon_args = ["%d:%s" % (size, os.path.join(a.out, name)) for size, name in ICONS]
    r = subprocess.run(["node", a.icon_tool] + icon_args, env=env)
    if r.returncode != 0:
        sys.exit("make_site: the icon painter failed (%d)" % r.returncode)
    files += [name for _, name in ICONS]

    digest = hashlib.sha256()
    sizes = {}
    for name in sorted(files):
        with open(os.path.join(a.out, name), "rb") as f:
            data = f.read()
        digest.update(name.encode() + b"\0" + data)
        sizes[name] = {"bytes": len(data), "gzip": len(gzip.compress(data, 9))}
    with open(os.path.join(a.page, "sw.js")) as f:
        sw = f.read()
    sw = sw.replace("@VERSION@", digest.hexdigest()[:16])
    sw = sw.replace("@FILES@", json.dumps(["./"] + sorted(files)))
    with open(os.path.join(a.out, "sw.js"), "w") as f:
        f.write(sw)
    sizes["sw.js"] = {"bytes": len(sw.encode()), "gzip": len(gzip.compress(sw.encode(), 9))}
    total = {"bytes": sum(s["bytes"] for s in sizes.values()),
             "gzip": sum(s["gzip"] for s in sizes.values())}
    with open(os.path.join(a.out, "sizes.json"), "w") as f:
        json.dump({"files": sizes, "total": total}, f, indent=1)
    print("site: %d files, %.2f MB, %.2f MB gzipped" %
          (len(sizes), total["bytes"] / 1e6, total["gzip"] / 1e6))


if __name__ == "__main__":
    main()
