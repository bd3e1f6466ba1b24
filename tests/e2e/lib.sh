# Shared steps of the end-to-end tests; sourced inside tests/session/run-in-session.
set -uo pipefail
build=${CORVANE_BUILD_DIR:?}
source_dir=${CORVANE_SOURCE_DIR:?}
work=$(mktemp -d)
origin_log=$work/requests.log
origin_pid=""
shell_pid=""

cleanup() {
  [ -n "$shell_pid" ] && kill "$shell_pid" 2>/dev/null
  [ -n "$origin_pid" ] && kill "$origin_pid" 2>/dev/null
  [ -n "${CORVANE_KEEP_WORK:-}" ] && echo "kept $work" || rm -rf "$work"
}
trap cleanup EXIT

failures=0
stderr_shown=""
pass() { echo "ok - $1"; }
fail() {
  echo "not ok - $1"
  failures=$((failures + 1))
  # Once per start of the shell: what it said so far, to tell a crash from a slow start.
  if [ -z "$stderr_shown" ] && [ -s "$work/stderr" ]; then
    stderr_shown=1
    echo "# standard error of the program under test so far (last 20 lines):"
    tail -n 20 "$work/stderr" | sed 's/^/#   /'
  fi
}
check() {  # description, command...
  local what=$1; shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}
finish() {
  echo "$failures failure(s)"
  [ "$failures" -eq 0 ]
  exit $?
}

start_origin() {  # [folder served under /test/]
  : >"$origin_log"
  origin_pid=$(CORVANE_BUILD_DIR=$build "$source_dir/scripts/demo-origin" $$ "$origin_log" "${1:-}") || {
    echo "the demo origin did not start"; exit 1; }
}

# Starts the shell (or the given program) with stdout/stderr captured in $work.
start_shell() {
  local program=${1:-$build/corvane}; shift || true
  stderr_shown=""
  "$program" "$@" >"$work/stdout" 2>"$work/stderr" &
  shell_pid=$!
}

visible_windows() { xdotool search --onlyvisible --name '^Corvane$' 2>/dev/null; }

wait_for_window() {
  for _ in $(seq 1 400); do
    [ -n "$(visible_windows)" ] && return 0
    kill -0 "$shell_pid" 2>/dev/null || { echo "# the program under test ended before any window"; return 1; }
    sleep 0.1
  done
  return 1
}

wait_for_log() {  # pattern, seconds
  local limit=$(( ${2:-15} * 10 ))
  for _ in $(seq 1 "$limit"); do
    grep -qE "$1" "$origin_log" && return 0
    sleep 0.1
  done
  return 1
}

# Waits for the shell to end and sets $exit_status to its status ("running" after the timeout).
exit_status=""
wait_for_exit() {
  local limit=$(( ${1:-10} * 10 ))
  exit_status=running
  for _ in $(seq 1 "$limit"); do
    if ! kill -0 "$shell_pid" 2>/dev/null; then
      wait "$shell_pid"
      exit_status=$?
      shell_pid=""
      return
    fi
    sleep 0.1
  done
}

# The lines a page wrote with console.log("RESULT <name> <json>"), as "<name> <json>".
# WebKit writes page console messages to standard error.
results() { cat "$work/stdout" "$work/stderr" | sed -n 's/.*RESULT \(.*\)$/\1/p'; }

wait_for_output() {  # pattern, seconds
  local limit=$(( ${2:-15} * 10 ))
  for _ in $(seq 1 "$limit"); do
    cat "$work/stdout" "$work/stderr" | grep -qE "$1" && return 0
    kill -0 "$shell_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# The RESULT line of a case equals the expected JSON.
expect_result() {  # name, expected json
  local got
  got=$(results | sed -n "s/^$1 //p" | head -n 1)
  check "$1 gives $2 (got ${got:-nothing})" test "$got" = "$2"
}

press() {  # keys
  local window
  window=$(visible_windows | head -n 1)
  xdotool windowfocus --sync "$window" key --clearmodifiers "$@"
}
