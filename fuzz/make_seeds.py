#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets, one directory per target,
from the cases the unit tests use.

    python3 make_seeds.py OUT_DIR
"""

import base64
import hashlib
import os
import struct
import sys

NUMBER_ENTRIES = [
    "", "1e3", "-.5", "&H10", " 1 5 ", "20 KT", "1,2", "abc", "1E39", "- 1 . 5 e 1", "\t7\t",
    "1E - 2", "+5", "2d2", "2D-2", "1.5E+3", "1E", "3e-", "-0.000", "1.2.3", "1e3e3", "15 mph",
    "16777217.0000000019", "3.40282356e38", "3.40282357e38", "1e-45", "1e-99999999999999999999",
    "199999.995", "1!", "2#", "12%", "32767%", "32768%", "-32768%", "70000&", "1.5%", "1e2%",
    "&O17", "&777", "&HFFFF", "&H FF", "&h7fffffff&", "&o", "20", "15", "0.5", "200001",
    "\"20\"", "20,", "1" + "0" * 30,
]
TEXT_ENTRIES = [
    "  q  ", "Q", "1,2", "\"1,2\"", "\"1,2\" x", "\"  a  \"", "\"open", "q1", "QUIT", "2.0", "\t\tx",
]
FREE_VALUES = [20, 1.5, 0.5, -3, 1234567, 12345678, 10000000, 0.0001, 0.00000001, 0, 2.675,
               99.995, 9999999.5, 1e-45, 3.4e38, -1e-30, 199999.98]
# Pictures as the number_format target builds them: (literals before, integer
# places, point, decimal places, literals after).
PICTURES = [("", 3, True, 2, ""), ("", 5, True, 2, "     "), ("", 5, True, 0, ""), ("", 4, True, 2, ""),
            ("", 6, False, 0, ""), ("", 0, True, 2, ""), ("X", 1, True, 1, "X"), ("", 25, False, 0, ""),
            ("X:", 0, False, 0, " ="), (" .", 2, True, 3, ".#")]
PICTURE_VALUES = [12.345, 0.5, 0, -12.3, -0.001, 99.995, 1234.5, -123.4, 12345678, 0.005, 1234.6, 123.5]
KEY_BYTES = [
    b"\x1b[A\x1b[B\x1b[C\x1b[D", b"\x1bOA\x1bOH\x1bOF", b"\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
    b"\x1b[2~\x1b[3~\x1b[5~\x1b[6~", b"\x1bOP\x1bOQ\x1b[15~\x1b[24~", b"\x1b[[A\x1b[[E",
    b"\x1b[1;5D\x1b[1;5C\x1b[1;5H\x1b[1;5F", b"\x1bOd\x1bOc\x1b[7^\x1b[8^", b"\x1b[Z\x1b\t",
    b"\x1ba\x1bq\x1b1", "\u00e1\u2591\u2550".encode(), b"\x7f\x08\x03\x1c\x00", b"\x1b", b"\x1b\x1b[A",
    b"\x1b[99;99X", b"\xc3", b"\xff\xfe", b"20\r\r", b"\x1bP1$r2 q\x1b\\\x1b[3;7R", b"\x1bP1$r", b"\x1b[25~\x1b[34~",
]
# Line editor and whole-program streams (0xFE s: extended key s, 0xFD: break).
LEFT, RIGHT, HOME, END, INS, DEL, CLEFT, CRIGHT = 75, 77, 71, 79, 82, 83, 115, 116
EDITOR_STREAMS = [
    b"hello world" + bytes([0xFE, HOME, 0xFE, CRIGHT, 0xFE, INS]) + b"XY" + bytes([0xFE, DEL]) + b"\r",
    b"abc\x08\x08\x08\x08\t\tz" + bytes([0xFE, RIGHT, 0xFE, RIGHT]) + b"\x12q\x05\x1b",
    b"one two three" + bytes([0xFE, CLEFT, 0xFE, CLEFT]) + b"\x02\x06\x0b\x0e\x15\x14\x07\x0c\x0a",
    b"x" * 260,
]
with open(os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                       "tests", "scripts", "fixtures", "typical_run.keys"), "rb") as f:
    TYPICAL_RUN = f.read()
PROGRAM_STREAMS = [
    b"\x00\x00" + TYPICAL_RUN,
    b"\x18\x00" + TYPICAL_RUN,
    b"\x00\x00" + b"x" + b"abc\r" + b"1E39\r" + b"0\r" + b"300000\r" + b"250000\r" + b"20\r" + b"7\r",
    b"\x00\x00" + b"x" + b"200001\r" + b"\r" + b"100\r" + b"50\r" + b"30\r" + b"xxxxxxx" + b"1,2\r" + b"5\rx" +
    b"1\r" + b"0.5\r" + b"8\r" + b"4\rxxxx3\rx" + b"Q\r",
    b"\x00\x00" + b"x" + b"2\x14" + b"0\r\r" + b"xxxxxxx" + b"7\r\x14Q\r",
    b"\x00\x00" + b"x" + b"20" + bytes([0xFD]) + b"x",
    b"\x00\x00" + b"x20\r\rxxxxxxx" + b"q" + b"\x03",
    b"\x00\x00" + b"x" + b"9" * 300 + b"\r",
]

# Arguments, each ended by a NUL, an empty one, then the text of --input.
COMMAND_LINES = [
    (["-y", "20", "-f", "json"], ""),
    (["-y", "1:100000:x10", "-w", "8:45:37", "-f", "csv"], ""),
    (["-y", "20,300000,40"], ""),
    (["-w", "7.99", "-y", "0.5:2:0.5", "-q"], ""),
    # findings: a range of 10^14 items once judged item by item
    (["-w", "7.99", "-y", "0.5:2:0.000000000000005", "-q"], ""),
    (["--help", "--bogus"], ""),
    (["-y", "1", "-f", "geojson", "--at", "30,-140", "--bearing", "60", "--time", "2"], ""),
    (["-i", "-", "-f", "jsonl"], '{"yield_kt": 20, "windspeed_mph": "&H14"}\n{"yield_kt": 1e9}\n[1]\n'),
    (["-i", "data.csv", "--keep-going", "-f", "csv"],
     "# c\nyield_kt,windspeed_mph,time_h,shelter\n20,15,2,basement\n\"1 5\",,,\n300,99,1,\n"),
    (["--input", "-", "--input-format", "csv"], "yield_kt,stay_start_h,stay_end_h\n20,1,inf\n20,2\n"),
    (["-i", "-", "-f", "json"], '{"yield_kt": 5, "lat": 1, "lon": 2, "point_lat": 1.5, "point_lon": 2}\n'),
    # the program's own outputs read back, with carried columns
    (["-i", "-", "--pass", "site", "-f", "csv"], "id,site,yield_kt,display_yield,downwind_miles_3000\nA,x,20,20.0,3.6\n"),
    (["-i", "-", "-f", "jsonl"], '[\n  {"id": 7, "yield_kt": 20.0, "fallout_contours": [{"downwind_miles": 1.0}],\n'
                                 '   "shelter": {"name": "PF 40"}, "point": {"downwind_miles": 5}}\n]\n'),
]


def write_corpus(root, name, items):
    directory = os.path.join(root, name)
    os.makedirs(directory, exist_ok=True)
    for item in items:
        digest = hashlib.sha1(item).hexdigest()[:16]
        with open(os.path.join(directory, digest), "wb") as f:
            f.write(item)


def picture_input(picture, values):
    before, whole, point, decimals, after = picture
    encoded = bytes([whole, int(point)] + ([decimals] if point else []))
    encoded += bytes([len(before)] + ["  X:=.".index(c) for c in before])
    encoded += bytes([len(after)] + ["  X:=.#".index(c) for c in after])
    return encoded + b"".join(struct.pack("<f", v) for v in values)


# The map's regimes: (kt, mph, latitude, longitude, bearing, where).
PLUME_MAP_CASES = [
    (20, 15, 40.75, -73.99, 60, 0), (2000, 45, 10, 179.5, 90, 0), (500, 30, -20, -179.9, 250, 0),
    (1000, 15, 85, 40, 0, 0), (102737, 38.11, 89.313581, -21.831273, 184.23, 0),
    (157896, 38.42, -85.923171, -44.837992, 351.7414, 0), (199999, 45, -89, 0, 0, 0), (1e-45, 8, 0, 0, 0, 1),
    (150000, 45, 0, 0, 90, 4),
]


# Inputs the target once failed on, as the fuzzer found them (base64): a
# 1.6e-13 kt plume at 31.65 mph on the antimeridian, bearing 359.9989, whose
# 3000 R/HR ellipse (2.6e-6 mi long, 1.2e-13 mi wide) folds flat on the map.
PLUME_MAP_FINDINGS = ["o6Ojo6Ojo6OjvpX/////////zQ=="]


def plume_map_input(kt, mph, lat, lon, bearing, where):
    """The fuzz target's input for a case: each value as its fraction of the
    target's range, four bytes each, then the byte for where."""
    import math
    lo, hi = math.log(1.4e-45), math.log(199999.0)
    fractions = [(math.log(kt) - lo) / (hi - lo), (mph - 8) / 37, (lat + 90) / 180, (lon + 180) / 360, bearing / 360]
    return b"".join(struct.pack(">I", round(min(max(f, 0), 1) * 4294967295)) for f in fractions) + bytes([where])


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_seeds.py OUT_DIR")
    root = sys.argv[1]
    write_corpus(root, "entry_reading", [e.encode("latin-1") for e in NUMBER_ENTRIES + TEXT_ENTRIES])
    formats = [picture_input(PICTURES[0], [v]) for v in FREE_VALUES]
    formats += [picture_input(p, PICTURE_VALUES[i:i + 3]) for p in PICTURES
                for i in range(0, len(PICTURE_VALUES), 3)]
    write_corpus(root, "number_format", formats)
    decoder = []
    for flags in (0, 1, 2, 4, 8, 12):
        decoder += [bytes([flags]) + b for b in KEY_BYTES]
    # Split sequences with pauses under and over the Esc timeout.
    decoder += [b"\x00\x1b\xf2[\xf4A", b"\x00\x1b\xfe[A", b"\x00\x1b[1;\xf35D"]
    write_corpus(root, "key_decoder", decoder)
    write_corpus(root, "line_editor", [b"\x00" + s for s in EDITOR_STREAMS] +
                 [b"\x01\x0f\x80" + s for s in EDITOR_STREAMS] + [b"\x03\x0f\xff" + b"ab"])
    write_corpus(root, "program", PROGRAM_STREAMS)
    write_corpus(root, "plume_map", [plume_map_input(*case) for case in PLUME_MAP_CASES] +
                 [base64.b64decode(f) for f in PLUME_MAP_FINDINGS])
    write_corpus(root, "command_line", [b"".join(a.encode() + b"\0" for a in args) + b"\0" + text.encode()
                                        for args, text in COMMAND_LINES])


if __name__ == "__main__":
    main()
