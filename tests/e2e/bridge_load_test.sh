#!/usr/bin/env bash
# The bridge under load and bad input: 10,000 calls at once are each answered once; 16 MiB bodies,
# malformed messages, lone surrogates and deeply nested arguments are answered or refused without a
# crash; a page that leaves with answers pending does not hurt the shell, and the shell's memory
# comes back down afterwards.
source "$(dirname "$0")/lib.sh"
pages=$(dirname "$0")/pages
start_origin

rss_kib() { sed -n 's/^VmRSS:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$shell_pid/status"; }

start_shell "$build/corvane-test-assembly" --console --known-key \
  --page reliability_load.html="$pages/reliability_load.html" \
  --page reliability_load_next.html="$pages/reliability_load_next.html" \
  --page bridge_common.js="$pages/bridge_common.js" --start reliability_load.html
check "the load page starts" wait_for_output 'RESULT phase "ready"' 30
rss_before=$(rss_kib)
check "the load page leaves for the next page" wait_for_output 'RESULT phase "leaving"' 200
check "the next page loads and the bridge answers there" wait_for_output 'DONE next' 60

expect_result flood '{"version":3334,"not_found":3333,"refused":3333,"other":0}'
bytes_text='"invalid args `key` for command `secure_store_get`: command secure_store_get expected a value for key key but the IPC call used a bytes payload"'
missing_text='"invalid args `key` for command `secure_store_get`: command secure_store_get missing required key key"'
expect_result bytes_16mib "{\"err\":$bytes_text}"
expect_result json_16mib_missing_key "{\"err\":$missing_text}"
expect_result json_16mib_key_number '{"err":"invalid args `key` for command `secure_store_get`: invalid type: integer `5`, expected a string"}'
expect_result json_16mib_string_body "{\"err\":$missing_text}"
expect_result headers_not_strings '{"ok":"string"}'
invalid='{"ok":"E\"invalid bridge message\""}'
expect_result raw_header_values_not_strings "$invalid"
expect_result raw_headers_not_a_list "$invalid"
expect_result raw_ids_out_of_range "$invalid"
expect_result raw_body_not_json "$invalid"
expect_result raw_unknown_body_kind "$invalid"
expect_result raw_short_message "$invalid"
expect_result raw_not_a_list "$invalid"
expect_result lone_surrogate_group_command '{"ok":true}'
expect_result lone_surrogate_application_command '{"ok":true}'
expect_result lone_surrogate_key_argument '{"ok":true}'
# Arguments nested 200,000 deep: refused somewhere on the way (by the engine's serialiser or the
# bridge), but settled, and the shell survives them.
for name in deep_channel_id deep_event_payload; do
  got=$(results | sed -n "s/^$name //p" | head -n 1)
  check "$name is settled (got ${got:0:200})" grep -qE '^\{"(ok|err)":' <<<"$got"
done
# The same depth written straight into a keyed message never reaches a command.
expect_result raw_deep_channel_id "$invalid"
expect_result raw_deep_event_payload "$invalid"
depth_limit=$(results | sed -n 's/^stringify_depth_limit {"ok":\([0-9]*\)}/\1/p')
echo "# the engine serialises arguments nested up to ${depth_limit:-?} levels"
expect_result still_answering '{"ok":"Corvane"}'
expect_result next_page_answers '{"ok":"Corvane"}'
check "the shell is still running" kill -0 "$shell_pid"

# Give the allocator a moment and the engine a fresh page, then compare.
sleep 5
rss_after=$(rss_kib)
growth=$(( (${rss_after:-0} - ${rss_before:-0}) / 1024 ))
check "resident memory returns within 150 MiB of where it started (${rss_before:-?} kB -> ${rss_after:-?} kB)" \
  test -n "$rss_before" -a -n "$rss_after" -a "$growth" -le 150
check "nothing but page output on standard error" \
  bash -c "! grep -vE 'RESULT |DONE |^$' '$work/stderr' | grep -q ."
press ctrl+q
wait_for_exit 15
check "Ctrl+Q ends with 0" test "$exit_status" = 0
finish
