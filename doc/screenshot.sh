#!/usr/bin/env bash
# Remakes doc/flatten.png, the README's picture: flatten run on the example
# in a real terminal (a tmux pane), captured with its colours and drawn with
# doc/ansi-to-png.py. Needs tmux, python3-pil and fonts-dejavu-core.
#
#   doc/screenshot.sh [FLATTEN_BINARY [PNG]]
#                             defaults: build/flatten, doc/flatten.png
set -euo pipefail
# Both arguments are taken from where the script is started.
png=$(realpath -m "${2:-$(dirname "$0")/flatten.png}")
flatten=$(realpath "${1:-$(dirname "$0")/../build/flatten}")
cd "$(dirname "$0")/.."
source_dir=$PWD

scratch=$(mktemp -d "${TMPDIR:-/tmp}/flatten-screenshot.XXXXXX")
socket=$scratch/tmux.socket
trap 'tmux -S "$socket" kill-server 2>/dev/null || true; rm -rf "$scratch"' EXIT
# flatten as if installed, its flatten.ini beside it, and a clean HOME.
mkdir -p "$scratch/bin" "$scratch/home"
ln -s "$flatten" "$scratch/bin/flatten"
ln -s "$source_dir/flatten.ini" "$scratch/bin/flatten.ini"

# Colour comes on by itself: standard output is a terminal of type xterm.
cd examples
tmux -S "$socket" -f /dev/null new-session -d -x 80 -y 34 \
  env -i TERM=xterm HOME="$scratch/home" PATH="$scratch/bin:/usr/bin:/bin" PS1='\[\e[32m\]$\[\e[0m\] ' \
  bash --norc --noprofile -i
# Waits until the pane shows N prompts, that is, until the shell is idle.
prompts() {
  local _
  for _ in $(seq 100); do
    [[ $(tmux -S "$socket" capture-pane -p | grep -c '^\$') -ge $1 ]] && return
    sleep 0.1
  done
  echo "screenshot: the shell did not come back" >&2
  exit 1
}
prompts 1
count=1
for command in 'flatten main.c' 'flatten -f -v main.c'; do
  tmux -S "$socket" send-keys -l "$command"
  tmux -S "$socket" send-keys Enter
  prompts $((++count))
done
# The last prompt may still be on its way to the pane: capture until two
# captures in a row agree.
for _ in $(seq 50); do
  tmux -S "$socket" capture-pane -p -e >"$scratch/screen"
  cmp -s "$scratch/screen" "$scratch/screen.before" && break
  mv "$scratch/screen" "$scratch/screen.before"
  sleep 0.1
done
[[ -e $scratch/screen ]] || mv "$scratch/screen.before" "$scratch/screen"
python=${FLATTEN_PICTURE_PYTHON:-}
if [[ -z $python ]]; then
  for candidate in python3 /usr/bin/python3; do
    "$candidate" -c 'import PIL' 2>/dev/null && { python=$candidate; break; }
  done
fi
"${python:-python3}" "$source_dir/doc/ansi-to-png.py" "$scratch/screen" "$png"
echo "wrote $png"
