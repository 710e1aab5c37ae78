#!/usr/bin/env python3
"""Builds bench/archive-tree.sh's tree of archives, the same for the same seed.

    make-archive-tree.py ROOT FOLDER...

Under ROOT:
  exe/     archives whose members are mostly executables: each holds the
           32-bit PE files of 1 KiB to 2 MiB found in the FOLDERs (in a seeded order) and a few small documents;
           zip, 7z, cab, tar.gz, and zips nested in zips (3 levels)
  other/   archives where most members are other files: documents of
           1 KiB to 1 MiB, a few PE files, and media-like blobs of 4 to
           24 MiB that carry most of the bytes; zip, 7z, cab, tar.gz, and a
           zip of 10,000 members
  limits/  what the limits stop, and a bomb never opened: a zip bomb of
           overlapping members, an image-sized member of zeros (ratio), a
           tar.gz of 1 GiB of zeros (total bytes), zips nested 7 deep, a zip
           of 10,001 members, and a zip member of 1 GiB of zeros (too large
           to rate: passed over without being decompressed)

Archives are written by bsdtar (zip, 7z, tar.gz) and gcab (cab); the
bombs, which a writer makes slowly or not at all, are written here.
Every byte comes from random.Random(seed), so the tree does not depend on
the machine beyond the PE files found.
"""

import concurrent.futures
import gzip
import io
import os
import random
import shutil
import struct
import subprocess
import sys
import tarfile
import tempfile
import zlib

SEED = 27
WORKERS = min(6, os.cpu_count() or 1)

EXE_FORMATS = [("zip", 40), ("7z", 20), ("cab", 15), ("tgz", 15)]
NESTED = 10
OTHER_FORMATS = [("zip", 6), ("7z", 2), ("cab", 2), ("tgz", 2)]


def words(rng):
    vocab = []
    for _ in range(256):
        length = rng.randint(2, 9)
        word = bytes(rng.choice(b"abcdefghijklmnopqrstuvwxyz") for _ in range(length))
        vocab.append(word + (b"\n" if rng.random() < 0.08 else b" "))
    return vocab


def text(rng, vocab, size):
    """`size` bytes of seeded text that compresses about 3:1, never twice the same."""
    out = bytearray()
    while len(out) < size:
        out += b"".join(map(vocab.__getitem__, rng.randbytes(16384)))
    # Never "MZ" or an archive's mark at the start: a document.
    return b"Document " + bytes(out[: max(0, size - 9)])


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def pack(kind, staging, out):
    """Packs everything in `staging` into the archive `out`."""
    os.makedirs(os.path.dirname(out), exist_ok=True)
    names = sorted(os.listdir(staging))
    if kind == "zip":
        cmd = ["bsdtar", "--format", "zip", "-cf", out] + names
    elif kind == "7z":
        cmd = ["bsdtar", "--format", "7zip", "-cf", out] + names
    elif kind == "tgz":
        cmd = ["bsdtar", "-czf", out] + names
    elif kind == "cab":
        files = []
        for top, _, found in os.walk(staging):
            files += [os.path.relpath(os.path.join(top, f), staging) for f in found]
        cmd = ["gcab", "-c", "-z", out] + sorted(files)
    else:
        raise ValueError(kind)
    subprocess.run(cmd, cwd=staging, check=True, stdout=subprocess.DEVNULL)


def exe_set(rng, vocab, pe_files, staging):
    """The PE files in a seeded order under bin/, and a few documents."""
    order = list(range(len(pe_files)))
    rng.shuffle(order)
    os.makedirs(os.path.join(staging, "bin"))
    for n, i in enumerate(order):
        name = "%02d-%s" % (n, os.path.basename(pe_files[i]))
        if not name.lower().endswith((".exe", ".dll")):
            name += ".exe"
        shutil.copyfile(pe_files[i], os.path.join(staging, "bin", name))
    for n in range(max(1, len(pe_files) // 10)):
        write(os.path.join(staging, "docs", "note-%02d.txt" % n), text(rng, vocab, rng.randint(1024, 8192)))


def other_set(rng, vocab, pe_files, staging):
    for n in range(50):
        size = int(1024 * 1024 ** rng.random())  # 1 KiB to 1 MiB, log-uniform
        write(os.path.join(staging, "docs", "doc-%02d.txt" % n), text(rng, vocab, size))
    for n in range(3):
        shutil.copyfile(pe_files[rng.randrange(len(pe_files))], os.path.join(staging, "docs", "tool-%d.exe" % n))
    for n in range(3):
        # Incompressible, as video and pictures are.
        write(os.path.join(staging, "media", "clip-%d.mkv" % n), b"\x1aE\xdf\xa3" + rng.randbytes(rng.randint(4, 24) << 20))


def build_one(job):
    kind, fill, seed, out, pe_files = job
    rng = random.Random(seed)
    vocab = words(random.Random(SEED))
    with tempfile.TemporaryDirectory(dir=os.path.dirname(os.path.dirname(out))) as staging:
        fill(rng, vocab, pe_files, staging)
        pack(kind, staging, out)


def build_nested(job):
    seed, out, pe_files = job
    rng = random.Random(seed)
    vocab = words(random.Random(SEED))
    with tempfile.TemporaryDirectory(dir=os.path.dirname(os.path.dirname(out))) as work:
        # Innermost first: c.zip inside b.zip inside the outer zip; a.zip beside b.zip.
        inner = {}
        for name in ("c", "a", "b"):
            staging = os.path.join(work, name)
            os.makedirs(staging)
            exe_set(rng, vocab, pe_files, staging)
            if name == "b":
                shutil.copyfile(inner["c"], os.path.join(staging, "c.zip"))
            inner[name] = os.path.join(work, name + ".zip")
            pack("zip", staging, inner[name])
        outer = os.path.join(work, "outer")
        os.makedirs(outer)
        shutil.copyfile(inner["a"], os.path.join(outer, "a.zip"))
        shutil.copyfile(inner["b"], os.path.join(outer, "b.zip"))
        write(os.path.join(outer, "readme.txt"), text(rng, vocab, 4096))
        pack("zip", outer, out)


def many_members(out, count, pe_files, seed):
    """A zip of `count` members: one in ten a PE file, the rest small documents."""
    rng = random.Random(seed)
    vocab = words(random.Random(SEED))
    with tempfile.TemporaryDirectory(dir=os.path.dirname(os.path.dirname(out))) as staging:
        # All in one folder: a folder would be a member of its own.
        for n in range(count):
            if n % 10 == 0:
                shutil.copyfile(pe_files[n % len(pe_files)], os.path.join(staging, "p%05d.dll" % n))
            else:
                write(os.path.join(staging, "t%05d.txt" % n), text(rng, vocab, rng.randint(1024, 4096)))
        pack("zip", staging, out)


def dos_time():
    return 0, 0x21  # 1980-01-01 00:00


def local_header(name, crc, compressed, size, method):
    t, d = dos_time()
    return struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, method, t, d, crc, compressed, size, len(name), 0) + name


def central_header(name, crc, compressed, size, method, offset):
    t, d = dos_time()
    return (struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, method, t, d, crc, compressed, size, len(name),
                        0, 0, 0, 0, 0, offset) + name)


def end_record(count, directory_size, directory_offset):
    return struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, count, count, directory_size, directory_offset, 0)


def overlap_bomb(out, members, kernel_bytes):
    """One deflated kernel of zeros that every central entry points into:
    each member's data overlaps every other's."""
    data = zlib.compressobj(9, zlib.DEFLATED, -15)
    zeros = bytes(1 << 20)
    body = b"".join(data.compress(zeros) for _ in range(kernel_bytes >> 20)) + data.flush()
    crc = 0
    for _ in range(kernel_bytes >> 20):
        crc = zlib.crc32(zeros, crc)
    name = b"kernel.bin"
    local = local_header(name, crc, len(body), kernel_bytes, 8)
    directory = b"".join(
        central_header(b"k%04d.bin" % i, crc, len(body), kernel_bytes, 8, 0) for i in range(members))
    write(out, local + body + directory + end_record(members, len(directory), len(local) + len(body)))


def one_member_zip(out, name, size_zeros, start=b""):
    """A zip of one deflated member of `size_zeros` bytes: `start`, then zeros."""
    data = zlib.compressobj(9, zlib.DEFLATED, -15)
    zeros = bytes(1 << 20)
    first = start + zeros[len(start):]
    chunks = [first] + [zeros] * ((size_zeros >> 20) - 1)
    body = b"".join(data.compress(c) for c in chunks) + data.flush()
    crc = 0
    for c in chunks:
        crc = zlib.crc32(c, crc)
    local = local_header(name, crc, len(body), size_zeros, 8)
    directory = central_header(name, crc, len(body), size_zeros, 8, 0)
    write(out, local + body + directory + end_record(1, len(directory), len(local) + len(body)))


def zeros_tar_gz(out, size):
    """A tar.gz of one member of `size` zero bytes."""
    class Zeros(io.RawIOBase):
        def readable(self):
            return True

        def readinto(self, b):
            b[:] = bytes(len(b))
            return len(b)

    with open(out, "wb") as raw, gzip.GzipFile(fileobj=raw, mode="wb", compresslevel=9, mtime=0) as packed:
        with tarfile.open(fileobj=packed, mode="w|", format=tarfile.USTAR_FORMAT) as tar:
            info = tarfile.TarInfo("zeros.bin")
            info.size = size
            tar.addfile(info, io.BufferedReader(Zeros(), 1 << 20))


def deep_chain(out, depth, pe_file):
    """A PE file in a zip in a zip ... `depth` archives deep."""
    with tempfile.TemporaryDirectory(dir=os.path.dirname(os.path.dirname(out))) as work:
        current = pe_file
        for level in range(depth):
            staging = os.path.join(work, "s%d" % level)
            os.makedirs(staging)
            shutil.copyfile(current, os.path.join(staging, "level-%d%s" % (level, ".exe" if level == 0 else ".zip")))
            current = os.path.join(work, "l%d.zip" % level)
            pack("zip", staging, current)
        os.makedirs(os.path.dirname(out), exist_ok=True)
        shutil.copyfile(current, out)


def is_pe32(path):
    """"MZ", the PE signature at e_lfanew and the PE32 magic after it, within the rated sizes."""
    size = os.path.getsize(path)
    if size < 1024 or size > 2 << 20:
        return False
    with open(path, "rb") as f:
        head = f.read(4096)
    if head[:2] != b"MZ" or len(head) < 64:
        return False
    at = struct.unpack_from("<I", head, 60)[0]
    return at + 26 <= len(head) and head[at:at + 4] == b"PE\0\0" and head[at + 24:at + 26] == b"\x0b\x01"


def main():
    root = sys.argv[1]
    pe_files = []
    for folder in sys.argv[2:]:
        for top, _, names in os.walk(folder):
            pe_files += [os.path.join(top, n) for n in names if os.path.isfile(os.path.join(top, n))]
    # One of each name: the runtime's posix and win32 builds of a DLL are
    # nearly the same bytes, and a solid archive holding both decompresses
    # the second of a large one from next to nothing, which the ratio limit
    # stops.
    unique = {}
    for path in sorted(p for p in pe_files if not os.path.islink(p) and is_pe32(p)):
        unique.setdefault(os.path.basename(path).lower(), path)
    pe_files = sorted(unique.values())
    if not pe_files:
        sys.exit("make-archive-tree: no 32-bit PE files found")
    jobs = []
    seed = SEED
    for kind, count in EXE_FORMATS:
        for i in range(count):
            seed += 1
            jobs.append((kind, exe_set, seed, os.path.join(root, "exe", kind, "set-%03d.%s" % (i, kind)), pe_files))
    for kind, count in OTHER_FORMATS:
        for i in range(count):
            seed += 1
            jobs.append((kind, other_set, seed, os.path.join(root, "other", kind, "box-%03d.%s" % (i, kind)), pe_files))
    nested = [(1000 + i, os.path.join(root, "exe", "nested", "outer-%03d.zip" % i), pe_files) for i in range(NESTED)]
    for folder in ("exe", "other", "limits"):
        os.makedirs(os.path.join(root, folder), exist_ok=True)
    with concurrent.futures.ThreadPoolExecutor(WORKERS) as pool:
        waiting = [pool.submit(build_one, job) for job in jobs]
        waiting += [pool.submit(build_nested, job) for job in nested]
        waiting.append(pool.submit(many_members, os.path.join(root, "other", "many", "members-10000.zip"), 10000,
                                   pe_files, 2000))
        waiting.append(pool.submit(many_members, os.path.join(root, "limits", "members-10001.zip"), 10001,
                                   pe_files, 2001))
        waiting.append(pool.submit(deep_chain, os.path.join(root, "limits", "deep-7.zip"), 7, pe_files[0]))
        for done in waiting:
            done.result()
    overlap_bomb(os.path.join(root, "limits", "overlap-bomb.zip"), 250, 4 << 20)
    one_member_zip(os.path.join(root, "limits", "zeros-1g.zip"), b"zeros.bin", 1 << 30)
    zeros_tar_gz(os.path.join(root, "limits", "zeros-1g.tar.gz"), 1 << 30)
    padded = os.path.join(root, "limits", "padded.zip")
    one_member_zip(padded, b"padded.exe", 2 << 20, b"MZ")


if __name__ == "__main__":
    main()
