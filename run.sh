#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh

ensure_packages "${BUILD_PACKAGES[@]}"
configure build "${PLAIN_OPTIONS[@]}" -DBUILD_TESTING=OFF
ninja -C build sniffer sniffer-capture

program=build/app/sniffer
helper=build/app/sniffer-capture

# Only the capture helper may capture: it gets CAP_NET_RAW, and the window,
# which loads code that the user's environment chooses, gets nothing.
as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        return 1
    fi
}

if [ -n "$(getcap "$program")" ] && ! as_root setcap -r "$program"; then
    echo "$program holds capabilities it must not have; as root, run:"
    echo "    setcap -r $PWD/$program"
    exit 1
fi
if ! as_root setcap cap_net_raw=ep "$helper"; then
    echo "Could not give the capture helper its capability; the program starts, lists the"
    echo "adapters, but cannot capture. So that capturing works, run as root:"
    echo "    setcap cap_net_raw=ep $PWD/$helper"
fi
exec "$program"
