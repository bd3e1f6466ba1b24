#!/usr/bin/env bash
# A page that listens for its window's close request keeps the window open; without a listener
# the window closes and the process ends.
source "$(dirname "$0")/lib.sh"
pages=$(dirname "$0")/pages

start_shell "$build/corvane-test-assembly" --console \
  --page close_listener.html="$pages/close_listener.html" --start close_listener.html
check "a window appears" wait_for_window
check "the page listens" wait_for_output 'RESULT listening true' 20
press ctrl+w
check "the page hears the close request" wait_for_output 'RESULT close_requested "corvane://close-requested"' 10
sleep 0.5
check "the window stays open" test "$(visible_windows | wc -l)" -eq 1
press ctrl+q
wait_for_exit 10
check "Ctrl+Q still ends with 0" test "$exit_status" = 0
finish
