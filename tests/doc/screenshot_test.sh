#!/usr/bin/env bash
# Remakes the README's picture from a real terminal and compares it with the
# one checked in, pixel for pixel; both must show fold lines in colour.
#
#   screenshot_test.sh FLATTEN_BINARY SOURCE_DIR
# Exits 77 (skipped) without tmux, PIL or the font.
set -uo pipefail
flatten=$1
source_dir=$2
command -v tmux >/dev/null || { echo "no tmux"; exit "${FLATTEN_SKIP_STATUS:-77}"; }
# The first python3 with PIL: a python3 of one's own on PATH may lack it.
python=
for candidate in python3 /usr/bin/python3; do
  "$candidate" -c 'import PIL' 2>/dev/null && { python=$candidate; break; }
done
[[ -n $python ]] || { echo "no python3-pil"; exit "${FLATTEN_SKIP_STATUS:-77}"; }
export FLATTEN_PICTURE_PYTHON=$python
[[ -f /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf ]] || { echo "no fonts-dejavu-core"; exit "${FLATTEN_SKIP_STATUS:-77}"; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/flatten-picture.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
"$source_dir/doc/screenshot.sh" "$flatten" "$scratch/flatten.png" || exit 1
"$python" - "$scratch/flatten.png" "$source_dir/doc/flatten.png" <<'PY'
import sys
from PIL import Image
made, checked_in = (Image.open(p).convert("RGB") for p in sys.argv[1:])
fold_yellow, prompt_green = (229, 192, 123), (152, 195, 121)
for name, image in (("remade", made), ("checked-in", checked_in)):
    colours = {c for _, c in image.getcolors(1 << 20)}
    if fold_yellow not in colours or prompt_green not in colours:
        sys.exit("FAIL: the %s picture has no coloured fold lines or prompts" % name)
if made.size != checked_in.size or made.tobytes() != checked_in.tobytes():
    sys.exit("FAIL: doc/flatten.png is out of date (%s remade, %s checked in): run doc/screenshot.sh"
             % (made.size, checked_in.size))
print("the picture is current")
PY
