#!/usr/bin/env bash
# Starts the program on a virtual display and saves a PNG of each of its four
# pages into DIR: sniff-window.png, reports.png, setup.png, about.png.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh

out=${1:?usage: scripts/screenshots.sh DIR}
mkdir -p "$out"
out=$(cd "$out" && pwd)

ensure_packages "${BUILD_PACKAGES[@]}" "${SCREENSHOT_PACKAGES[@]}"
configure build "${PLAIN_OPTIONS[@]}" -DBUILD_TESTING=OFF
ninja -C build sniffer

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp &
xvfb=$!
program=
cleanup() {
    [ -n "$program" ] && kill "$program" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

# Its own settings folder, so that no saved setting changes the pictures.
XDG_CONFIG_HOME=$(mktemp -d) QT_QPA_PLATFORM=xcb build/app/sniffer &
program=$!
window=
for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name 'Build 11a' 2>/dev/null | head -n1) && [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "the window did not show" >&2; exit 1; }
sleep 1

shoot() {
    sleep 0.5
    xwd -silent -id "$window" | xwdtopnm 2>/dev/null | pnmtopng >"$out/$1"
    echo "$out/$1"
}

# The tabs run along the bottom of the page control, just above the status
# bar; a click on a tab's caption brings its page forward.
info=$(xwininfo -id "$window")
left=$(awk '/Absolute upper-left X:/ {print $4}' <<<"$info")
top=$(awk '/Absolute upper-left Y:/ {print $4}' <<<"$info")
height=$(awk '/Height:/ {print $2}' <<<"$info")
click_tab() {
    xdotool mousemove $((left + $1)) $((top + height - 34))
    sleep 0.2
    xdotool click 1
    xdotool mousemove $((left + 845)) $((top + 5))
}

shoot sniff-window.png
click_tab 175
shoot reports.png
click_tab 265
shoot setup.png
click_tab 370
shoot about.png
