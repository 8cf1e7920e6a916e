#!/usr/bin/env python3
"""Reads a screen captured with `tmux capture-pane -p -e` on standard input
and writes each non-empty line as its foreground colour (the SGR code in
force at its first non-blank character: 30-37, 90-97, or 39 for the
default), a tab and the text without escapes. Colours carry over from line
to line, as on the terminal."""
import re
import sys

colour = 39
for line in sys.stdin.read().split("\n"):
    text, first = "", None
    for part in re.split(r"(\x1b\[[0-9;]*m)", line):
        if part.startswith("\x1b["):
            codes = [int(c) if c else 0 for c in part[2:-1].split(";")]
            for code in codes:
                if code == 0 or code == 39:
                    colour = 39
                elif 30 <= code <= 37 or 90 <= code <= 97:
                    colour = code
            continue
        if first is None and part.strip():
            first = colour
        text += part
    if text.strip():
        print("%d\t%s" % (first, text))
