# shellcheck shell=bash
# Helpers for tests that drive a program in a real terminal: a tmux server
# of the test's own (its socket in the scratch directory), keys sent to it
# and its screen captured.
#
#   source tmux_session.sh; tmux_start SCRATCH COMMAND...; tmux_keys ...;
#   tmux_wait_for TEXT; tmux_stop

tmux_start() {
  tmux_socket=$1/tmux.socket
  shift
  tmux -S "$tmux_socket" -f /dev/null new-session -d -x 100 -y 30 "$@"
}

tmux_keys() { tmux -S "$tmux_socket" send-keys "$@"; }

# The visible screen, with colour escapes when given -e.
# shellcheck disable=SC2120 # callers pass -e
tmux_screen() { tmux -S "$tmux_socket" capture-pane -p "$@"; }

# Waits up to 10 s until the screen holds TEXT (a fixed string); prints the
# screen and fails if it never does.
tmux_wait_for() {
  local text=$1 tries
  for ((tries = 0; tries < 100; tries++)); do
    tmux_screen | grep -qF -- "$text" && return 0
    sleep 0.1
  done
  echo "FAIL: the screen never showed '$text'; it shows:"
  tmux_screen
  return 1
}

# Waits up to 10 s until the whole screen, blank lines dropped, is TEXT.
tmux_wait_for_screen() {
  local text=$1 tries
  for ((tries = 0; tries < 100; tries++)); do
    [[ $(tmux_screen | grep -v '^$') == "$text" ]] && return 0
    sleep 0.1
  done
  echo "FAIL: the screen never became '$text'; it shows:"
  tmux_screen
  return 1
}

tmux_stop() { tmux -S "$tmux_socket" kill-server 2>/dev/null || true; }
