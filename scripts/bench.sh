#!/usr/bin/env bash
# Installs what the benchmarks need, builds them and runs each in turn; every
# benchmark prints "name value unit" lines. The capture benchmarks need root.
#
#   scripts/bench.sh [NAME...]    (default: all of them)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh

ensure_packages "${BUILD_PACKAGES[@]}" "${BENCH_PACKAGES[@]}"
configure build "${PLAIN_OPTIONS[@]}" -DBUILD_TESTING=OFF
ninja -C build capture_burst gui_burst report_summary bench_listrows bench_export skiplist_load

# The window's burst once offscreen and once on a virtual X display.
gui_burst_on_x() {
    local display=:$((90 + RANDOM % 100))
    Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp &
    local xvfb=$!
    for _ in $(seq 50); do DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    DISPLAY=$display QT_QPA_PLATFORM=xcb build/bench/gui_burst || true
    kill "$xvfb"
}

run() {
    echo "== $1"
    case $1 in
    gui_burst) QT_QPA_PLATFORM=offscreen build/bench/gui_burst ;;
    gui_burst_x) gui_burst_on_x ;;
    *) build/bench/"$1" ;;
    esac
}

names=("$@")
[ ${#names[@]} -gt 0 ] || names=(capture_burst gui_burst gui_burst_x report_summary bench_listrows
    bench_export skiplist_load)
for name in "${names[@]}"; do
    run "$name"
done
