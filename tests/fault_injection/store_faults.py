#!/usr/bin/env python3
"""Stores that fail or die half way must leave every entry whole.

Traces the write-side system calls of one store with strace, then replays the store once for
each of them with that call failing (ENOSPC, then EIO) and once with the tool killed just
before it; where the store lengthens the file, once more with a file-size limit that stops a
write part way. After each, the next run (a store of a small sentinel file, and separately a
listing first) must find every entry exactly as it was before the store or exactly as it is
after it, the sentinel stored, and no journal or other file left behind. A store that replaces
an entry backs it up first, so its calls include the backup's: every file in the backup folder
must then be a whole backup, never part of one.

The companion tool's own writes (remove, compact) are broken the same way, and so is the import
of an object package: its three entries and the line it adds to the object list file must be
all as before or all as after.

    store_faults.py TOOL LISTING_TOOL [SCENARIO...]

The archive reader here is written from the file layout alone, so that the checks do not
share a mistake with the tool's own reader.
"""

import argparse
import concurrent.futures
import os
import random
import re
import resource
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import zlib

TIMEOUT_SECONDS = 60
TOOL_NAME = "h3bitmap"
ARCHIVE = TOOL_NAME + ".lod"
SENTINEL = "zz.txt"
SENTINEL_DATA = b"sentinel\n"
TEXT_TYPE = 2
BACKUP_FOLDER = ARCHIVE + " Backup"
OBJECT_LIST_FOLDER = "Tarnvale"
OBJECT_LIST = os.path.join(OBJECT_LIST_FOLDER, "Objects", "Baleworth.txt")
OBJECT_LIST_HEADER = b"Object String\tPos\tRandom\r\n1\r\n"
# A backup is written whole under a private name, then given its own; a kill between the two
# steps can leave the private file, never a partial backup.
PRIVATE_FILE = re.compile(r"^\.baleworth-.*\.new$")

SIGNATURE = b"LOD\0"
HEADER_BYTES = 92
RECORD_BYTES = 32
EMPTY_ARCHIVE_BYTES = 320092

FAULTS = ("ENOSPC", "EIO", "KILL")

LISTING_TOOL = None  # the companion tool, an absolute path (set by main)

# Calls that change files. Opens count only when they open for writing, and writes only when
# they go to a file (strace -y names it): the standard streams carry messages, and the
# sanitizers write to pipes of their own. "?" keeps strace quiet about names this
# architecture lacks (open, creat, rename on some).
WRITE_CALLS = (
    "write", "pwrite64", "writev", "pwritev", "pwritev2", "ftruncate", "truncate", "fallocate",
    "unlink", "unlinkat", "link", "linkat", "rename", "renameat", "renameat2", "mkdir", "mkdirat",
    "open", "openat", "creat", "fsync", "fdatasync", "copy_file_range", "sendfile",
)
OPEN_CALLS = ("open", "openat")
STREAM_WRITE_CALLS = ("write", "writev", "pwrite64", "pwritev", "pwritev2")
WRITE_OPEN_FLAGS = re.compile(r"\bO_(WRONLY|RDWR|CREAT|TMPFILE)\b")
FILE_DESCRIPTOR = re.compile(r"^\d+<(/[^>]*)>")
TRACE_LINE = re.compile(r"^(?:(\d+) +)?(?:<\.\.\. (\w+) resumed>.*|(\w+)\((.*))$")
QUOTED = re.compile(r'"(?:[^"\\]|\\.)*"(?:\.\.\.)?')


class Failure(Exception):
    """A check that did not hold; the message says what was seen."""


# --- The archive, read from its bytes -----------------------------------------------------

class Entry:
    def __init__(self, name, offset, size, entry_type, packed, stored):
        self.name = name
        self.offset = offset
        self.size = size
        self.type = entry_type
        self.packed = packed
        self.stored = stored

    def identity(self):
        return (self.name, self.type, self.size, self.packed, self.stored)


class Archive:
    def __init__(self, length, version, reserved, entries):
        self.length = length
        self.version = version
        self.reserved = reserved
        self.entries = entries

    def by_name(self):
        return {folded(e.name): e for e in self.entries}

    def data_start(self):
        return min((e.offset for e in self.entries), default=EMPTY_ARCHIVE_BYTES)


def folded(name):
    # bytes.lower() folds A..Z only, as the archive's name order does.
    return name.lower()


def parse_archive(data):
    """The archive in `data`, with every invariant checked; Failure says which one broke."""
    if len(data) < HEADER_BYTES:
        raise Failure(f"the archive is {len(data)} bytes, shorter than its header")
    signature, version, count = struct.unpack_from("<4sii", data, 0)
    if signature != SIGNATURE:
        raise Failure(f"bad signature {signature!r}")
    table_end = HEADER_BYTES + count * RECORD_BYTES
    if count < 0 or table_end > len(data):
        raise Failure(f"count {count} does not fit in {len(data)} bytes")
    entries = []
    for index in range(count):
        raw_name, offset, size, entry_type, packed = struct.unpack_from(
            "<16siiii", data, HEADER_BYTES + index * RECORD_BYTES)
        name = raw_name.split(b"\0", 1)[0]
        if not name:
            raise Failure(f"record {index} of {count} has no name")
        stored_length = packed if packed != 0 else size
        if stored_length < 0 or offset < table_end or offset + stored_length > len(data):
            raise Failure(f"{show(name)}: stored bytes [{offset}, +{stored_length}) lie outside "
                          f"the data area [{table_end}, {len(data)})")
        stored = data[offset:offset + stored_length]
        if packed != 0:
            try:
                inflated = zlib.decompress(stored)
            except zlib.error as error:
                raise Failure(f"{show(name)}: stored bytes do not inflate: {error}") from None
            if len(inflated) != size:
                raise Failure(f"{show(name)}: inflates to {len(inflated)} bytes, size says {size}")
        if entries and folded(entries[-1].name) >= folded(name):
            raise Failure(f"table not sorted or not unique at record {index}: "
                          f"{show(entries[-1].name)} then {show(name)}")
        entries.append(Entry(name, offset, size, entry_type, packed, stored))
    return Archive(len(data), version, data[12:HEADER_BYTES], entries)


def read_archive(folder):
    """The folder's archive, or None when there is none."""
    path = os.path.join(folder, ARCHIVE)
    if not os.path.exists(path):
        return None
    with open(path, "rb") as file:
        return parse_archive(file.read())


def show(name):
    return repr(name.decode("latin-1"))


def entry_difference(got, want):
    notes = []
    for field in ("name", "type", "size", "packed"):
        if getattr(got, field) != getattr(want, field):
            notes.append(f"{field} {getattr(got, field)!r} (expected {getattr(want, field)!r})")
    if got.stored != want.stored:
        if len(got.stored) != len(want.stored):
            notes.append(f"{len(got.stored)} stored bytes (expected {len(want.stored)})")
        else:
            differing = [i for i, (a, b) in enumerate(zip(got.stored, want.stored)) if a != b]
            notes.append(f"{len(differing)} of {len(got.stored)} stored bytes differ, "
                         f"from byte {differing[0]} to {differing[-1]}")
    return ", ".join(notes)


def state_difference(got, want):
    """What separates two {folded name: entry} states, for a failure message."""
    notes = [f"{show(want[k].name)} lost" for k in sorted(want.keys() - got.keys())]
    notes += [f"{show(got[k].name)} extra" for k in sorted(got.keys() - want.keys())]
    notes += [f"{show(got[k].name)}: {entry_difference(got[k], want[k])}"
              for k in sorted(got.keys() & want.keys())
              if got[k].identity() != want[k].identity()]
    return "; ".join(notes)


def same_state(got, want):
    return got.keys() == want.keys() and all(got[k].identity() == want[k].identity() for k in got)


# --- Processes ----------------------------------------------------------------------------

def run(command, folder, environment=None, limits=None):
    """(exit status, stdout, stderr); a negative status is the signal that ended it. A run
    that outlives the time limit is killed with everything it started and fails the check."""
    process = subprocess.Popen(command, cwd=folder, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, start_new_session=True, env=environment,
                               preexec_fn=limits)
    try:
        out, err = process.communicate(timeout=TIMEOUT_SECONDS)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.communicate()
        raise Failure(f"{' '.join(command)} still running after {TIMEOUT_SECONDS} s") from None
    return process.returncode, out.decode("latin-1"), err.decode("latin-1")


def store(folder, input_name, switches=()):
    status, out, err = run([os.path.join(".", TOOL_NAME), "/Silent", *switches, input_name], folder)
    if status != 0 or out or err:
        raise Failure(f"storing {input_name} did not succeed silently: exit {status}, "
                      f"stdout {out!r}, stderr {err!r}")


def strace(folder, scenario, trace_path, options):
    # LeakSanitizer cannot run under ptrace; the runs outside strace still look for leaks.
    environment = dict(os.environ)
    environment["ASAN_OPTIONS"] = ":".join(filter(None, [environment.get("ASAN_OPTIONS"), "detect_leaks=0"]))
    return run(["strace", "-f", "-qq", "-o", trace_path] + options + scenario.command(), folder, environment)


class Point:
    """One write-side call: the `occurrence`-th call of `syscall` in the store."""

    def __init__(self, syscall, occurrence, line):
        self.syscall = syscall
        self.occurrence = occurrence
        self.line = line

    def label(self):
        return f"{self.syscall}#{self.occurrence}"

    def __str__(self):
        shown = self.line if len(self.line) <= 100 else self.line[:97] + "..."
        return f"{self.label()} [{shown}]"


def is_write_side(syscall, arguments):
    if syscall in OPEN_CALLS:
        return WRITE_OPEN_FLAGS.search(QUOTED.sub('""', arguments)) is not None
    if syscall in STREAM_WRITE_CALLS:
        target = FILE_DESCRIPTOR.match(arguments)
        return target is not None and not target.group(1).startswith("/dev/")
    return True


def injection_points(trace_path, folder):
    """The write-side calls of the traced run's first process, in order. Occurrences count
    every call of the name, as strace's `when=` does, not only the write-side ones."""
    points, seen, first_process = [], {}, None
    with open(trace_path, encoding="latin-1") as trace:
        for line in trace:
            match = TRACE_LINE.match(line.rstrip("\n"))
            if not match or match.group(2):  # not a call, or the second half of one
                continue
            process, syscall, arguments = match.group(1), match.group(3), match.group(4)
            first_process = first_process or process
            if process != first_process:
                continue
            seen[syscall] = seen.get(syscall, 0) + 1
            if is_write_side(syscall, arguments):
                line = f"{syscall}({arguments}".replace(folder + "/", "")
                points.append(Point(syscall, seen[syscall], line))
    return points


# --- Folders --------------------------------------------------------------------------------

def clone(source, target):
    """A copy of a scenario folder. The tool is linked, not copied: it is never written, and
    a link still names the archive after the folder it sits in."""
    os.mkdir(target)
    for name in os.listdir(source):
        from_path, to_path = os.path.join(source, name), os.path.join(target, name)
        if os.path.isdir(from_path):
            shutil.copytree(from_path, to_path)
        elif name == TOOL_NAME:
            try:
                os.link(from_path, to_path)
            except OSError:
                shutil.copy2(from_path, to_path)
        else:
            shutil.copy2(from_path, to_path)


def check_no_journal(folder):
    journals = [name for name in os.listdir(folder) if name.endswith("-journal")]
    if journals:
        raise Failure(f"journal left behind: {journals}")


def check_no_stray_file(folder, input_name):
    stray = sorted(set(os.listdir(folder)) - {TOOL_NAME, input_name, SENTINEL, ARCHIVE, BACKUP_FOLDER,
                                              OBJECT_LIST_FOLDER})
    if stray:
        raise Failure(f"files left behind: {stray}")


def read_backups(folder):
    """{file name: bytes} of the backup folder, empty when there is none."""
    path = os.path.join(folder, BACKUP_FOLDER)
    if not os.path.isdir(path):
        return {}
    backups = {}
    for name in os.listdir(path):
        with open(os.path.join(path, name), "rb") as file:
            backups[name] = file.read()
    return backups


def check_backups(folder, expected, killed):
    """Every file in the backup folder is a whole backup that a run may leave."""
    for name, content in read_backups(folder).items():
        allowed = expected.backups.get(name)
        if allowed is None:
            if killed and PRIVATE_FILE.match(name):
                continue
            raise Failure(f"stray file in the backup folder: {name!r} ({len(content)} bytes)")
        if content not in allowed:
            raise Failure(f"the backup {name!r} is {len(content)} bytes, none of the whole backups "
                          f"({', '.join(str(len(a)) for a in allowed)} bytes)")


def data(seed, length):
    return random.Random(seed).randbytes(length)


def text(word, lines):
    return b"".join(b"%s line %d of a text that compresses\n" % (word, i) for i in range(lines))


def object_package(name, definition, mask, line):
    """An object package: "<name>.def", "<name>.msk" and "<name>.txt", each a header and a
    zlib stream, the later ones behind a zero byte, then a trailer of their unpacked sizes
    len(name) + 8 bytes apart, the last one ending the file."""
    members = [(name + b".def", definition), (name + b".msk", mask), (name + b".txt", line)]
    package = b"\0".join(header + zlib.compress(content, 6) for header, content in members)
    return package + (b"\xff" * (len(name) + 4)).join(struct.pack("<i", len(content)) for _, content in members)


def read_object_list(folder):
    path = os.path.join(folder, OBJECT_LIST)
    if not os.path.exists(path):
        return None
    with open(path, "rb") as file:
        return file.read()


# --- Scenarios ------------------------------------------------------------------------------

class Scenario:
    """A starting folder (tool, archive, input) and the store made in it. With `companion`
    arguments the change is the companion tool's instead (input_name then names the entry it
    removes, if any, whose backup is expected as a replacement's is)."""

    def __init__(self, name, input_name, input_data, prepare, expect, switches=(), companion=None,
                 replaced=None):
        self.name = name
        # The entries whose backups a replacement makes: the input's own by default.
        self.replaced = replaced or [input_name]
        self.input_name = input_name
        self.input_data = input_data
        self.prepare = prepare  # writes the starting archive into the folder
        self.expect = expect  # (before, after) -> why the store is not this scenario's, or None
        self.switches = switches
        self.companion = companion

    def command(self):
        if self.companion:
            return [LISTING_TOOL, *self.companion]
        return [os.path.join(".", TOOL_NAME), "/Silent", *self.switches, self.input_name]

    def ended_normally(self, status):
        # The drop tool always exits 0; the companion tool exits 1 when it reports a failure.
        return status == 0 or (self.companion is not None and status == 1)


def stored_by_the_tool(*files):
    """Stores the files in turn; a name given twice is replaced, which backs up its first
    content."""
    def prepare(folder):
        for name, content in files:
            with open(os.path.join(folder, name), "wb") as file:
                file.write(content)
            store(folder, name)
            os.remove(os.path.join(folder, name))
    return prepare


def full_table_area(folder):
    # As another tool may leave it: the data follows the last record directly, so one more
    # record needs the place of the data in its way. Version and reserved bytes are not the
    # tool's own, and must survive.
    records = [(b"a.txt", b"alpha " * 40, True), (b"b.bin", data(11, 30), False),
               (b"c.bin", data(12, 200), False)]
    offset = HEADER_BYTES + len(records) * RECORD_BYTES
    table, stored_data = b"", b""
    for name, content, pack in records:
        stored = zlib.compress(content, 6) if pack else content
        table += struct.pack("<16siiii", name, offset, len(content), TEXT_TYPE if name.endswith(b".txt") else 1,
                             len(stored) if pack else 0)
        stored_data += stored
        offset += len(stored)
    header = SIGNATURE + struct.pack("<ii", 500, len(records)) + b"written elsewhere".ljust(80, b"\0")
    with open(os.path.join(folder, ARCHIVE), "wb") as file:
        file.write(header + table + stored_data)


def adds_one(before, after):
    if before is None or len(after.entries) != len(before.entries) + 1:
        return "the store does not add one entry to an existing archive"
    return None


def replaces_in_place(name, grows):
    def expect(before, after):
        old, new = before.by_name()[folded(name)], after.by_name()[folded(name)]
        if new.offset != old.offset or (after.length > before.length) != grows:
            return (f"{show(name)} moved from {old.offset} to {new.offset}, or the file length "
                    f"went from {before.length} to {after.length}")
        return None
    return expect


def moves_entries(before, after):
    old = before.by_name()
    moved = [e for e in after.entries if folded(e.name) in old and e.offset != old[folded(e.name)].offset]
    if len(after.entries) * RECORD_BYTES + HEADER_BYTES <= before.data_start() or not moved:
        return "the table does not outgrow its area, or no entry moved"
    return None


def removes(name):
    def expect(before, after):
        if folded(name) in after.by_name() or len(after.entries) != len(before.entries) - 1:
            return f"{show(name)} is not the one entry removed"
        return None
    return expect


def adds_objects(count):
    def expect(before, after):
        names = {folded(name) for name in (b"Tree.def", b"Tree.msk", b"Tree.msg")}
        if len(after.entries) != len(before.entries) + count or not names <= after.by_name().keys():
            return f"the import does not add {count} entries to hold the object's three"
        return None
    return expect


def object_stored_before(package):
    def prepare(folder):
        stored_by_the_tool(("a.txt", text(b"a", 10)), ("z.bin", data(2, 500)))(folder)
        with open(os.path.join(folder, "Tree.obj"), "wb") as file:
            file.write(package)
        store(folder, "Tree.obj")
        os.remove(os.path.join(folder, "Tree.obj"))
    return prepare


def compacts(before, after):
    if after.length >= before.length:
        return f"the archive did not shrink ({before.length} to {after.length} bytes)"
    return None


def creates(before, after):
    if before is not None or after is None or after.data_start() < EMPTY_ARCHIVE_BYTES:
        return "the store does not create a new archive"
    return None


SCENARIOS = [
    Scenario("new entry", "new.txt", text(b"new", 150),
             stored_by_the_tool(("a.txt", text(b"a", 10)), ("m.bin", data(1, 3000))), adds_one),
    # Smaller than the old bytes, so that new bytes under the old record show as a mix.
    Scenario("replacement in place", "m.bin", data(3, 2000),
             stored_by_the_tool(("a.txt", text(b"a", 10)), ("m.bin", data(1, 3000)), ("z.bin", data(2, 500))),
             replaces_in_place(b"m.bin", grows=False)),
    Scenario("growth in place", "tail.bin", data(5, 5000),
             stored_by_the_tool(("a.txt", text(b"a", 10)), ("tail.bin", data(4, 2000))),
             replaces_in_place(b"tail.bin", grows=True)),
    Scenario("table outgrowing a full area", "ab.txt", text(b"ab", 40), full_table_area, moves_entries),
    Scenario("first run", "first.txt", text(b"first", 60), lambda folder: None, creates),
    # The earlier backup of m.bin is replaced by the entry as it is before this store.
    Scenario("replacement overwriting its backup", "m.bin", data(8, 2500),
             stored_by_the_tool(("a.txt", text(b"a", 10)), ("m.bin", data(6, 4000)), ("m.bin", data(7, 3000))),
             replaces_in_place(b"m.bin", grows=False), switches=("/OverwriteBackup",)),
    Scenario("removal", "m.bin", b"",
             stored_by_the_tool(("a.txt", text(b"a", 10)), ("m.bin", data(1, 3000)), ("z.bin", data(2, 500))),
             removes(b"m.bin"), companion=("remove", ARCHIVE, "m.bin")),
    # Replacements that outgrow their place leave their old bytes behind as unused space.
    Scenario("compaction", "unused.txt", b"",
             stored_by_the_tool(("a.txt", text(b"a", 10)), ("m.bin", data(1, 3000)), ("z.bin", data(2, 500)),
                                ("a.txt", text(b"a", 60)), ("m.bin", data(3, 5000))),
             compacts, companion=("compact", ARCHIVE)),
    # Three entries and the list line, all or nothing: a new object, whose list file is made...
    Scenario("new object", "Tree.obj", object_package(b"Tree", b"\x43\0\0\0" + text(b"def", 30), data(20, 600),
                                                       b"Tree\t1 2\t0\r\n" * 40),
             stored_by_the_tool(("a.txt", text(b"a", 10)), ("z.bin", data(2, 500))), adds_objects(3)),
    # ... and one that replaces all three, backing each up, with a line added to a list there.
    Scenario("replaced object", "Tree.obj", object_package(b"Tree", b"\x43\0\0\0" + text(b"new", 50), data(22, 900),
                                                            b"Tree again\t1 2\t0\r\n" * 30),
             object_stored_before(object_package(b"Tree", b"\x43\0\0\0" + text(b"old", 20), data(21, 400),
                                                 b"Tree\t1 2\t0\r\n")),
             adds_objects(0), replaced=["Tree.def", "Tree.msk", "Tree.msg"]),
]


# --- Checks after a fault -----------------------------------------------------------------

class Expected:
    """The archive before and after the store, as runs without faults leave it."""

    def __init__(self, before, after, scenario, earlier_backups, lists):
        self.before = before
        self.states = {"before": before.by_name() if before else {}, "after": after.by_name()}
        # The object list file as it is in each state (None: not there).
        self.lists = lists
        # A header as before the store, or as a new archive has it.
        self.version = before.version if before else 200
        self.reserved = before.reserved if before else bytes(HEADER_BYTES - 12)
        # Where data may begin: a compaction moves it to the end of the table area.
        self.data_start = min(before.data_start(), after.data_start()) if before else EMPTY_ARCHIVE_BYTES
        # {file name: contents it may hold}: what was there, and the replaced entry as it was.
        self.backups = {name: [content] for name, content in earlier_backups.items()}
        for name in scenario.replaced:
            replaced = self.states["before"].get(folded(name.encode()))
            if replaced is None:
                continue
            whole = zlib.decompress(replaced.stored) if replaced.packed else replaced.stored
            kept = self.backups.setdefault(name, [])
            if not kept or "/OverwriteBackup" in scenario.switches:
                kept.append(whole)


def check_state(archive, expected, sentinel_stored, object_list):
    """The archive holds the state before or after the store, plus the sentinel if stored, and
    the object list file is as it is in that same state."""
    if archive is None:
        if expected.before is None and not sentinel_stored:
            return
        raise Failure("no archive")
    if archive.version != expected.version or archive.reserved != expected.reserved:
        raise Failure(f"header changed: version {archive.version}, reserved {archive.reserved!r}")
    if archive.length < expected.data_start:
        raise Failure(f"the archive is {archive.length} bytes, shorter than its table area "
                      f"({expected.data_start} bytes)")
    if archive.entries and min(e.offset for e in archive.entries) < expected.data_start:
        raise Failure(f"data at {min(e.offset for e in archive.entries)}, inside a table area "
                      f"that ran to {expected.data_start}")
    entries = archive.by_name()
    if sentinel_stored:
        sentinel = entries.pop(folded(SENTINEL.encode()), None)
        if sentinel is None:
            raise Failure("the sentinel entry is missing")
        if sentinel.identity() != (SENTINEL.encode(), TEXT_TYPE, len(SENTINEL_DATA), 0, SENTINEL_DATA):
            raise Failure(f"the sentinel entry is wrong: {sentinel.identity()!r}")
    if not any(same_state(entries, state) for state in expected.states.values()):
        raise Failure("entries match neither state: " + "; ".join(
            f"vs {which}: {state_difference(entries, state)}" for which, state in expected.states.items()))
    matching = [which for which, state in expected.states.items() if same_state(entries, state)]
    if all(object_list != expected.lists[which] for which in matching):
        raise Failure(f"the entries are as {matching[0]} the store, the object list file is not: "
                      f"{describe_list(object_list)} (expected {describe_list(expected.lists[matching[0]])})")


def describe_list(content):
    return "no file" if content is None else f"{len(content)} bytes"


def injected_store(folder, scenario, point, fault, trace_path):
    """The store with `fault` at `point`: a failure of the call, or a kill just before it."""
    action = "signal=KILL" if fault == "KILL" else f"error={fault}"
    status, _, err = strace(folder, scenario, trace_path,
                            ["-e", f"trace=?{point.syscall}",
                             "-e", f"inject={point.syscall}:{action}:when={point.occurrence}"])
    if fault == "KILL":
        if status not in (-signal.SIGKILL, 128 + signal.SIGKILL):
            raise Failure(f"the kill did not happen (exit {status}): the store made fewer calls than traced")
        return
    with open(trace_path, encoding="latin-1") as trace:
        if "(INJECTED)" not in trace.read():
            raise Failure("the failure was not injected: the store made fewer calls than traced")
    if not scenario.ended_normally(status):
        raise Failure(f"the tool did not end normally after the failure: exit {status}, stderr {err!r}")


def limited_store(folder, scenario, limit):
    """The store with files limited to `limit` bytes, so that a write stops part way, as a
    full disk stops it; no injected failure can split one write. The limit's signal must
    not leave a core file."""
    def limits():
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
    status, _, err = run(scenario.command(), folder, limits=limits)
    if status == 0 and not err:
        raise Failure("the store succeeded despite the limit")


def recover_by_storing(folder, scenario, expected, killed):
    store(folder, SENTINEL)
    check_no_stray_file(folder, scenario.input_name)
    check_backups(folder, expected, killed)
    check_state(read_archive(folder), expected, sentinel_stored=True, object_list=read_object_list(folder))


def recover_by_listing(folder, scenario, expected, listing_tool, killed):
    status, _, err = run([listing_tool, "list", ARCHIVE], folder)
    check_no_journal(folder)
    archive = read_archive(folder)
    if archive is not None and status != 0:
        raise Failure(f"the listing failed: exit {status}, stderr {err!r}")
    check_state(archive, expected, sentinel_stored=False, object_list=read_object_list(folder))
    recover_by_storing(folder, scenario, expected, killed)


def broken_store(break_store, scenario, expected, start, work, listing_tool, killed=False):
    """Failure messages of a store broken by `break_store(folder)`, and of both ways to
    recover after it: the next store, and a listing before it."""
    os.mkdir(work)
    folder = os.path.join(work, "broken")
    clone(start, folder)
    try:
        break_store(folder)
    except Failure as failure:
        return [str(failure)]
    failures = []
    for way, recover in (("then a store", lambda f: recover_by_storing(f, scenario, expected, killed)),
                         ("then a listing",
                          lambda f: recover_by_listing(f, scenario, expected, listing_tool, killed))):
        copy = os.path.join(work, way.replace(" ", "-"))
        clone(folder, copy)
        try:
            recover(copy)
        except Failure as failure:
            failures.append(f"{way}: {failure}")
    return failures


class Report:
    def __init__(self):
        self.points = self.runs = self.failed_runs = 0
        self.failures = []

    def add(self, scenario, case, messages):
        self.runs += 1
        self.failed_runs += 1 if messages else 0
        self.failures += [f"FAIL [{scenario.name}] {case}, {message}" for message in messages]


def run_scenario(scenario, template, root, listing_tool, jobs, report):
    start = os.path.join(root, "start")
    clone(template, start)
    scenario.prepare(start)
    with open(os.path.join(start, scenario.input_name), "wb") as file:
        file.write(scenario.input_data)
    before = read_archive(start)

    traced = os.path.join(root, "traced")
    clone(start, traced)
    trace_path = os.path.join(root, "trace")
    status, out, err = strace(traced, scenario, trace_path,
                              ["-y", "-e", "trace=" + ",".join("?" + name for name in WRITE_CALLS)])
    if status != 0 or err or (out and not scenario.companion):
        raise Failure(f"the traced store did not succeed silently: exit {status}, stderr {err!r}")
    check_no_stray_file(traced, scenario.input_name)
    after = read_archive(traced)
    mismatch = scenario.expect(before, after)
    if mismatch:
        raise Failure(f"the scenario does not hold: {mismatch}")
    expected = Expected(before, after, scenario, read_backups(start),
                        {"before": read_object_list(start), "after": read_object_list(traced)})
    backups = read_backups(traced)
    if any(backups.get(name) != contents[-1] for name, contents in expected.backups.items()):
        raise Failure(f"the store without faults left the backups {sorted(backups)} "
                      f"instead of {sorted(expected.backups)}")
    points = injection_points(trace_path, traced)
    if not points:
        raise Failure("the traced store made no write-side call")
    # The checks must accept what a store without faults leaves.
    unbroken = broken_store(lambda folder: None, scenario, expected, traced, os.path.join(root, "unbroken"),
                            listing_tool)
    if unbroken:
        raise Failure(f"the store without faults fails the checks: {unbroken}")

    failed_before = report.failed_runs
    cases = [(point, fault) for point in points for fault in FAULTS]

    def run_case(case):
        point, fault = case
        work = os.path.join(root, f"{point.label()}-{fault}")
        return broken_store(lambda folder: injected_store(folder, scenario, point, fault, os.path.join(work, "trace")),
                            scenario, expected, start, work, listing_tool, killed=fault == "KILL")

    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for (point, fault), messages in zip(cases, pool.map(run_case, cases)):
            report.add(scenario, f"{point} {fault}", messages)
    report.points += len(points)
    summary = f"{len(points)} injection points ({', '.join(p.label() for p in points)}) x {len(FAULTS)} faults"

    # Where the store lengthens the file, a limit halfway through the new bytes. It runs on
    # this thread alone: the limit is set between fork and exec.
    old_length = before.length if before else 0
    if after.length > old_length:
        limit = old_length + (after.length - old_length) // 2
        messages = broken_store(lambda folder: limited_store(folder, scenario, limit),
                                scenario, expected, start, os.path.join(root, "limited"), listing_tool)
        report.add(scenario, f"file-size limit of {limit} bytes", messages)
        summary += f", a file-size limit of {limit} bytes"
    print(f"{scenario.name}: {summary}; {report.failed_runs - failed_before} failed", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("tool", help="the built tool")
    parser.add_argument("listing_tool", help="the built listing tool")
    parser.add_argument("scenarios", nargs="*", help="names of the scenarios to run (default: all)")
    arguments = parser.parse_args()
    if shutil.which("strace") is None:
        print("strace is not installed (Debian package strace)", file=sys.stderr)
        return 1
    unknown = set(arguments.scenarios) - {s.name for s in SCENARIOS}
    if unknown:
        print(f"unknown scenarios: {sorted(unknown)}", file=sys.stderr)
        return 2
    listing_tool = os.path.abspath(arguments.listing_tool)
    global LISTING_TOOL
    LISTING_TOOL = listing_tool
    jobs = min(2, os.cpu_count() or 1)

    report = Report()
    with tempfile.TemporaryDirectory(prefix="store-faults-") as work:
        template = os.path.join(work, "template")
        os.mkdir(template)
        shutil.copy2(arguments.tool, os.path.join(template, TOOL_NAME))
        with open(os.path.join(template, SENTINEL), "wb") as file:
            file.write(SENTINEL_DATA)
        for number, scenario in enumerate(SCENARIOS):
            if arguments.scenarios and scenario.name not in arguments.scenarios:
                continue
            root = os.path.join(work, f"scenario-{number}")
            os.mkdir(root)
            try:
                run_scenario(scenario, template, root, listing_tool, jobs, report)
            except Failure as failure:
                report.failures.append(f"FAIL [{scenario.name}] could not run: {failure}")
                print(f"{scenario.name}: could not run", flush=True)
    for line in report.failures:
        print(line)
    print(f"total: {report.points} injection points, {report.runs} broken stores, "
          f"{report.failed_runs} failed, {len(report.failures)} failed checks")
    return 1 if report.failures else 0


if __name__ == "__main__":
    sys.exit(main())
