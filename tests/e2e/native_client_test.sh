#!/usr/bin/env bash
# The native shell client in the real shell: opened with a callbackUrl, the bootstrap page has the
# address validated by the application origin, keeps the pending callback in the keyring through
# the bridge and hands over; served from a remote origin, its secure-store calls are refused and
# init ends with the warning.
source "$(dirname "$0")/lib.sh"
pages=$work/pages
mkdir -p "$pages"
for file in index.html native-shell-client.js; do
  sed 's|@CORVANE_APP_ORIGIN@|https://localhost:47443|g' "$source_dir/web-shell/$file" >"$pages/$file"
done
# A probe copy of the bootstrap page for the remote case: it stays put and reports what it shows.
python3 - "$pages/index.html" "$pages/index-probe.html" <<'PY'
import sys
page = open(sys.argv[1]).read()
page = page.replace("const handOffDelayMs = 180;", "const handOffDelayMs = 600000;")
probe = """<body>
<script>
window.addEventListener("cvn:native-callback", () => console.log("RESULT event true"));
setTimeout(() => console.log("RESULT status " +
  JSON.stringify(document.getElementById("bootstrapStatus").textContent)), 3000);
</script>"""
assert "<body>" in page and "600000" in page
open(sys.argv[2], "w").write(page.replace("<body>", probe, 1))
PY
start_origin "$pages"

callback='corva://callback?code=1&state=a/b'
encoded=$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1], safe=""))' "$callback")
# The page hands over after 180 ms whatever the client is still doing, so a slow first TLS
# connection can legitimately lose that race; the copy under test waits three seconds instead.
sed 's/const handOffDelayMs = 180;/const handOffDelayMs = 3000;/' "$pages/index.html" >"$pages/index-slow.html"
grep -q 'handOffDelayMs = 3000' "$pages/index-slow.html" || { echo "the hand-off delay moved"; exit 1; }
start_shell "$build/corvane-test-assembly" --console --page index-slow.html="$pages/index-slow.html" \
  --start "index-slow.html?callbackUrl=$encoded"
check "the client validates the address with the application origin" \
  wait_for_log $'^GET\t/api/runtime-callback\\?callbackUrl='"$encoded"$'\tshell://localhost$' 20
check "the page hands over with the callback address" \
  wait_for_log $'^GET\t/\\?nativeShell=1&callbackUrl=' 20
record=$(secret-tool lookup service com.corva.desktop account cvn:native-shell:pending-callback)
check "the pending callback is in the keyring" test -n "$record"
check "the record holds the address, the validation and its source, in order" python3 - "$record" "$callback" <<'PY'
import json, sys
record = json.loads(sys.argv[1], object_pairs_hook=list)
names = [name for name, _ in record]
values = dict(record)
validation = dict(values["validation"])
assert names == ["rawUrl", "validation", "receivedAt"], names
assert values["rawUrl"] == sys.argv[2], values["rawUrl"]
assert validation["ok"] is True and validation["source"] == "query", validation
assert isinstance(values["receivedAt"], (int, float))
PY
press ctrl+q
wait_for_exit 10
check "the shell ends with 0" test "$exit_status" = 0

# The same page at a remote origin: the bridge refuses the secure store.
secret-tool clear service com.corva.desktop account cvn:native-shell:pending-callback
start_shell "$build/corvane-test-assembly" --console \
  --page remote_client.html="$(dirname "$0")/pages/remote_client.html" --start remote_client.html
check "init fails with the console warning naming the refusal" \
  wait_for_output 'cvn native shell init failed:.*Command secure_store_set not allowed by ACL' 30
check "nothing was stored" \
  test -z "$(secret-tool lookup service com.corva.desktop account cvn:native-shell:pending-callback)"
check "the status paragraph shows the warning" wait_for_output 'RESULT status "Native shell warning: ' 20
check "no callback event" bash -c "! grep -q 'RESULT event' '$work/stdout'"
press ctrl+q
wait_for_exit 10
check "the shell ends with 0" test "$exit_status" = 0
finish
