#!/usr/bin/env python3
"""Many runs of the tool storing into one archive at the same time lose nothing.

WORKERS workers each store ENTRIES_EACH distinct files (every tenth a small BMP, which takes
the picture route) into one archive, one run per file, all at once. A run that reports the
sharing failure (another run holds the archive) is run again, as a user would drop the file
again. Afterwards every entry is there once, the table is sorted, every entry extracts to its
data, no run reported success for an entry that is missing, and no journal, private or
other stray file is left in the folder.

    parallel_stores.py TOOL LISTING_TOOL [--workers N] [--entries-each N]
"""

import argparse
import concurrent.futures
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import time

TOOL_NAME = "h3bitmap"
ARCHIVE = TOOL_NAME + ".lod"
# What the tool says when another process holds the archive: the POSIX seam's text for EBUSY.
SHARING_FAILURE = "Device or resource busy"
RUN_TIMEOUT_SECONDS = 60
# A file refused this long keeps its refusal as the result: the archive is held by a run that
# never lets go.
REFUSED_FOR_AT_MOST_SECONDS = 300


def bmp_of(seed):
    """A 3 x 2 24-bit bottom-up BMP whose pixels depend on the seed."""
    width, height = 3, 2
    stride = (width * 3 + 3) & ~3
    pixels = bytearray()
    for y in range(height):
        row = bytes((seed * 7 + y * 31 + i * 13) % 256 for i in range(width * 3))
        pixels += row + bytes(stride - len(row))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 0, 0, 0, 0)
    return b"BM" + struct.pack("<IHHI", 54 + len(pixels), 0, 0, 54) + info + bytes(pixels)


def bmp_pixels(data):
    """The pixel rows of a 24-bit BMP, bottom row first, without row padding."""
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    stride = (width * 3 + 3) & ~3
    rows = [data[offset + y * stride:offset + y * stride + width * 3] for y in range(abs(height))]
    return rows if height > 0 else rows[::-1]


def inputs_of(worker, count):
    """(input file name, entry name, content) of one worker's files."""
    for i in range(count):
        stem = "w%de%03d" % (worker, i)
        if i % 10 == 0:
            yield stem + ".bmp", stem + ".pcx", bmp_of(worker * 1000 + i)
        else:
            yield stem + ".txt", stem + ".txt", ("entry %s of worker %d\r\n" % (stem, worker)).encode() * (i % 7 + 1)


def store(folder, input_name, tries):
    """Runs the tool until the store is not refused for sharing, backing off a random while
    between runs; returns the last run's exit code and message."""
    deadline = time.monotonic() + REFUSED_FOR_AT_MOST_SECONDS
    attempt = 0
    while True:
        tries.append(input_name)
        result = subprocess.run(["./" + TOOL_NAME, "/Silent", input_name], cwd=folder, capture_output=True,
                                timeout=RUN_TIMEOUT_SECONDS)
        message = (result.stdout + result.stderr).decode(errors="replace").strip()
        if result.returncode != 0 or SHARING_FAILURE not in message or time.monotonic() > deadline:
            return result.returncode, message
        attempt += 1
        time.sleep(random.uniform(0.002, 0.01) * min(attempt, 8))


def run_worker(folder, worker, count, tries):
    failures = []
    for input_name, entry, _ in inputs_of(worker, count):
        code, message = store(folder, input_name, tries)
        if code != 0 or message:
            failures.append("%s: exit %d, %r" % (input_name, code, message))
    return failures


def table_names(archive):
    with open(archive, "rb") as f:
        data = f.read()
    count = struct.unpack_from("<i", data, 8)[0]
    return [data[92 + 32 * i:92 + 32 * i + 16].split(b"\0")[0].decode() for i in range(count)]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tool")
    parser.add_argument("listing_tool")
    parser.add_argument("--workers", type=int, default=8)
    parser.add_argument("--entries-each", type=int, default=500)
    options = parser.parse_args()
    listing_tool = os.path.abspath(options.listing_tool)

    problems = []
    with tempfile.TemporaryDirectory(prefix="parallel-stores-") as folder:
        shutil.copy(options.tool, os.path.join(folder, TOOL_NAME))
        expected = {}
        for worker in range(options.workers):
            for input_name, entry, content in inputs_of(worker, options.entries_each):
                with open(os.path.join(folder, input_name), "wb") as f:
                    f.write(content)
                expected[entry] = content
        before = set(os.listdir(folder))

        started = time.monotonic()
        tries = []
        with concurrent.futures.ThreadPoolExecutor(options.workers) as pool:
            runs = [pool.submit(run_worker, folder, w, options.entries_each, tries) for w in range(options.workers)]
            for run in runs:
                problems += run.result()
        print("%d stores by %d workers in %.1f s, %d runs refused for sharing and run again" %
              (len(expected), options.workers, time.monotonic() - started, len(tries) - len(expected)))

        names = table_names(os.path.join(folder, ARCHIVE))
        if len(names) != len(set(n.lower() for n in names)):
            problems.append("the table holds a name twice")
        if names != sorted(names, key=lambda n: n.lower().encode()):
            problems.append("the table is not sorted")
        missing = sorted(set(expected) - set(names))
        if missing:
            problems.append("%d stored entries are missing, e.g. %s" % (len(missing), missing[:5]))
        if set(names) - set(expected):
            problems.append("entries nobody stored: %s" % sorted(set(names) - set(expected))[:5])

        out = os.path.join(folder, "out")
        listing = subprocess.run([listing_tool, "extract", ARCHIVE, "--into", "out"], cwd=folder,
                                 capture_output=True, timeout=300)
        if listing.returncode != 0:
            problems.append("extracting failed: %r" % listing.stderr.decode(errors="replace")[:500])
        else:
            for entry, content in sorted(expected.items()):
                if entry.endswith(".pcx"):
                    path = os.path.join(out, entry[:-4] + ".bmp")
                    same = os.path.exists(path) and bmp_pixels(open(path, "rb").read()) == bmp_pixels(content)
                else:
                    path = os.path.join(out, entry)
                    same = os.path.exists(path) and open(path, "rb").read() == content
                if not same:
                    problems.append("%s does not extract to its data" % entry)

        stray = set(os.listdir(folder)) - before - {ARCHIVE, "out"}
        if stray:
            problems.append("files left behind: %s" % sorted(stray))

    for problem in problems[:40]:
        print("FAIL", problem)
    if not problems:
        print("ok: every entry is there once, sorted, with its data, and nothing is left behind")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
