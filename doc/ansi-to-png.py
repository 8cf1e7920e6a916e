#!/usr/bin/env python3
"""Draws a terminal screen captured with `tmux capture-pane -p -e` as a PNG,
in a monospace font, with the colours of its SGR escapes.

    ansi-to-png.py CAPTURE PNG [FONT]
"""
import re
import sys

from PIL import Image, ImageDraw, ImageFont

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"
SIZE = 15
PAD = 14
BACKGROUND = (30, 32, 38)
FOREGROUND = (204, 208, 214)
PALETTE = {  # SGR 30-37, and 90-97 for the bright ones
    0: (40, 42, 46), 1: (224, 108, 117), 2: (152, 195, 121), 3: (229, 192, 123),
    4: (97, 175, 239), 5: (198, 120, 221), 6: (86, 182, 194), 7: (204, 208, 214),
}
BRIGHT = {k: tuple(min(255, c + 40) for c in v) for k, v in PALETTE.items()}


def cells(line, state):
    """(character, foreground, background) of each cell; `state` carries the
    attributes from line to line, as on the terminal."""
    out = []
    for part in re.split(r"(\x1b\[[0-9;]*m)", line):
        if not part.startswith("\x1b["):
            for ch in part:
                fg, bg = state["fg"], state["bg"]
                if state["reverse"]:
                    fg, bg = bg, fg
                out.append((ch, fg, bg))
            continue
        for code in [int(c) if c else 0 for c in part[2:-1].split(";")]:
            if code == 0:
                state.update(fg=FOREGROUND, bg=BACKGROUND, reverse=False)
            elif code == 7:
                state["reverse"] = True
            elif code == 27:
                state["reverse"] = False
            elif 30 <= code <= 37:
                state["fg"] = PALETTE[code - 30]
            elif 90 <= code <= 97:
                state["fg"] = BRIGHT[code - 90]
            elif code == 39:
                state["fg"] = FOREGROUND
            elif 40 <= code <= 47:
                state["bg"] = PALETTE[code - 40]
            elif code == 49:
                state["bg"] = BACKGROUND
    return out


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__.strip())
    capture, png = sys.argv[1], sys.argv[2]
    font = ImageFont.truetype(sys.argv[3] if len(sys.argv) == 4 else FONT, SIZE)
    with open(capture, encoding="utf-8", errors="replace") as f:
        lines = f.read().rstrip("\n").split("\n")
    state = dict(fg=FOREGROUND, bg=BACKGROUND, reverse=False)
    screen = [cells(line, state) for line in lines]
    while screen and not "".join(c for c, _, _ in screen[-1]).strip():
        screen.pop()

    width = round(font.getlength("M"))
    ascent, descent = font.getmetrics()
    height = ascent + descent + 3
    columns = max((len(row) for row in screen), default=1)
    image = Image.new("RGB", (2 * PAD + columns * width, 2 * PAD + len(screen) * height), BACKGROUND)
    draw = ImageDraw.Draw(image)
    for y, row in enumerate(screen):
        for x, (ch, fg, bg) in enumerate(row):
            left, top = PAD + x * width, PAD + y * height
            if bg != BACKGROUND:
                draw.rectangle([left, top, left + width - 1, top + height - 1], fill=bg)
            if ch != " ":
                draw.text((left, top + 1), ch, font=font, fill=fg)
    image.save(png, optimize=True)


if __name__ == "__main__":
    main()
