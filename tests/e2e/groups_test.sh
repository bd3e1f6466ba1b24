#!/usr/bin/env bash
# The built-in command groups answer a local page with the real state of the window, the pointer,
# the screen, the session's directories, decoded images and menus; the driver resizes the window,
# presses a menu shortcut, picks an item from a popup and starts a window manager, under which
# the page toggles maximisation.
source "$(dirname "$0")/lib.sh"
pages=$source_dir/tests/e2e/pages
fixture=$source_dir/tests/data/images/rgba-3x2.png
cp "$fixture" "$HOME/fixture.png"

cd "$work"
# Line buffering (inherited by the web process) lets the page's lines arrive as they are written.
start_shell stdbuf -oL -eL "$build/corvane-test-assembly" --console --page groups.html="$pages/groups_page.html" \
  --page fixture.png="$fixture" --start groups.html
check "the page has run its tables" wait_for_output 'RESULT stage "ready"' 30
window=$(visible_windows | head -n 1)

for name in $(results | sed -n 's/^\([a-z_]*\.[a-z_.]*\) true$/\1/p'); do pass "$name"; done
results | grep -vE '^[a-z_]+\.[a-z_.]+ true$|^stage |^menu-event |^path\.(resolve|app_data|home_file) |^window\.(outer_|cursor_)|^tray\.' \
  | while read -r line; do echo "not ok - $line"; done
failed=$(results | grep -cvE '^[a-z_]+\.[a-z_.]+ true$|^stage |^menu-event |^path\.(resolve|app_data|home_file) |^window\.(outer_|cursor_)|^tray\.')
failures=$((failures + failed))
expect_result tray.not_registered '"Command new not found"'
expect_result path.resolve "\"$work/b\""
expect_result path.app_data "\"$XDG_DATA_HOME/com.corva.desktop\""
expect_result path.home_file "\"$HOME/fixture.png\""
geometry=$(xdotool getwindowgeometry "$window")
size=$(sed -n 's/.*Geometry: //p' <<<"$geometry")
position=$(sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p' <<<"$geometry")
expect_result window.outer_size "{\"height\":${size#*x},\"width\":${size%x*}}"
expect_result window.outer_position "{\"x\":${position% *},\"y\":${position#* }}"
pointer=$(xdotool getmouselocation --shell)
expect_result window.cursor_position "{\"x\":$(sed -n 's/^X=//p' <<<"$pointer"),\"y\":$(sed -n 's/^Y=//p' <<<"$pointer")}"

press ctrl+shift+k
check "the app menu's shortcut activates its item" wait_for_output 'RESULT menu-event "run"' 10

press p
check "the popup opens" wait_for_output 'RESULT menu.popup null' 10
sleep 0.5
xdotool key Down Return
check "the popup's item is activated" wait_for_output 'RESULT menu-event "popup-item"' 10

xdotool windowsize --sync "$window" 1000 700
check "the page sees the new size" wait_for_output 'RESULT window.outer_size_resized' 20
expect_result window.inner_size_resized true
expect_result window.outer_size_resized '{"height":700,"width":1000}'

# Maximising needs a window manager to carry it out.
openbox --sm-disable >/dev/null 2>&1 &
wm_pid=$!
check "the window manager frames the window" wait_for_output 'RESULT window.framed' 40
expect_result window.framed true
check "the window maximises" wait_for_output 'RESULT window.maximized' 30
expect_result window.maximized true
check "and comes back" wait_for_output 'RESULT window.unmaximized' 30
expect_result window.unmaximized true

press ctrl+q
wait_for_exit 10
check "Ctrl+Q ends with 0" test "$exit_status" = 0
kill "$wm_pid" 2>/dev/null
# Standard error carries the page's console lines and nothing else.
check "nothing else on standard error" test -z "$(grep -v 'CONSOLE LOG' "$work/stderr")"
grep -v 'CONSOLE LOG' "$work/stderr" | head -20
finish
