#!/usr/bin/env bash
# The keyring goes away while the shell runs: secure-store calls reject with the inaccessible text
# (never a false "not found"), other bridge calls still answer, and once a keyring is back the
# store works again without a restart.
source "$(dirname "$0")/lib.sh"
pages=$(dirname "$0")/pages
start_origin

# The keyring of this session: the owner of the Secret Service name on the private bus.
keyring_pid() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets 2>/dev/null |
    sed -n 's/.*uint32 \([0-9]*\).*/\1/p'
}
new_keyring=""
stop_new_keyring() { [ -n "$new_keyring" ] && kill "$new_keyring" 2>/dev/null; }
trap 'stop_new_keyring; cleanup' EXIT

# The round lines the page wrote after line $1 of the output.
rounds_after() { results | tail -n +"$(( $1 + 1 ))" | sed -n 's/^round //p'; }
round_count() { results | wc -l; }
wait_for_round() {  # after-line, python condition on r, seconds
  local limit=$(( ${3:-20} * 10 ))
  for _ in $(seq 1 "$limit"); do
    rounds_after "$1" | python3 -c '
import json, sys
for line in sys.stdin:
    r = json.loads(line)
    if '"$2"':
        print(json.dumps(r)); sys.exit(0)
sys.exit(1)' >"$work/round" && return 0
    sleep 0.1
  done
  return 1
}

start_shell "$build/corvane-test-assembly" --console \
  --page reliability_keyring.html="$pages/reliability_keyring.html" \
  --page bridge_common.js="$pages/bridge_common.js" --start reliability_keyring.html
check "with the keyring up, a round writes and reads its value" \
  wait_for_round 0 'r["set"] == {"ok": None} and r["get"] == {"ok": r["value"]}' 30

daemon=$(keyring_pid)
check "the session's keyring is found" test -n "$daemon"
mark=$(round_count)
[ -n "$daemon" ] && kill -9 "$daemon"
inaccessible='Couldn'"'"'t access platform secure storage: '
check "with the keyring gone, set rejects with the inaccessible text" \
  wait_for_round "$mark" 'r["set"].get("err", "").startswith("'"$inaccessible"'")' 30
check "get rejects too, rather than claiming nothing is stored" \
  python3 -c 'import json,sys; r=json.load(open(sys.argv[1])); sys.exit(0 if r["get"].get("err","").startswith(sys.argv[2]) else 1)' \
  "$work/round" "$inaccessible"
check "other bridge calls still answer" \
  python3 -c 'import json,sys; r=json.load(open(sys.argv[1])); sys.exit(0 if r["emit"] == {"ok": None} else 1)' "$work/round"
mark=$(round_count)
check "the page keeps going (three more rounds)" \
  wait_for_round "$mark" 'r["round"] >= '"$(( $(sed -n 's/.*"round": \([0-9]*\).*/\1/p' "$work/round") + 3 ))" 30
check "the shell keeps running" kill -0 "$shell_pid"

printf 'corvane-test' | gnome-keyring-daemon --unlock --components=secrets --foreground >/dev/null 2>&1 &
new_keyring=$!
mark=$(round_count)
check "with a new keyring, writes and reads work again" \
  wait_for_round "$mark" 'r["set"] == {"ok": None} and r["get"] == {"ok": r["value"]}' 30
check "the value is in the new keyring" \
  bash -c 'secret-tool lookup service com.corva.desktop account reliability-fault | grep -q "^round-"'

press ctrl+q
wait_for_exit 10
check "Ctrl+Q ends with 0" test "$exit_status" = 0
finish
