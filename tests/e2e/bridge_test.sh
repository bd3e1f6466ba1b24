#!/usr/bin/env bash
# The command bridge in the real shell: local pages call commands; remote pages, remote frames
# and calls with a wrong key get nothing; events reach local listeners; a close-request listener
# keeps the window open.
source "$(dirname "$0")/lib.sh"
pages=$(dirname "$0")/pages
start_origin "$pages"

start_shell "$build/corvane-test-assembly" --console --known-key \
  --page bridge_local.html="$pages/bridge_local.html" \
  --page bridge_common.js="$pages/bridge_common.js" --start bridge_local.html
check "the local cases finish" wait_for_output 'DONE local' 60
check "the remote cases finish" wait_for_output 'DONE remote' 60

bad_key='"invalid args `key` for command `secure_store_get`: '
expect_result set '{"ok":null}'
expect_result get '{"ok":"first"}'
expect_result get_no_args "{\"err\":${bad_key}command secure_store_get missing required key key\"}"
expect_result get_empty_object "{\"err\":${bad_key}command secure_store_get missing required key key\"}"
expect_result get_null "{\"err\":${bad_key}command secure_store_get missing required key key\"}"
expect_result get_bytes "{\"err\":${bad_key}command secure_store_get expected a value for key key but the IPC call used a bytes payload\"}"
expect_result get_key_5 "{\"err\":${bad_key}invalid type: integer \`5\`, expected a string\"}"
expect_result set_value_5 '{"err":"invalid args `value` for command `secure_store_set`: invalid type: integer `5`, expected a string"}'
expect_result get_after_bad_set '{"ok":"first"}'
expect_result remove '{"ok":null}'
expect_result get_removed '{"ok":null}'
expect_result foo '{"err":"Command foo not found"}'
expect_result case_differs '{"err":"Command Secure_store_get not found"}'
expect_result tray_new '{"err":"Command new not found"}'
expect_result deep_link_get_current '{"err":"Command plugin:deep-link|get_current not allowed by ACL"}'
expect_result window_close '{"err":"Command plugin:window|close not allowed by ACL"}'
expect_result window_set_title '{"err":"Command plugin:window|set_title not allowed by ACL"}'
expect_result webview_print '{"err":"Command plugin:webview|print not allowed by ACL"}'
expect_result second_bar '{"err":"Command plugin:window|title|extra not allowed by ACL"}'
expect_result channel_fetch '{"err":"channel data not found"}'
expect_result event_round_trip '{"ok":{"event":"e2e-event","payload":{"n":1},"idIsNumber":true}}'
# The engine settles a raw post that got no reply with no value; the bridge leaves its promise
# pending in that case.
expect_result wrong_key '{}'
expect_result bridge_members '{"ok":["invoke","runCallback","transformCallback","unregisterCallback"]}'
expect_result key_not_in_source '{"ok":true}'
expect_result key_not_in_stack '{"ok":true}'
expect_result prototype_not_frozen '{"ok":true}'
expect_result other_globals '{"ok":[]}'
expect_result frame_has_bridge '{"ok":"undefined"}'
expect_result frame_direct_post '{}'

expect_result remote_has_bridge '{"ok":"object"}'
expect_result remote_get '{"err":"Command secure_store_get not allowed by ACL"}'
expect_result remote_set '{"err":"Command secure_store_set not allowed by ACL"}'
expect_result remote_remove '{"err":"Command secure_store_remove not allowed by ACL"}'
expect_result remote_foo '{"err":"Command foo not allowed by ACL"}'
expect_result remote_window_title '{"err":"Command plugin:window|title not allowed by ACL"}'
expect_result remote_listen '{"err":"Command plugin:event|listen not allowed by ACL"}'
expect_result remote_channel_fetch '{"err":"channel data not found"}'
expect_result remote_race 'true'
expect_result remote_still_here '"https:"'
check "the remote page never wrote the keyring" \
  test -z "$(secret-tool lookup service com.corva.desktop account e2e-remote 2>/dev/null)"

mismatch_lines=$(grep -c 'wrong invoke key' "$work/stderr")
check "each wrong-key call leaves one line on standard error (got $mismatch_lines)" test "$mismatch_lines" -eq 2
check "no key value on standard error" \
  bash -c "! grep -qE '00000000000000000000|wrong-key-wrong-key|guessed-key' '$work/stderr'"
check "no key value on standard output" \
  bash -c "! grep -qE '00000000000000000000' '$work/stdout'"
press ctrl+q
wait_for_exit 10
check "Ctrl+Q ends with 0" test "$exit_status" = 0
finish
