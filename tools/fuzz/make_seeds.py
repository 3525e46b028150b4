#!/usr/bin/env python3
"""Writes small starting inputs for the drive-loader fuzzers, one folder per fuzzer, so
that the fuzzers begin from images, streams and change files of the right shape."""
import gzip
import struct
import sys
import zlib
from pathlib import Path


def pattern(n, salt=0):
    return bytes(((i * 131) ^ (i >> 9) ^ salt) & 0xFF for i in range(n))


def zem1(tracks):
    head = b"ZEM-1ADF" + struct.pack(">HH", 0, len(tracks))
    table = b"".join(struct.pack(">HHII", 0, kind, space, bits) for kind, space, bits, _ in tracks)
    data = b"".join((d + bytes(space))[:space] for _, space, _, d in tracks)
    return head + table + data


def zem(tracks):
    table = b"".join(struct.pack(">HH", sync, len(d)) for sync, d in tracks)
    table += bytes(4 * (160 - len(tracks)))
    return b"ZEM--ADF" + table + b"".join(d for _, d in tracks)


def change_input(flags, image, change, writes):
    """An image and its change file, the change file first in the rest and the writes after
    it, at the rest's middle."""
    rest = change + writes
    if len(writes) < len(change):
        rest = change + bytes(len(change) - len(writes)) + writes
    return bytes([flags]) + struct.pack(">H", len(image)) + image + rest


def main(out):
    out = Path(out)
    adf = pattern(2 * 5632)
    seeds = {
        "image_formats": {
            "plain": b"\x00" + adf,
            "zem1": b"\x01" + zem1([(0, 5632, 0, adf[:5632]), (1, 12700, 101200, pattern(12700, 3)),
                                    (0, 22000, 0, pattern(22000, 5))])[8:],
            "zem": b"\x02" + zem([(0, adf[:5632]), (0x4489, pattern(6000, 7))])[8:],
        },
        "gzip": {"whole": b"\x01\xff\xff" + adf[:4000], "plain": b"\x00\x00\x00" + gzip.compress(adf[:3000])},
        "change_file": {
            "list": change_input(0x02, pattern(3000), struct.pack("<I", 3) + bytes(512) + struct.pack("<I", 5) +
                                 bytes([7]) * 512, b"\x00\x02\x00\x41\x00\x0b\xb0\x42"),
            "raw": change_input(0x00, pattern(2000, 1), struct.pack("<I", 20) +
                                zlib.compress(struct.pack("<I", 2) + bytes(512)), b"\x00\x00\x10\x43"),
            "gzip": change_input(0x03, pattern(1500, 2), struct.pack("<I", 1) + bytes([9]) * 512, b""),
        },
        "rom_file": {"k256": b"\x40\x00\x00" + pattern(64), "k8": b"\x02\x00\x00" + pattern(40, 4),
                     "k8_headed": b"\x02\x00\x0bAMIROMTYPE1" + pattern(40, 5), "k512": b"\x80\x00\x00x"},
    }
    for fuzzer, files in seeds.items():
        folder = out / ("corpus_" + fuzzer)
        folder.mkdir(parents=True, exist_ok=True)
        for name, data in files.items():
            (folder / ("seed_" + name)).write_bytes(data)


if __name__ == "__main__":
    main(sys.argv[1])
