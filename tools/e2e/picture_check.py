#!/usr/bin/env python3
"""Checks pictures of the running program by their properties.

Reads binary PPM (P6, as `import ... ppm:FILE` writes it), 8-bit PNG (as headless-run
writes it) and uncompressed 24- or 32-bit BMP (the menu pictures) with nothing but the
standard library, so that the end-to-end scripts need no imaging module.

  picture_check.py describe FILE...
      one line per picture: size, colours, share of the commonest colour
  picture_check.py expect FILE [--size WxH] [--region X,Y,W,H] [--min-colours N]
                               [--max-share F] [--colour R,G,B[:MIN]]... [--no-colour R,G,B]...
                               [--only-colour R,G,B]...
      the picture (or the region of it) has that size, at least N colours, no colour covering
      more than F of it (not blank), MIN pixels (default 1) of each --colour, none of each
      --no-colour and, when --only-colour is given, no colour but those
  picture_check.py changed A B [--region X,Y,W,H] [--min-pixels N]
      at least N pixels (default 1) differ between the two pictures of one size
  picture_check.py shared-colours A B [--region X,Y,W,H] [--min-pixels N] [--min-share F]
                                   [--max-share F]
      prints the share of B's pixels whose colour covers at least N pixels (default 20) of
      A (both in the region): near 1 for one moving picture, low once its palette changed;
      at least and at most the given shares
  picture_check.py shows SHOT PICTURE --screen WxH --at X,Y [--tolerance T] [--min-share F]
      SHOT is a screen of WxH stretched over the whole picture by nearest neighbour (the pixel
      at column c shows screen column c * W // shot width, rows likewise); PICTURE lies on that
      screen with its top left corner at X,Y: at least F (default 0.99) of the shot's pixels
      that show it match it within T (default 8) in each channel

Exit status 0 when every expectation holds, 1 otherwise (with the reasons on stderr), 2 for
a picture that cannot be read or a bad argument.
"""
import argparse
import struct
import sys
import zlib


class Picture:
    def __init__(self, width, height, rgb):
        self.width = width
        self.height = height
        self.rgb = rgb  # bytes, 3 per pixel, rows top to bottom

    def pixels(self, region=None):
        """The region's pixels as (r, g, b) tuples, row by row."""
        x0, y0, w, h = region or (0, 0, self.width, self.height)
        if x0 < 0 or y0 < 0 or w <= 0 or h <= 0 or x0 + w > self.width or y0 + h > self.height:
            raise ValueError(f"region {x0},{y0},{w},{h} is not inside {self.width}x{self.height}")
        out = []
        for y in range(y0, y0 + h):
            row = self.rgb[(y * self.width + x0) * 3:(y * self.width + x0 + w) * 3]
            out.extend(zip(row[0::3], row[1::3], row[2::3]))
        return out


def read_ppm(data):
    # P6 header: magic, width, height, maxval, each separated by whitespace (comments allowed).
    fields = []
    pos = 2
    while len(fields) < 3:
        while pos < len(data) and data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            while pos < len(data) and data[pos:pos + 1] not in (b"\n", b"\r"):
                pos += 1
            continue
        start = pos
        while pos < len(data) and data[pos:pos + 1].isdigit():
            pos += 1
        if start == pos:
            raise ValueError("bad PPM header")
        fields.append(int(data[start:pos]))
    pos += 1  # the single whitespace byte before the raster
    width, height, maxval = fields
    if maxval != 255:
        raise ValueError(f"PPM with maxval {maxval}: only 8-bit pictures are read")
    rgb = data[pos:pos + width * height * 3]
    if len(rgb) != width * height * 3:
        raise ValueError("PPM raster cut short")
    return Picture(width, height, rgb)


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_png(data):
    pos = 8
    header = None
    palette = b""
    idat = []
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
    if header is None:
        raise ValueError("PNG without IHDR")
    width, height, depth, colour_type, _, _, interlace = header
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}.get(colour_type)
    if depth != 8 or channels is None or interlace != 0:
        raise ValueError(f"PNG of depth {depth}, colour type {colour_type}, interlace {interlace}: "
                         "only 8-bit non-interlaced pictures are read")
    raw = zlib.decompress(b"".join(idat))
    stride = width * channels
    if len(raw) < height * (stride + 1):
        raise ValueError("PNG raster cut short")
    rows = []
    previous = bytearray(stride)
    for y in range(height):
        filter_type = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            upleft = previous[i - channels] if i >= channels else 0
            if filter_type == 1:
                line[i] = (line[i] + left) & 0xFF
            elif filter_type == 2:
                line[i] = (line[i] + up) & 0xFF
            elif filter_type == 3:
                line[i] = (line[i] + ((left + up) >> 1)) & 0xFF
            elif filter_type == 4:
                line[i] = (line[i] + paeth(left, up, upleft)) & 0xFF
            elif filter_type != 0:
                raise ValueError(f"PNG filter {filter_type}")
        rows.append(line)
        previous = line
    rgb = bytearray()
    for line in rows:
        if colour_type == 2:
            rgb += line
        elif colour_type == 6:
            for i in range(0, stride, 4):
                rgb += line[i:i + 3]
        elif colour_type == 3:
            for index in line:
                if 3 * index + 3 > len(palette):
                    raise ValueError("PNG palette index out of range")
                rgb += palette[3 * index:3 * index + 3]
        else:  # grey, with or without alpha
            for i in range(0, stride, channels):
                rgb += bytes((line[i],) * 3)
    return Picture(width, height, bytes(rgb))


def read_bmp(data):
    offset, = struct.unpack("<I", data[10:14])
    width, height, planes, bits, compression = struct.unpack("<iiHHI", data[18:34])
    if bits not in (24, 32) or compression not in (0, 3) or width <= 0 or height == 0:
        raise ValueError(f"BMP of {bits} bits, compression {compression}: only uncompressed 24- or "
                         "32-bit pictures are read")
    step = bits // 8
    stride = (width * step + 3) & ~3
    rows = abs(height)
    if len(data) < offset + stride * rows:
        raise ValueError("BMP raster cut short")
    rgb = bytearray()
    for y in range(rows):
        stored = rows - 1 - y if height > 0 else y  # a positive height stores the rows bottom up
        line = data[offset + stored * stride:offset + stored * stride + width * step]
        for i in range(0, width * step, step):
            rgb += bytes((line[i + 2], line[i + 1], line[i]))
    return Picture(width, rows, bytes(rgb))


def load(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] == b"P6":
        return read_ppm(data)
    if data[:8] == b"\x89PNG\r\n\x1a\n":
        return read_png(data)
    if data[:2] == b"BM":
        return read_bmp(data)
    raise ValueError(f"{path}: neither a binary PPM, a PNG nor a BMP")


def histogram(pixels):
    counts = {}
    for p in pixels:
        counts[p] = counts.get(p, 0) + 1
    return counts


def parse_region(text):
    if text is None:
        return None
    parts = [int(v) for v in text.split(",")]
    if len(parts) != 4:
        raise argparse.ArgumentTypeError("a region is X,Y,W,H")
    return tuple(parts)


def parse_colour(text):
    value, _, minimum = text.partition(":")
    parts = [int(v, 0) for v in value.split(",")]
    if len(parts) != 3 or not all(0 <= v <= 255 for v in parts):
        raise argparse.ArgumentTypeError("a colour is R,G,B with each 0-255")
    return tuple(parts), int(minimum) if minimum else 1


def cmd_describe(args):
    for path in args.files:
        pic = load(path)
        counts = histogram(pic.pixels())
        share = max(counts.values()) / (pic.width * pic.height)
        print(f"{path}: {pic.width}x{pic.height}, {len(counts)} colours, commonest {share:.1%}")
    return 0


def cmd_expect(args):
    pic = load(args.file)
    faults = []
    if args.size:
        want = tuple(int(v) for v in args.size.lower().split("x"))
        if (pic.width, pic.height) != want:
            faults.append(f"size {pic.width}x{pic.height}, expected {args.size}")
    if not faults:
        pixels = pic.pixels(args.region)
        counts = histogram(pixels)
        if len(counts) < args.min_colours:
            faults.append(f"{len(counts)} colours, expected at least {args.min_colours}")
        share = max(counts.values()) / len(pixels)
        if share > args.max_share:
            faults.append(f"one colour covers {share:.1%}, at most {args.max_share:.1%} expected")
        for colour, minimum in args.colour:
            have = counts.get(colour, 0)
            if have < minimum:
                faults.append(f"colour {colour}: {have} pixels, expected at least {minimum}")
        for colour, _ in args.no_colour:
            if counts.get(colour, 0):
                faults.append(f"colour {colour}: {counts[colour]} pixels, expected none")
        if args.only_colour:
            allowed = {colour for colour, _ in args.only_colour}
            others = {c: n for c, n in counts.items() if c not in allowed}
            if others:
                worst = max(others, key=others.get)
                faults.append(f"{sum(others.values())} pixels of {len(others)} other colours "
                              f"(most {worst}: {others[worst]}), expected only {sorted(allowed)}")
    where = f" (region {args.region})" if args.region else ""
    for fault in faults:
        print(f"{args.file}{where}: {fault}", file=sys.stderr)
    return 1 if faults else 0


def cmd_changed(args):
    a, b = load(args.a), load(args.b)
    if (a.width, a.height) != (b.width, b.height):
        print(f"{args.a} is {a.width}x{a.height}, {args.b} is {b.width}x{b.height}", file=sys.stderr)
        return 1
    differing = sum(1 for p, q in zip(a.pixels(args.region), b.pixels(args.region)) if p != q)
    print(f"{differing} pixels differ")
    if differing < args.min_pixels:
        print(f"{args.a} and {args.b}: {differing} pixels differ, expected at least {args.min_pixels}",
              file=sys.stderr)
        return 1
    return 0


def cmd_shared_colours(args):
    a, b = load(args.a), load(args.b)
    kept = {c for c, n in histogram(a.pixels(args.region)).items() if n >= args.min_pixels}
    pixels = b.pixels(args.region)
    share = sum(1 for p in pixels if p in kept) / len(pixels)
    print(f"{share:.1%} of {args.b} in colours of {args.a}")
    if not args.min_share <= share <= args.max_share:
        print(f"{args.a} and {args.b}: {share:.1%} of the pixels in shared colours, expected "
              f"{args.min_share:.1%} to {args.max_share:.1%}", file=sys.stderr)
        return 1
    return 0


def cmd_shows(args):
    shot, picture = load(args.shot), load(args.picture)
    screen_w, screen_h = (int(v) for v in args.screen.lower().split("x"))
    px, py = (int(v) for v in args.at.split(","))
    shown = matching = 0
    for y in range(shot.height):
        row = y * screen_h // shot.height - py
        if not 0 <= row < picture.height:
            continue
        for x in range(shot.width):
            column = x * screen_w // shot.width - px
            if not 0 <= column < picture.width:
                continue
            shown += 1
            s = (y * shot.width + x) * 3
            p = (row * picture.width + column) * 3
            if all(abs(shot.rgb[s + i] - picture.rgb[p + i]) <= args.tolerance for i in range(3)):
                matching += 1
    if not shown:
        print(f"{args.shot}: the picture at {args.at} lies outside the screen", file=sys.stderr)
        return 1
    share = matching / shown
    print(f"{matching} of {shown} pixels show {args.picture} ({share:.1%})")
    if share < args.min_share:
        print(f"{args.shot}: {share:.1%} of the pixels show {args.picture}, at least "
              f"{args.min_share:.1%} expected", file=sys.stderr)
        return 1
    return 0


def main():
    parser = argparse.ArgumentParser(description="Checks pictures by their properties.")
    sub = parser.add_subparsers(dest="command", required=True)

    p = sub.add_parser("describe")
    p.add_argument("files", nargs="+")
    p.set_defaults(run=cmd_describe)

    p = sub.add_parser("expect")
    p.add_argument("file")
    p.add_argument("--size")
    p.add_argument("--region", type=parse_region)
    p.add_argument("--min-colours", type=int, default=1)
    p.add_argument("--max-share", type=float, default=1.0)
    p.add_argument("--colour", type=parse_colour, action="append", default=[])
    p.add_argument("--no-colour", type=parse_colour, action="append", default=[])
    p.add_argument("--only-colour", type=parse_colour, action="append", default=[])
    p.set_defaults(run=cmd_expect)

    p = sub.add_parser("changed")
    p.add_argument("a")
    p.add_argument("b")
    p.add_argument("--region", type=parse_region)
    p.add_argument("--min-pixels", type=int, default=1)
    p.set_defaults(run=cmd_changed)

    p = sub.add_parser("shared-colours")
    p.add_argument("a")
    p.add_argument("b")
    p.add_argument("--region", type=parse_region)
    p.add_argument("--min-pixels", type=int, default=20)
    p.add_argument("--min-share", type=float, default=0.0)
    p.add_argument("--max-share", type=float, default=1.0)
    p.set_defaults(run=cmd_shared_colours)

    p = sub.add_parser("shows")
    p.add_argument("shot")
    p.add_argument("picture")
    p.add_argument("--screen", required=True)
    p.add_argument("--at", required=True)
    p.add_argument("--tolerance", type=int, default=8)
    p.add_argument("--min-share", type=float, default=0.99)
    p.set_defaults(run=cmd_shows)

    args = parser.parse_args()
    try:
        return args.run(args)
    except (OSError, ValueError, zlib.error) as e:
        print(f"picture_check: {e}", file=sys.stderr)
        return 2


if __name__ == "__main__":
    sys.exit(main())
