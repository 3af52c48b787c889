#!/usr/bin/env python3
"""The engine compiles with NDEBUG defined, as the RelWithDebInfo and MinSizeRel builds define it (the test and
Release builds do not): each source whose text, or that of an engine header it includes, speaks of assertions or
NDEBUG is compiled again from the build's compile database as a syntax check with -DNDEBUG.
Usage: ndebug_build_test.py <build folder> <source folder>"""
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys

SENSITIVE = re.compile(r"\bassert\b|NDEBUG|__assert|<cassert>|<assert\.h>")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def depends_on_ndebug(path, src):
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    if SENSITIVE.search(text):
        return True
    for name in INCLUDE.findall(text):
        header = os.path.join(src, name)
        if os.path.isfile(header):
            with open(header, encoding="utf-8", errors="replace") as f:
                if SENSITIVE.search(f.read()):
                    return True
    return False


def check_command(entry):
    args = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    if os.path.basename(args[0]) == "ccache":
        args = args[1:]
    kept = []
    skip = False
    for arg in args:
        if skip:
            skip = False
            continue
        if arg in ("-o", "-MT", "-MF", "-MQ"):
            skip = True
            continue
        if arg in ("-MD", "-MMD"):
            continue
        kept.append(arg)
    kept += ["-fsyntax-only", "-DNDEBUG"]
    result = subprocess.run(kept, cwd=entry["directory"], capture_output=True, text=True)
    return entry["file"], result.returncode, result.stderr


def main():
    build, source = sys.argv[1], os.path.realpath(sys.argv[2])
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)
    sources = os.path.join(source, "src") + os.sep
    entries = [e for e in entries if os.path.realpath(os.path.join(e["directory"], e["file"])).startswith(sources)]
    entries = [e for e in entries if depends_on_ndebug(os.path.join(e["directory"], e["file"]), sources)]
    if not entries:
        print("no engine sources in the compile database")
        return 1
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        for name, code, errors in pool.map(check_command, entries):
            if code != 0:
                failed += 1
                print(f"{name}: does not compile with NDEBUG\n{errors}")
    print(f"{len(entries)} sources checked with NDEBUG, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
