# shellcheck shell=bash
# Shared steps of the whole-process benchmarks (bench/startup, bench/bridge); sourced with no
# arguments. A benchmark runs inside one private X display and D-Bus session
# (tests/session/run-in-session): a script started outside one re-runs itself inside.
set -uo pipefail
bench_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [ -z "${CORVANE_SESSION_INNER:-}" ]; then
  exec "$bench_root/tests/session/run-in-session" "$0" "$@"
fi
build=${CORVANE_BUILD_DIR:-$bench_root/build}
origin_port=47443
origin_url=https://localhost:$origin_port

need_programs() {  # names under $build
  local name
  for name in "$@"; do
    [ -x "$build/$name" ] || { echo "missing $build/$name: build it first (./scripts/bench does)" >&2; exit 1; }
  done
}

work=$(mktemp -d /tmp/corvane-bench.XXXXXX)
origin_pid=""
bench_pid=""
cleanup() {
  [ -n "$bench_pid" ] && stop_measured "$bench_pid"
  [ -n "$origin_pid" ] && kill "$origin_pid" 2>/dev/null && wait "$origin_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The demo origin on its usual port, with a timed request log. Waits while another run (an
# end-to-end test) holds the port.
start_timed_origin() {  # log file
  local ready=$work/origin.out
  for _ in $(seq 1 120); do
    ss -Hltn "sport = :$origin_port" 2>/dev/null | grep -q . || break
    sleep 0.5
  done
  : >"$1"
  "$build/corvane-demo-origin" --port "$origin_port" --cert "$build/demo-origin/demo-origin.pem" \
    --key "$build/demo-origin/demo-origin.key" --log "$1" --log-times --parent-pid $$ >"$ready" 2>&1 &
  origin_pid=$!
  for _ in $(seq 1 100); do
    grep -q listening "$ready" && return 0
    kill -0 "$origin_pid" 2>/dev/null || break
    sleep 0.05
  done
  echo "the demo origin did not start:" >&2
  cat "$ready" >&2
  origin_pid=""
  exit 1
}

# Ends a measured program and the helper processes it started (by their process ids), and waits
# until they are gone so that the next run starts on a quiet machine.
stop_measured() {  # pid
  local pid=$1 children
  children=$(ps -o pid= --ppid "$pid" 2>/dev/null | tr '\n' ' ')
  kill -TERM "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  for _ in $(seq 1 50); do
    local alive=""
    for child in $children; do kill -0 "$child" 2>/dev/null && alive="$alive $child"; done
    [ -z "$alive" ] && break
    children=$alive
    sleep 0.1
  done
  for child in $children; do kill -KILL "$child" 2>/dev/null; done
  [ "$pid" = "$bench_pid" ] && bench_pid=""
  return 0
}

# Numbers on standard input, one a line: "median min max" (the median of an even count is the
# mean of the two middle values).
summarise() {
  sort -g | awk '{ v[NR] = $1 } END {
    if (NR == 0) { print "nan nan nan"; exit }
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.6g %.6g %.6g\n", m, v[1], v[NR] }'
}

median() { summarise | awk '{ print $1 }'; }

# Appends "name value" to the results file that scripts/bench collects, if there is one.
record_result() {  # name value
  [ -n "${CORVANE_BENCH_RESULTS:-}" ] && echo "$1 $2" >>"$CORVANE_BENCH_RESULTS"
  return 0
}
