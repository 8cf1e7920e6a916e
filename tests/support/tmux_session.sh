# shellcheck shell=bash
# Helpers for tests that drive a program in a real terminal: a tmux server
# of the test's own (its socket in the scratch directory), keys sent to it
# and its screen captured.
#
#   source tmux_session.sh; tmux_start SCRATCH COMMAND...; tmux_keys ...;
#   tmux_wait_for TEXT; tmux_stop
#
# A wait ends as soon as the screen shows what it waits for; it gives up
# after tmux_wait_seconds of the wall clock (not a count of tries, which a
# loaded machine stretches), then shows the screen and what still runs in
# the terminal.
tmux_wait_seconds=${FLATTEN_TMUX_WAIT_SECONDS:-60}

tmux_start() {
  tmux_socket=$1/tmux.socket
  shift
  tmux -S "$tmux_socket" -f /dev/null new-session -d -x 100 -y 30 "$@"
}

tmux_keys() { tmux -S "$tmux_socket" send-keys "$@"; }

# The visible screen, with colour escapes when given -e.
# shellcheck disable=SC2120 # callers pass -e
tmux_screen() { tmux -S "$tmux_socket" capture-pane -p "$@"; }

# The processes under the terminal's first program, with their states and
# ages: a command that never ended shows here.
tmux_processes() {
  local top
  top=$(tmux -S "$tmux_socket" display-message -p '#{pane_pid}' 2>/dev/null) || return 0
  ps -e -o pid=,ppid=,stat=,etime=,args= | awk -v top="$top" '
    { parent[$1] = $2; line[$1] = $0; order[NR] = $1 }
    END {
      for (i = 1; i <= NR; i++) {
        for (p = order[i]; p != "" && p != top && p != 1; p = parent[p]) {}
        if (p == top) print "  " line[order[i]]
      }
    }'
}

# Prints what the screen shows and what runs in the terminal, after a wait
# for `what` failed.
tmux_gave_up() {
  echo "FAIL: after ${tmux_wait_seconds} s the screen never $1; it shows:"
  tmux_screen
  echo "and the terminal runs (pid ppid state age command):"
  tmux_processes
}

# Waits until the screen holds TEXT (a fixed string); fails if it never does.
tmux_wait_for() {
  local text=$1 deadline=$((SECONDS + tmux_wait_seconds))
  until tmux_screen | grep -qF -- "$text"; do
    ((SECONDS < deadline)) || { tmux_gave_up "showed '$text'"; return 1; }
    sleep 0.1
  done
}

# Waits until the whole screen, blank lines dropped, is TEXT.
tmux_wait_for_screen() {
  local text=$1 deadline=$((SECONDS + tmux_wait_seconds))
  until [[ $(tmux_screen | grep -v '^$') == "$text" ]]; do
    ((SECONDS < deadline)) || { tmux_gave_up "became '$text'"; return 1; }
    sleep 0.1
  done
}

tmux_stop() { tmux -S "$tmux_socket" kill-server 2>/dev/null || true; }
