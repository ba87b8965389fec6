#!/usr/bin/env python3
"""Writes the HSI stimulus of the keypad firmware (examples/keypad).

  keypad_stimulus.py PATH [--length US]

A cycle of 100 ms presses and releases four keys, key 5 with a bouncing
contact; a longer length repeats the cycle. A held key holds its row pin and
its column pin of port 1 at 0. The default length gives examples/KEYPAD.HSI.
"""

import argparse
import sys

CYCLE_US = 100_000

# (time in the cycle, port 1 value, remark); FF is no key. Key 4R+C pulls
# P1.R and P1.(4+C) low. The bounces are longer than a 1 ms tick, so the
# scan sees them.
CYCLE = [
    (10_000, 0xDD, "KEY 5 DOWN"),
    (11_200, 0xFF, "BOUNCE"),
    (11_500, 0xDD, None),
    (12_300, 0xFF, "BOUNCE"),
    (13_100, 0xDD, None),
    (25_000, 0xFF, "KEY 5 UP"),
    (26_500, 0xDD, "BOUNCE"),
    (27_200, 0xFF, None),
    (40_000, 0xEE, "KEY 0 DOWN"),
    (50_000, 0xFF, "KEY 0 UP"),
    (60_000, 0x77, "KEY F DOWN"),
    (70_000, 0xFF, "KEY F UP"),
    (80_000, 0xBB, "KEY A DOWN"),
    (90_000, 0xFF, "KEY A UP"),
]

HEADER = """\
; Tamrix example: stimulus for the keypad firmware (examples/keypad).
; A key held holds its row and its column pin of port 1 at 0: key 5 (row 1,
; column 1, P01 DD) from 10 ms to 25 ms, its contact bouncing for 3 ms on
; going down and once more after going up; key 0 (EE) from 40 to 50 ms,
; key F (77) from 60 to 70 ms, key A (BB) from 80 to 90 ms.
"""

USER_NAMES = [
    ("P1", "KEYPAD"),
    ("P1.0", "ROW0"),
    ("P1.1", "ROW1"),
    ("P1.2", "ROW2"),
    ("P1.3", "ROW3"),
    ("P1.4", "COL0"),
    ("P1.5", "COL1"),
    ("P1.6", "COL2"),
    ("P1.7", "COL3"),
    ("P2", "LEDS"),
    ("P3", "SERIAL"),
]


def stimulus(length_us):
    lines = HEADER.splitlines()
    if length_us != CYCLE_US:
        lines.append(f"; The 100 ms are repeated up to {length_us} us.")
    for start in range(0, length_us, CYCLE_US):
        for offset, value, remark in CYCLE:
            time = start + offset
            if time > length_us:
                break
            line = f"{time}\tP01\t{value:02X}"
            if remark:
                line += f"\t;{remark}"
            lines.append(line)
    lines.append(f"{length_us}\tP01\tFF\t;STIMULUS END")
    lines += [f";@{port}\t{name}" for port, name in USER_NAMES]
    return "".join(line + "\r\n" for line in lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("path")
    parser.add_argument("--length", type=int, default=CYCLE_US, metavar="US",
                        help="length in microseconds (default 100000)")
    args = parser.parse_args()
    if not 0 < args.length <= 99_000_000:
        sys.exit("--length must lie between 1 and 99000000 us")
    with open(args.path, "w", newline="") as out:
        out.write(stimulus(args.length))


if __name__ == "__main__":
    main()
