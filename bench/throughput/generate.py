#!/usr/bin/env python3
"""Writes a folded C file of about SIZE bytes for the throughput benchmark.

The file uses the reserved comment start of the c language in flatten.ini
("/*@@"). About 1% of its lines are fold lines (fold starts, open and closed,
and fold ends), folds nest up to 8 deep, and the plain lines mix empty, short,
medium and long lines (a few longer than 500 characters). Every fold is ended,
so flatten reads the whole file without an error. The same seed gives the
same file.

--shape picks a harder file: "folds" makes a third of the lines fold lines
(runs of one or two plain lines between them), "short" makes every plain line
10 characters and its newline, with fold lines as in the default mix.
"""

import argparse
import random
import sys

COMMENT_START = "/*@@"
COMMENT_END = "*/"
MAX_DEPTH = 8
POOL_SIZE = 8192
WORDS = ("int", "char", "const", "return", "if", "else", "for", "while", "static",
         "buffer", "length", "count", "index", "result", "line", "title", "fold",
         "(", ")", "{", "}", ";", "=", "==", "+", "->", "*", "&", "0", "1", "500",
         "/*", "comment", "*/", "\"text\"", "size_t", "void", "struct", "x", "y")


def plain_line(rng):
    """One line of C-like text; its length follows a mix of classes."""
    roll = rng.random()
    if roll < 0.10:
        return ""
    if roll < 0.70:
        length = rng.randint(20, 80)
    elif roll < 0.95:
        length = rng.randint(80, 160)
    elif roll < 0.995:
        length = rng.randint(160, 500)
    else:
        length = rng.randint(500, 2000)
    indent = " " * (2 * rng.randint(0, 6))
    words = [indent]
    size = len(indent)
    while size < length:
        word = rng.choice(WORDS)
        words.append(word)
        size += len(word) + 1
    return " ".join(words)[:length].rstrip() or "x"


def fold_start(rng, depth):
    kind = "S" if rng.random() < 0.6 else "s"
    title = " ".join(rng.choice(WORDS[:18]) for _ in range(rng.randint(1, 6)))
    if rng.random() < 0.2:
        title += "\\58;part " + str(rng.randint(1, 99))  # an escaped ':'
    return f"{COMMENT_START}{kind}{title}:{2 * depth + rng.randint(0, 3)}{COMMENT_END}"


def fold_end():
    return f"{COMMENT_START}E{COMMENT_END}"


def short_line(rng):
    """Ten characters of C-like text."""
    text = ""
    while len(text) < 10:
        text += rng.choice(WORDS) + " "
    return text[:10]


def generate(size, seed, out, shape="mixed"):
    rng = random.Random(seed)
    make = short_line if shape == "short" else plain_line
    pool = [make(rng) + "\n" for _ in range(POOL_SIZE)]
    longest_run = 3 if shape == "folds" else 197
    written = 0
    depth = 0
    chunk = []
    chunk_size = 0
    while written < size:
        # Runs of plain lines between fold lines average 99 lines, so that
        # fold lines make up 1% of all lines (2 lines and a third with
        # "folds"); whole runs at once keep the generator fast.
        run = rng.choices(pool, k=rng.randint(1, longest_run))
        chunk.extend(run)
        chunk_size += sum(map(len, run))
        opening = depth == 0 or (depth < MAX_DEPTH and rng.random() < 0.5)
        if opening:
            line = fold_start(rng, depth) + "\n"
            depth += 1
        else:
            line = fold_end() + "\n"
            depth -= 1
        chunk.append(line)
        chunk_size += len(line)
        if chunk_size >= 1 << 20:
            out.write("".join(chunk))
            written += chunk_size
            chunk = []
            chunk_size = 0
    chunk.extend(fold_end() + "\n" for _ in range(depth))
    out.write("".join(chunk))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("size_mb", type=float, help="size of the file in MB (10^6 bytes)")
    parser.add_argument("output", help="file to write")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--shape", choices=("mixed", "folds", "short"), default="mixed")
    arguments = parser.parse_args()
    with open(arguments.output, "w", encoding="ascii", newline="\n") as out:
        generate(int(arguments.size_mb * 1_000_000), arguments.seed, out, arguments.shape)
    return 0


if __name__ == "__main__":
    sys.exit(main())
