#!/usr/bin/env python3
"""Dump an Orlune package (.ozt) and check that it is well-formed.

This reader is written from the package layout alone and shares no code with
the storage library, so the tests can use it as an independent judge of the
files the library writes.

    dump_package.py [--json] [--strict] [--quiet] FILE

Exit status: 0 well-formed, 1 errors found (or notes, with --strict),
2 bad usage or unreadable file.

Errors are violations of the layout or of its invariants. Notes are things a
reader accepts but the library never writes (wrong FAT markers, key-0 strings,
statistics that do not match, a root not named "_root"); a non-zero reserved
block field is neither, since the library keeps what it read; --strict turns them
into errors, which is what the tests use for packages the library wrote.
"""

import json
import struct
import sys
import threading
import zlib

MAGIC = 20010101
MARKER = 20010208
DATA_START = 128
HEADER_SIZE = 128
MAX_DEPTH = 2000
ATTR_READONLY = 2
ATTR_REMOVED = 4
BAD_NAME_CHARS = set(b'\\/:*?"<>|')


class Damaged(Exception):
    """The bytes cannot be parsed any further."""


class Reader:
    def __init__(self, data, pos, end):
        self.data = data
        self.pos = pos
        self.end = end

    def need(self, n, what):
        if n < 0 or self.pos + n > self.end:
            raise Damaged(f"{what}: needs {n} bytes at offset {self.pos}, "
                          f"only {self.end - self.pos} left")

    def u8(self, what):
        self.need(1, what)
        v = self.data[self.pos]
        self.pos += 1
        return v

    def i32(self, what):
        self.need(4, what)
        v = struct.unpack_from('<i', self.data, self.pos)[0]
        self.pos += 4
        return v

    def u32(self, what):
        self.need(4, what)
        v = struct.unpack_from('<I', self.data, self.pos)[0]
        self.pos += 4
        return v

    def u64(self, what):
        self.need(8, what)
        v = struct.unpack_from('<Q', self.data, self.pos)[0]
        self.pos += 8
        return v

    def raw(self, n, what):
        self.need(n, what)
        v = self.data[self.pos:self.pos + n]
        self.pos += n
        return v


def kpz_decode(data):
    """Decodes the library's own LZ stream; raises ValueError when damaged."""
    if len(data) < 4 or data[:3] != b'KPZ' or data[3] != 1:
        raise ValueError("bad KPZ signature or version")
    bitpos = 32
    total = len(data) * 8

    def bits(n):
        nonlocal bitpos
        if bitpos + n > total:
            raise ValueError("KPZ stream ends inside a token")
        v = 0
        for k in range(n):
            byte = data[(bitpos + k) >> 3]
            v |= ((byte >> ((bitpos + k) & 7)) & 1) << k
        bitpos += n
        return v

    out = bytearray()
    while True:
        kind = bits(2)
        if kind == 0:
            want = bits(32)
            if want != zlib.adler32(bytes(out), 1):
                raise ValueError("KPZ checksum mismatch")
            # Only zero padding of the last byte may follow.
            if (bitpos + 7) // 8 != len(data):
                raise ValueError("bytes follow the KPZ end token")
            return bytes(out)
        if kind == 1:
            n = bits(15) + 1
            if bitpos + 8 * n > total:
                raise ValueError("KPZ literal run is cut")
            if bitpos % 8 == 0:
                out += data[bitpos // 8: bitpos // 8 + n]
                bitpos += 8 * n
            else:
                for _ in range(n):
                    out.append(bits(8))
        elif kind == 2:
            if not out:
                raise ValueError("KPZ stream starts with a match")
            length = bits(8) + 4
            dist = bits(15) + 1
            start = len(out) - dist
            for k in range(length):
                i = start + k
                out.append(out[i] if i >= 0 else 0)
        else:
            raise ValueError("KPZ token kind 3")


def name_problem(name):
    if not name:
        return "empty name"
    if name in (b'.', b'..'):
        return "name is . or .."
    for b in name:
        if b < 32 or b in BAD_NAME_CHARS:
            return f"name holds byte 0x{b:02x}"
    return None


class Package:
    def __init__(self, data):
        self.data = data
        self.errors = []
        self.notes = []
        self.header = {}
        self.blocks = []
        self.next_id = None
        self.root = None
        self.stats = {"folders": 0, "files": 0, "removed_folders": 0, "removed_files": 0}
        self.referenced = {}

    def error(self, text):
        self.errors.append(text)

    def note(self, text):
        self.notes.append(text)

    # -- header -------------------------------------------------------------
    def parse(self):
        data = self.data
        if len(data) == 0 or (len(data) <= HEADER_SIZE and not any(data)):
            self.header = {"new": True}
            return
        if len(data) <= HEADER_SIZE:
            self.error(f"file of {len(data)} bytes is neither empty nor a package")
            return
        r = Reader(data, 0, HEADER_SIZE)
        h = self.header
        h["magic"] = r.i32("magic")
        h["version"] = r.u8("version")
        h["data_start"] = r.i32("data start")
        h["fat_offset"] = r.i32("FAT offset")
        h["fat_end"] = r.i32("FAT end")
        h["pack_method"] = r.i32("pack method")
        h["pack_level"] = r.i32("pack level")
        h["pwd_hash"] = r.i32("password hash")
        h["lock_flag"] = r.u8("lock flag")
        h["lock_hash"] = r.i32("lock hash")
        names = ["block_count", "total_size", "fragment_size", "folders", "files",
                 "removed_folders", "removed_files"]
        h["stats"] = {n: r.i32(n) for n in names}
        if h["magic"] != MAGIC:
            self.error(f"wrong magic {h['magic']}")
            return
        if h["version"] != 1:
            self.error(f"header version {h['version']}")
            return
        if h["data_start"] != DATA_START:
            self.error(f"data start {h['data_start']}")
        if any(data[62:HEADER_SIZE]):
            self.note("header bytes 62..127 are not all zero")
        if h["pack_method"] not in (0, 255, -1):
            self.note(f"default pack method {h['pack_method']}")
        if not 0 <= h["pack_level"] <= 9:
            self.note(f"default pack level {h['pack_level']}")
        if h["lock_flag"] and h["lock_hash"] == 0:
            self.note("locked with lock hash 0")
        fo, fe = h["fat_offset"], h["fat_end"]
        if fo < DATA_START or fe > len(data) or fe <= fo:
            self.error(f"FAT region [{fo}, {fe}) is not inside the file of {len(data)} bytes")
            return
        if fe != len(data):
            self.note(f"{len(data) - fe} bytes follow the FAT region")
        try:
            self.parse_fat(Reader(data, fo, fe))
        except Damaged as e:
            self.error(f"FAT cut short: {e}")
            return
        self.check_blocks()
        self.check_content()
        self.check_stats()

    def marker(self, r, which):
        v = r.i32(which)
        if v != MARKER:
            self.note(f"{which} is {v}, not {MARKER}")

    def parse_fat(self, r):
        self.marker(r, "first FAT marker")
        ver = r.u8("block index version")
        if ver != 1:
            raise Damaged(f"block index version {ver}")
        self.next_id = r.i32("next id")
        n = r.i32("block count")
        if n < 0 or n * 26 > r.end - r.pos:
            raise Damaged(f"block count {n} does not fit the FAT")
        for i in range(n):
            bver = r.u8("block version")
            if bver != 1:
                raise Damaged(f"block record {i} version {bver}")
            b = {"idle": r.u8("idle"), "start": r.i32("start"), "end": r.i32("end"),
                 "prev": r.i32("prev"), "id": r.i32("id"), "next": r.i32("next"),
                 "reserved": r.i32("reserved")}
            self.blocks.append(b)
        self.marker(r, "second FAT marker")
        self.root = self.parse_folder(r, 0, None)
        self.marker(r, "third FAT marker")
        if r.pos != r.end:
            self.error(f"{r.end - r.pos} bytes left over inside the FAT region")
        if self.root["name"] != b"_root":
            self.note(f"root is named {self.root['name']!r}")

    # -- records ------------------------------------------------------------
    def string(self, r, what):
        key = r.u8(what + " key")
        n = r.i32(what + " length")
        if key == 0:
            self.note(f"{what} stored with key 0")
        if n <= 0:
            if n < 0:
                self.note(f"{what} has length {n}")
            return b""
        raw = r.raw(n, what)
        return bytes(c ^ key for c in raw)

    def entry_base(self, r, path):
        ver = r.u8("entry version")
        if ver != 1:
            raise Damaged(f"entry version {ver} at {path}")
        e = {"name": self.string(r, "name"), "hint": self.string(r, "hint"),
             "attr": r.i32("attributes"), "app_attr": r.i32("application attribute"),
             "ctime": r.u64("create time"), "mtime": r.u64("modify time")}
        n = r.i32("extras count")
        if n < 0 or 4 * n > r.end - r.pos:
            raise Damaged(f"extras count {n} at {path}")
        e["extras"] = [r.i32("extra") for _ in range(n)]
        return e

    def parse_folder(self, r, depth, parent_path):
        if depth > MAX_DEPTH:
            raise Damaged(f"folders nested deeper than {MAX_DEPTH}")
        ver = r.u8("folder version")
        if ver != 1:
            raise Damaged(f"folder version {ver}")
        f = self.entry_base(r, parent_path or "\\")
        path = "\\" if parent_path is None else parent_path + f["name"].decode("latin-1") + "\\"
        f["pwd_hash"] = r.i32("folder password hash")
        n = r.i32("sub-folder count")
        if n < 0 or n * 52 > r.end - r.pos:
            raise Damaged(f"sub-folder count {n} at {path}")
        f["folders"] = [self.parse_folder(r, depth + 1, path) for _ in range(n)]
        m = r.i32("file count")
        if m < 0 or m * 60 > r.end - r.pos:
            raise Damaged(f"file count {m} at {path}")
        f["files"] = []
        for _ in range(m):
            ver = r.u8("file version")
            if ver != 1:
                raise Damaged(f"file version {ver} in {path}")
            e = self.entry_base(r, path)
            e["stream_id"] = r.i32("stream id")
            e["original_size"] = r.i32("original size")
            e["method"] = r.i32("pack method")
            e["level"] = r.i32("pack level")
            e["checksum"] = r.u32("checksum")
            e["path"] = path + e["name"].decode("latin-1")
            f["files"].append(e)
        self.check_names(f, path)
        return f

    def check_names(self, f, path):
        seen = set()
        for e in f["folders"] + f["files"]:
            problem = name_problem(e["name"])
            if problem:
                self.error(f"{path}: {problem}: {e['name']!r}")
            folded = e["name"].lower()  # bytes.lower folds ASCII letters only
            if folded in seen:
                self.error(f"{path}: duplicate name {e['name']!r}")
            seen.add(folded)
            if e["attr"] & ATTR_REMOVED and b".~." not in e["name"]:
                self.note(f"{path}: removed entry {e['name']!r} has no removed suffix")

    # -- block table ----------------------------------------------------------
    def check_blocks(self):
        fo = self.header["fat_offset"]
        by_id = {}
        expect = DATA_START
        prev_idle = False
        for i, b in enumerate(self.blocks):
            where = f"block {i} (id {b['id']})"
            if b["idle"] not in (0, 1):
                self.error(f"{where}: idle flag {b['idle']}")
            if b["start"] != expect:
                self.error(f"{where}: starts at {b['start']}, expected {expect}")
            if b["end"] <= b["start"]:
                self.error(f"{where}: empty or reversed range [{b['start']}, {b['end']})")
            expect = max(expect, b["end"])
            if b["id"] < 100:
                self.error(f"{where}: id below 100")
            if b["id"] in by_id:
                self.error(f"{where}: id used twice")
            by_id[b["id"]] = b
            if b["idle"]:
                if b["prev"] != -1 or b["next"] != -1:
                    self.error(f"{where}: idle block with links")
                if prev_idle:
                    self.error(f"{where}: two idle blocks side by side")
            prev_idle = bool(b["idle"])
        if self.blocks and self.blocks[-1]["idle"]:
            self.error("the last block is idle")
        if expect != fo:
            self.error(f"data ends at {expect} but the FAT starts at {fo}")
        if self.blocks:
            top = max(b["id"] for b in self.blocks) + 1
            if self.next_id < top:
                self.error(f"next id {self.next_id} is below {top}")
        for b in self.blocks:
            if b["idle"]:
                continue
            if b["next"] != -1:
                n = by_id.get(b["next"])
                if n is None or n["idle"] or n["prev"] != b["id"]:
                    self.error(f"block {b['id']}: broken next link {b['next']}")
            if b["prev"] != -1:
                p = by_id.get(b["prev"])
                if p is None or p["idle"] or p["next"] != b["id"]:
                    self.error(f"block {b['id']}: broken prev link {b['prev']}")
        self.by_id = by_id

    def chain(self, head):
        """The blocks of the chain from head, or None when it is broken."""
        out = []
        seen = set()
        bid = head
        while bid != -1:
            b = self.by_id.get(bid)
            if b is None or b["idle"] or bid in seen:
                return None
            if not out and b["prev"] != -1:
                return None
            seen.add(bid)
            out.append(b)
            bid = b["next"]
        return out

    # -- content --------------------------------------------------------------
    def walk(self, f, removed_above=False):
        yield f, removed_above
        for sub in f["folders"]:
            yield from self.walk(sub, bool(sub["attr"] & ATTR_REMOVED))

    def check_content(self):
        used_by_chains = set()
        for folder, removed in self.walk(self.root):
            for sub in folder["folders"]:
                self.stats["folders"] += 1
                if sub["attr"] & ATTR_REMOVED:
                    self.stats["removed_folders"] += 1
            for e in folder["files"]:
                self.stats["files"] += 1
                if removed or e["attr"] & ATTR_REMOVED:
                    self.stats["removed_files"] += 1
                self.check_file(e, used_by_chains)
        for b in self.blocks:
            if not b["idle"] and b["id"] not in used_by_chains:
                self.error(f"block {b['id']} is used but no file refers to it")

    def check_file(self, e, used_by_chains):
        where = e["path"]
        if e["stream_id"] == -1:
            stored = b""
        else:
            if e["stream_id"] in self.referenced:
                self.error(f"{where}: chain {e['stream_id']} also belongs to "
                           f"{self.referenced[e['stream_id']]}")
                return
            self.referenced[e["stream_id"]] = where
            blocks = self.chain(e["stream_id"])
            if blocks is None:
                self.error(f"{where}: stream id {e['stream_id']} is not a sound chain")
                return
            used_by_chains.update(b["id"] for b in blocks)
            stored = b"".join(self.data[b["start"]:b["end"]] for b in blocks)
        e["stored_size"] = len(stored)
        cs = zlib.adler32(stored, 0) if stored else 0
        if cs != e["checksum"]:
            self.error(f"{where}: checksum {e['checksum']:#x}, stored bytes give {cs:#x}")
        method = e["method"]
        try:
            if not stored:
                content = b""
            elif method == -1:
                content = stored
            elif method == 0:
                d = zlib.decompressobj()
                content = d.decompress(stored) + d.flush()
                if not d.eof or d.unused_data:
                    raise ValueError("zlib stream is cut or followed by bytes")
            elif method == 255:
                content = kpz_decode(stored)
            else:
                self.error(f"{where}: unknown pack method {method}")
                return
        except (ValueError, zlib.error) as ex:
            self.error(f"{where}: content does not decode: {ex}")
            return
        if method == -1 and len(content) != e["original_size"]:
            self.error(f"{where}: {len(content)} bytes stored, original size {e['original_size']}")
        elif len(content) != e["original_size"]:
            self.note(f"{where}: decodes to {len(content)} bytes, original size {e['original_size']}")
        if not 0 <= e["level"] <= 9:
            self.note(f"{where}: pack level {e['level']}")
        e["content_size"] = len(content)
        e["content_crc32"] = zlib.crc32(content)

    def check_stats(self):
        s = self.header["stats"]
        want = {"block_count": len(self.blocks),
                "total_size": sum(b["end"] - b["start"] for b in self.blocks),
                "fragment_size": sum(b["end"] - b["start"] for b in self.blocks if b["idle"])}
        want.update(self.stats)
        for k, v in want.items():
            if s[k] != v:
                self.note(f"header statistic {k} is {s[k]}, the package holds {v}")


def to_json(obj):
    if isinstance(obj, dict):
        return {k: to_json(v) for k, v in obj.items()}
    if isinstance(obj, list):
        return [to_json(v) for v in obj]
    if isinstance(obj, bytes):
        return obj.decode("latin-1")
    return obj


def print_tree(f, indent, out):
    pwd = f" pwd={f['pwd_hash']:#x}" if f["pwd_hash"] else ""
    out.append(f"{indent}[D] {to_json(f['name'])} hint={to_json(f['hint'])!r} "
               f"attr={f['attr']} app={f['app_attr']} extras={f['extras']}{pwd}")
    for e in f["files"]:
        out.append(f"{indent}  [F] {to_json(e['name'])} hint={to_json(e['hint'])!r} "
                   f"attr={e['attr']} id={e['stream_id']} size={e['original_size']} "
                   f"method={e['method']} level={e['level']}")
    for sub in f["folders"]:
        print_tree(sub, indent + "  ", out)


def main(argv):
    args = [a for a in argv if not a.startswith("--")]
    flags = {a for a in argv if a.startswith("--")}
    if len(args) != 1 or flags - {"--json", "--strict", "--quiet"}:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        with open(args[0], "rb") as fh:
            data = fh.read()
    except OSError as e:
        print(f"cannot read {args[0]}: {e}", file=sys.stderr)
        return 2
    pkg = Package(data)
    pkg.parse()
    bad = pkg.errors + (pkg.notes if "--strict" in flags else [])
    if "--json" in flags:
        print(json.dumps({"header": pkg.header, "next_id": pkg.next_id, "blocks": pkg.blocks,
                          "root": to_json(pkg.root), "errors": pkg.errors,
                          "notes": pkg.notes}, indent=1))
    elif "--quiet" not in flags:
        out = []
        if pkg.root is not None:
            print_tree(pkg.root, "", out)
        print("\n".join(out))
    for e in pkg.errors:
        print("error:", e, file=sys.stderr)
    for n in pkg.notes:
        print("note:", n, file=sys.stderr)
    return 1 if bad else 0


if __name__ == "__main__":
    # Deeply nested folders recurse deeply: give the parser room.
    sys.setrecursionlimit(4 * MAX_DEPTH + 1000)
    threading.stack_size(64 * 1024 * 1024)
    result = []
    t = threading.Thread(target=lambda: result.append(main(sys.argv[1:])))
    t.start()
    t.join()
    sys.exit(result[0] if result else 2)
